/*
 * Defines the hooks of the components that the content tests name in their JSON, and registers
 * them with two small asset kinds. The hooks do little more than append a line to a shared list,
 * which the tests compare with an expected order. Killer and Reloader go further and change the
 * scene from inside a hook.
 */
#include "content_types.h"

#include "platform/scene/asset_registry.h"
#include "platform/scene/engine.h"
#include "platform/scene/type_builder.h"

using namespace content_test;

// A name stands for the enumerator at the same position, so the order here must follow Mood;
// "Sleepy" is at index 2.
template <>
struct tb::EnumNames<Mood> {
  static constexpr const char* names[] = {"Calm", "Angry", "Sleepy"};
};

namespace content_test {
// A static inside the function is built on first use, so no initialization order matters. It lives
// as long as the process; tests clear it.
std::vector<std::string>& creations() {
  static std::vector<std::string> c;
  return c;
}
std::vector<std::string>& updates() {
  static std::vector<std::string> u;
  return u;
}
void Recorder::on_create() { creations().push_back("Recorder@" + object().path()); }
void Early::on_create() { creations().push_back("Early@" + object().path()); }
void Killer::on_create() {
  creations().push_back("Killer@" + object().path());
  // Destroyed at once, not at the end of the frame, so the victim's own creation hook never gets
  // its turn.
  if (tb::SceneObject* v = victim.get()) tb::destroy_now(*v);
  if (tb::SceneObject* s = spawn.get()) tb::instantiate(*s, &transform());
}
std::vector<std::string>& starts() {
  static std::vector<std::string> s;
  return s;
}
void Starter::on_start() { starts().push_back(label); }
void Counter::on_update() { updates().push_back(object().scene()->name()); }
void Reloader::on_update() {
  if (!armed) return;
  // Cleared before the reload, so the Reloader of the new scene does not ask for another one on
  // its first update.
  armed = false;
  tb::Scene* before = tb::engine().scene();
  tb::scenes::reload();
  // The pointer is compared right after the call: it is unchanged only if the reload was put off.
  scene_kept = tb::engine().scene() == before && !object().is_destroyed();
}
}  // namespace content_test

// The quoted names are what JSON uses; they need not match the C++ ones.
TB_COMPONENT_NAMED(Probe, "ContentProbe") {
  t.field("b", &Probe::b);
  t.field("i", &Probe::i);
  t.field("f", &Probe::f);
  t.field("d", &Probe::d);
  t.field("s", &Probe::s);
  t.field("v2", &Probe::v2);
  t.field("v3", &Probe::v3);
  t.field("v4", &Probe::v4);
  t.field("q", &Probe::q);
  t.field("mood", &Probe::mood);
  t.field("obj", &Probe::obj);
  t.field("other", &Probe::other);
  t.field("xf", &Probe::xf);
  t.field("asset", &Probe::asset);
  t.field("soft", &Probe::soft);
  t.field("ints", &Probe::ints);
  t.field("objs", &Probe::objs);
  t.field("probes", &Probe::probes);
}
TB_COMPONENT_NAMED(Needy, "ContentNeedy") { t.field("target", &Needy::target, tb::required); }
TB_COMPONENT_NAMED(Solo, "ContentSolo") { t.singleton(); }
TB_COMPONENT_NAMED(Recorder, "ContentRecorder") {}
TB_COMPONENT_NAMED(Early, "ContentEarly") { t.priority(-10); }
// Lower numbers run first, so this precedes Early at -10.
TB_COMPONENT_NAMED(Killer, "ContentKiller") {
  t.priority(-20);
  t.field("victim", &Killer::victim);
  t.field("spawn", &Killer::spawn);
}
TB_COMPONENT_NAMED(Starter, "ContentStarter") { t.field("label", &Starter::label); }
TB_COMPONENT_NAMED(Counter, "ContentCounter") {}
TB_COMPONENT_NAMED(Reloader, "ContentReloader") {}

// The initializer registers the kinds at program start; the value itself is not read.
[[maybe_unused]] static const bool probe_kinds = [] {
  tb::assets::add_kind({"probe", "probes", ".txt",
                        [](const std::string& bytes, const std::string&, std::string& error) -> std::shared_ptr<tb::Asset> {
                          // Searching backwards from position 0 can match only there, so this
                          // tests for a prefix.
                          if (bytes.rfind("bad", 0) == 0) {
                            error = "bad probe";
                            return nullptr;
                          }
                          auto a = std::make_shared<ProbeAsset>();
                          a->text = bytes;
                          return a;
                        },
                        nullptr});
  // Shares the folder with the first kind and differs by extension. Its last entry makes the
  // placeholder for a missing file; the first kind passes nullptr, so there a missing file is an
  // error.
  tb::assets::add_kind({"softprobe", "probes", ".soft",
                        [](const std::string&, const std::string&, std::string&) -> std::shared_ptr<tb::Asset> {
                          return std::make_shared<SoftAsset>();
                        },
                        [] {
                          auto a = std::make_shared<SoftAsset>();
                          a->placeholder = true;
                          return a;
                        }});
  return true;
}();
