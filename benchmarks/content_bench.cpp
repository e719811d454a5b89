// Content: a 200-object level template instantiated, and a scene of about 500 objects reloaded,
// each against the same objects built by hand in code (measured in the same run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_builder.h"

namespace {

using namespace tb;
using nlohmann::json;

// The field types cover plain values, a vector, a string, an object reference, a typed component
// reference and a list, so that loading has to convert and resolve each kind.
struct BenchProp : Component {
  float speed = 1;
  int lives = 3;
  Vec3 offset{0};
  std::string label;
  ObjectRef target;
  Ref<Transform> holder;
  std::vector<ObjectRef> others;
};

constexpr int kGroups = 10;
constexpr int kPerGroup = 19;  // 1 + 10 * (1 + 19) = 201 objects

// The two path strings are used twice, once as single references and once in the others list, so
// every component carries four references to resolve. The keys must match the names registered at
// the end of the file.
json prop_fields(const std::string& target, const std::string& holder) {
  return {{"speed", 2.5}, {"lives", 4}, {"offset", {0, 1, 0}}, {"label", "opponent"},
          {"target", target}, {"holder", {{"object", holder}, {"type", "Transform"}}}, {"others", {target, holder}}};
}

// References are written as paths from the template's root: the objects of group 3 target
// "Level/G3/O0" and hold the transform of "Level/G3". O0 therefore targets itself. O3 in G2 stands
// at (3, 0, 2), turned 30 degrees.
json level_json() {
  json groups = json::array();
  for (int g = 0; g < kGroups; ++g) {
    const std::string gpath = std::string("Level/G") + std::to_string(g);
    json kids = json::array();
    for (int i = 0; i < kPerGroup; ++i)
      kids.push_back({{"name", std::string("O") + std::to_string(i)},
                      {"layer", 11},
                      {"transform", {{"position", {i, 0, g}}, {"euler", {0, 10 * i, 0}}}},
                      {"components", {{{"type", "BenchProp"}, {"fields", prop_fields(gpath + "/O0", gpath)}}}}});
    groups.push_back({{"name", std::string("G") + std::to_string(g)}, {"children", kids}});
  }
  return {{"name", "Level"}, {"children", groups}};
}

// Object count: Managers 1 + 24, two levels of 201 and Ui 1 + 72 make 500. The levels are named by
// template, so reloading the scene also covers instantiating Bench/Level twice.
json scene_json() {
  auto flat = [](const std::string& name, int count) {
    json kids = json::array();
    for (int i = 0; i < count; ++i)
      kids.push_back({{"name", std::string("N") + std::to_string(i)},
                      {"components", {{{"type", "BenchProp"}, {"fields", prop_fields(name, name + "/N0")}}}}});
    return json{{"name", name}, {"children", kids}};
  };
  json objects = json::array();
  objects.push_back(flat("Managers", 24));
  objects.push_back({{"name", "LevelA"}, {"template", "Bench/Level"}});
  objects.push_back({{"name", "LevelB"}, {"template", "Bench/Level"}});
  objects.push_back(flat("Ui", 72));
  return {{"objects", objects}};
}

// The same objects by hand: create, add the component, set its fields.
void build_level_by_hand(Scene& scene, SceneObject* parent, const std::string& name) {
  // With a null parent the level becomes a root of the scene, which the instantiate benchmark
  // relies on when it destroys the last root.
  SceneObject& level = scene.create_object(name, parent);
  for (int g = 0; g < kGroups; ++g) {
    SceneObject& group = scene.create_object(std::string("G") + std::to_string(g), &level);
    SceneObject* first = nullptr;
    for (int i = 0; i < kPerGroup; ++i) {
      SceneObject& o = scene.create_object(std::string("O") + std::to_string(i), &group);
      // The first child is remembered before its own component is filled, so O0 gets itself as
      // target, as in the JSON.
      if (!first) first = &o;
      o.set_layer(11);
      o.transform().set_local_position(Vec3(float(i), 0, float(g)));
      o.transform().set_local_euler_angles(Vec3(0, 10.0f * float(i), 0));
      auto& p = o.add_component<BenchProp>();
      p.speed = 2.5f;
      p.lives = 4;
      p.offset = Vec3(0, 1, 0);
      p.label = "opponent";
      p.target.reset(first);
      p.holder.reset(&group.transform());
      p.others = {ObjectRef(first), ObjectRef(&group)};
    }
  }
}

void build_scene_by_hand(Scene& scene) {
  auto flat = [&](const std::string& name, int count) {
    SceneObject& root = scene.create_object(name);
    SceneObject* first = nullptr;
    for (int i = 0; i < count; ++i) {
      SceneObject& o = scene.create_object(std::string("N") + std::to_string(i), &root);
      if (!first) first = &o;
      auto& p = o.add_component<BenchProp>();
      p.speed = 2.5f;
      p.label = "opponent";
      p.target.reset(&root);
      p.holder.reset(&first->transform());
      p.others = {ObjectRef(&root), ObjectRef(first)};
    }
  };
  flat("Managers", 24);
  build_level_by_hand(scene, nullptr, "LevelA");
  build_level_by_hand(scene, nullptr, "LevelB");
  flat("Ui", 72);
}

// Writes the generated template and scene to a temporary directory and makes it the content root.
// Each benchmark keeps one as a static local, so repeated calls of the same benchmark don't write
// the files again.
struct BenchContent {
  std::filesystem::path dir;
  BenchContent() {
    dir = std::filesystem::temp_directory_path() / "tb_content_bench";
    // Clears what an earlier run left behind, so that only the files written below are in the
    // content root.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "resources/Bench");
    std::filesystem::create_directories(dir / "scenes");
    // Each stream is a temporary that closes at the end of its statement, so all three files are
    // complete on disk before set_root is called.
    std::ofstream(dir / "resources/Bench/Level.json") << level_json().dump();
    std::ofstream(dir / "scenes/index.json") << R"({"scenes": ["BenchScene"]})";
    std::ofstream(dir / "scenes/BenchScene.json") << scene_json().dump();
    content::set_root(dir.string());
  }
};

double seconds_of(const std::function<void()>& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both totals are in seconds and are divided by their own repeat counts, which differ. For
// example, 0.5 s over 250 runs is 2 ms, and 0.05 s over 50 baseline runs is 1 ms, giving a ratio
// of 2.
void report(benchmark::State& state, double total, double baseline_total, std::int64_t reps, int baseline_reps) {
  const double ms = total / double(reps) * 1e3, base = baseline_total / baseline_reps * 1e3;
  state.counters["ms"] = ms;
  state.counters["hand_ms"] = base;
  state.counters["ratio_vs_hand"] = ms / base;
}

void BM_ContentInstantiateLevel(benchmark::State& state) {
  static BenchContent content_dir;
  log_set_quiet(true);
  engine().reset();
  Scene& scene = engine().open_empty_scene("Bench");
  // The template is loaded once, before any timing, so the loop measures instantiation without
  // reading or parsing the file.
  SceneObject* level = resources::load("Bench/Level");
  if (!level) {
    state.SkipWithError("level template refused");
    return;
  }
  constexpr int kBaselineReps = 50;
  double baseline = 0;
  for (int i = 0; i < kBaselineReps; ++i) {
    // Only the build is inside the timed call. Destroying the level and running a zero-length
    // frame come after it, so the scene doesn't grow from one repeat to the next.
    baseline += seconds_of([&] { build_level_by_hand(scene, nullptr, "Level"); });
    destroy_now(*scene.roots().back());
    engine().frame(0);
  }
  double total = 0;
  for (auto _ : state) {
    total += seconds_of([&] { benchmark::DoNotOptimize(&instantiate(*level)); });
    // The library's clock is paused for the cleanup so that its own time agrees with total, which
    // already leaves the cleanup out.
    state.PauseTiming();
    // Relies on the new instance being the last root. Anything that adds another root after it
    // would leave the instance alive and destroy the wrong object.
    destroy_now(*scene.roots().back());
    engine().frame(0);
    state.ResumeTiming();
  }
  state.counters["objects"] = double(1 + kGroups * (1 + kPerGroup));
  report(state, total, baseline, state.iterations(), kBaselineReps);
  engine().reset();
}
BENCHMARK(BM_ContentInstantiateLevel)->Unit(benchmark::kMillisecond);

void BM_ContentReloadScene(benchmark::State& state) {
  static BenchContent content_dir;
  log_set_quiet(true);
  engine().reset();
  if (!scenes::load("BenchScene")) {
    state.SkipWithError("bench scene refused");
    return;
  }
  // Counted on the scene loaded from the file, before the baseline below replaces it with
  // hand-built ones.
  state.counters["objects"] = double(engine().scene()->object_count());
  constexpr int kBaselineReps = 30;
  double baseline = 0;
  for (int i = 0; i < kBaselineReps; ++i)
    baseline += seconds_of([&] {
      // The scene is filled while still detached and then handed to the engine. Opening it is part
      // of the timed work, to compare with a reload, which also has to put its scene in place.
      auto scene = std::make_unique<Scene>("BenchScene", 0);
      build_scene_by_hand(*scene);
      engine().open_scene(std::move(scene));
    });
  double total = 0;
  for (auto _ : state) total += seconds_of([] { scenes::reload(); });
  report(state, total, baseline, state.iterations(), kBaselineReps);
  engine().reset();
}
BENCHMARK(BM_ContentReloadScene)->Unit(benchmark::kMillisecond);

}  // namespace

// These strings are the keys prop_fields writes under "fields". Renaming or adding a field means
// changing the struct, this table and the JSON builder together.
TB_COMPONENT(BenchProp) {
  t.field("speed", &BenchProp::speed);
  t.field("lives", &BenchProp::lives);
  t.field("offset", &BenchProp::offset);
  t.field("label", &BenchProp::label);
  t.field("target", &BenchProp::target);
  t.field("holder", &BenchProp::holder);
  t.field("others", &BenchProp::others);
}
