/*
 * Runs the content loader, the template copier and the scene switcher against fixture folders,
 * JSON texts in the code and small content trees written to a temporary folder. Tests that parse
 * text get a list of problems back and check file, pointer and message; tests that load by path
 * get null or false and look for the reason in errors_, which a log sink fills. Hook order is
 * checked through process-wide lists that the probe components append to, so a list must be
 * cleared before the steps whose calls it is to show. Tests that move the content root put it back
 * before they delete their folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "content_types.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"

using namespace tb;
using namespace content_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::string kRoot = std::string(TB_FIXTURES_DIR) + "/content";
// Kept apart from kRoot, because the validator test expects kRoot to give no problem at all and
// this folder to give a fixed set of them.
const std::string kBadRoot = std::string(TB_FIXTURES_DIR) + "/content_bad";

// An empty folder of this process's own under the system's temporary one.
std::filesystem::path fresh_dir(const std::string& prefix) {
  // The process id keeps test processes that run side by side apart; within one process the prefix
  // has to differ from test to test.
  const auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
  // Clears what an earlier process with the same id may have left; a path that does not exist is
  // no error here. Callers make the folder themselves with create_directories.
  std::filesystem::remove_all(dir);
  return dir;
}

// Gives each test a reset engine on kRoot and undoes the global changes afterwards. The root, the
// log sinks and the hook lists outlive a test, so whatever is left in them would reach the next
// one.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be read before set_root below, or TearDown would restore the fixture root instead of
    // the one that was in use.
    previous_ = content::root();
    engine().reset();
    content::set_root(kRoot);
    creations().clear();
    updates().clear();
    // The sink captures this, so it must be removed before the fixture object goes away; TearDown
    // does that. The text arrives as a view and is copied into a string of its own.
    sink_ = log_add_sink([this](LogLevel level, std::string_view text) {
      // Warnings and notes are left out, so errors_.front() is the first real error since the last
      // clear.
      if (level == LogLevel::error) errors_.emplace_back(text);
    });
  }
  void TearDown() override {
    // Runs while the sink is still attached, so errors logged by the closing scene are written to
    // a fixture that is still alive.
    engine().reset();
    log_remove_sink(sink_);
    // Also covers a test that an ASSERT left early, before its own set_root(kRoot) at the end.
    content::set_root(previous_);
  }
  std::string previous_;
  std::vector<std::string> errors_;
  int sink_ = 0;
};

template <class T>
T* get(SceneObject& o) {
  return o.get_component<T>();
}

// Numbers compared with a tolerance: angles pass through quaternions on the way.
bool near_equal(const nlohmann::json& a, const nlohmann::json& b) {
  // Comes before the type check because JSON holds 1 and 1.0 as different number types, and the
  // two must count as equal. 20 and 20.0004 match, 20 and 20.002 do not.
  if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < 1e-3;
  // The size test also lets the object branch walk the keys of a alone: with equal sizes, finding
  // each of them in b means that b has no extra key.
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!near_equal(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !near_equal(it.value(), b[it.key()])) return false;
    return true;
  }
  // Strings, booleans and null are compared exactly.
  return a == b;
}

// "test.json" is only a label: it is the file name that problems found in the text carry. The
// caller owns the returned tree, which is null when the text is refused.
std::unique_ptr<SceneObject> load_template(const std::string& text, std::vector<content::Problem>& problems) {
  return content::load_template_text(text, "test.json", problems);
}

}  // namespace

TEST_F(ContentTest, EveryFieldTypeSurvivesAWriteAndReadBack) {
  // Object paths start with the name of the root itself, hence "Root/Child". A component reference
  // can be an object with a type, as in "other", or without one, as in "probes".
  const std::string text = R"({
    "name": "Root", "tag": "glass", "layer": 3, "active": false,
    "transform": {"position": [1, 2, 3], "euler": [10, 20, 30], "scale": [2, 2, 2]},
    "components": [{"type": "ContentProbe", "enabled": false, "fields": {
      "b": true, "i": -5, "f": 1.5, "d": 2.25, "s": "quote \" and slash /", "v2": [1, 2], "v3": [3, 4, 5],
      "v4": [0.1, 0.2, 0.3, 0.4], "q": [10, 20, 30], "mood": "Sleepy",
      "obj": "Root/Child", "other": {"object": "Root/Child", "type": "ContentProbe"},
      "xf": {"object": "Root/Child", "type": "Transform"}, "asset": "red", "soft": "absent",
      "ints": [1, 2, 3], "objs": ["Root", {"template": "Other"}], "probes": [{"object": "Root/Child"}]}}],
    "children": [{"name": "Child", "components": [{"type": "ContentProbe"}]}]})";
  std::vector<content::Problem> problems;
  auto root = load_template(text, problems);
  // The streamed part runs only when the assertion fails, so front() is not called on the empty
  // list of a good load.
  ASSERT_TRUE(root) << problems.front().line();
  SceneObject& child = *root->find_child("Child");
  Probe& p = *get<Probe>(*root);
  Probe& cp = *get<Probe>(child);
  EXPECT_FALSE(root->active_self());
  EXPECT_FALSE(p.enabled());
  EXPECT_EQ(root->tag(), "glass");
  EXPECT_EQ(root->layer(), 3);
  EXPECT_TRUE(p.b);
  EXPECT_EQ(p.i, -5);
  EXPECT_FLOAT_EQ(p.f, 1.5f);
  EXPECT_DOUBLE_EQ(p.d, 2.25);
  EXPECT_EQ(p.s, "quote \" and slash /");
  EXPECT_EQ(p.v3, Vec3(3, 4, 5));
  EXPECT_EQ(p.mood, Mood::Sleepy);
  // The file gives euler angles but the field holds a quaternion, so 20 degrees comes back only
  // within rounding.
  EXPECT_NEAR(math::euler_angles(p.q).y, 20.0f, 1e-3f);
  EXPECT_EQ(p.obj.get(), &child);
  EXPECT_EQ(p.other.get(), &cp);
  EXPECT_EQ(p.xf.get(), &child.transform());
  ASSERT_TRUE(p.asset);
  // The loader keeps the file's bytes as they are, with the newline at the end.
  EXPECT_EQ(p.asset->text, "red\n");
  ASSERT_TRUE(p.soft);
  EXPECT_TRUE(p.soft->placeholder);  // missing file of a kind with a placeholder
  EXPECT_THAT(p.ints, ElementsAre(1, 2, 3));
  ASSERT_EQ(p.objs.size(), 2u);
  EXPECT_EQ(p.objs[0].get(), root.get());
  // Compared by address: the reference must lead to the very template that resources::load hands
  // out, not to a copy of it.
  EXPECT_EQ(p.objs[1].get(), resources::load("Other"));
  ASSERT_EQ(p.probes.size(), 1u);
  // The JSON entry names no type; the element type of the field decides which component of
  // Root/Child is taken.
  EXPECT_EQ(p.probes[0].get(), &cp);

  // The second writing is compared with the first and not with the input text, so the form the
  // writer picks for a reference or a number does not matter as long as it reads back the same.
  const nlohmann::json first = content::write_template(*root);
  auto again = load_template(first.dump(), problems);
  ASSERT_TRUE(again) << problems.front().line();
  const nlohmann::json second = content::write_template(*again);
  EXPECT_TRUE(near_equal(first, second)) << first.dump(1) << "\n---\n" << second.dump(1);
  // The tree read back has to point at its own child; the first tree is still alive, so a pointer
  // into it would be a different address.
  EXPECT_EQ(get<Probe>(*again)->obj.get(), again->find_child("Child"));
  EXPECT_TRUE(problems.empty());
}

TEST_F(ContentTest, CopiesPointInsideThemselvesAndKeepOutsideReferences) {
  Scene& scene = engine().open_empty_scene("Test");
  // Owned by the resource cache, so the test may read and change it but does not free it.
  SceneObject* outer = resources::load("Nested/Outer");
  ASSERT_TRUE(outer);
  SceneObject& outside = scene.create_object("Outside");

  SceneObject& copy = instantiate(*outer, &outside.transform());
  SceneObject& slot = *copy.find_child("Slot");
  SceneObject& leaf = *copy.find_child("Slot/Leaf");
  // In the template this field leads to the template's own leaf. Copying has to redirect it to the
  // matching object of the copy.
  EXPECT_EQ(get<Probe>(copy)->obj.get(), &leaf);
  EXPECT_EQ(get<Probe>(copy)->other.get(), get<Probe>(slot));
  EXPECT_EQ(get<Probe>(slot)->obj.get(), &leaf);                        // from the inner template
  EXPECT_EQ(get<Probe>(slot)->objs[0].get(), resources::load("Other"));  // outside: kept
  EXPECT_EQ(get<Probe>(leaf)->s, "overridden");
  // References that point upward, from a leaf to the root of the copy, are redirected as well.
  EXPECT_EQ(get<Probe>(leaf)->obj.get(), &copy);
  EXPECT_EQ(slot.layer(), 4);
  EXPECT_EQ(get<Probe>(*outer)->obj.get(), outer->find_child("Slot/Leaf"));  // template untouched

  // A live object is copied as it stands, with its references to the rest of the scene kept.
  get<Probe>(copy)->objs = {ObjectRef(&outside), ObjectRef(&leaf)};
  // This overload takes a position and a rotation but no parent, so the new object becomes the
  // last root of the scene.
  SceneObject& second = instantiate(copy, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
  EXPECT_EQ(scene.roots().back().get(), &second);
  // Outside is the parent of the first copy, but the copied tree starts below it, so the reference
  // is kept as it is while the one to Leaf is redirected.
  EXPECT_EQ(get<Probe>(second)->objs[0].get(), &outside);
  EXPECT_EQ(get<Probe>(second)->objs[1].get(), second.find_child("Slot/Leaf"));
  EXPECT_EQ(get<Probe>(second)->other.get(), get<Probe>(*second.find_child("Slot")));
  EXPECT_NEAR(second.transform().position().x, 5.0f, 1e-5f);

  // Later copies follow changes made to the template at run time; children append in order.
  outer->set_tag("glass");
  SceneObject& third = instantiate(*outer, &outside.transform());
  EXPECT_EQ(third.tag(), "glass");
  // Two children, the first and third copies; the second one went to the scene's roots.
  ASSERT_EQ(outside.child_count(), 2u);
  EXPECT_EQ(&outside.child(1), &third);
}

// Killer has the lowest priority number and goes first. Small is created inside that hook, so its
// Recorder is logged before Early, which has priority -10. The Recorders set no priority and
// follow parent before child: Root, A, A1. B has no entry, being gone before its turn.
TEST_F(ContentTest, CreationInACopyRunsByPriorityThenTreeOrder) {
  // Killer (priority -20) destroys B before its turn and instantiates Small from its hook.
  const std::vector<std::string> expected = {"Killer@Root", "Recorder@Root/Small", "Early@Root/A",
                                             "Recorder@Root", "Recorder@Root/A", "Recorder@Root/A/A1"};
  // Loading a scene and instantiating a template must give the same order, so both passes are held
  // against one list.
  for (const bool by_scene_load : {true, false}) {
    SCOPED_TRACE(by_scene_load ? "scene load" : "instantiate");
    // Without the reset and the clear, the second pass would add its six entries to those of the
    // first.
    engine().reset();
    creations().clear();
    if (by_scene_load) {
      ASSERT_TRUE(scenes::load("Spawn"));
    } else {
      engine().open_empty_scene("Empty");
      SceneObject* tree = resources::load("SpawnTree");
      ASSERT_TRUE(tree);
      instantiate(*tree);
    }
    EXPECT_EQ(creations(), expected);
    SceneObject* root = engine().scene()->find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->find_child("B"), nullptr);
    EXPECT_NE(root->find_child("Small"), nullptr);
  }
}

// The index file alone fixes the numbers: Beta is 1 and Spawn is 2, which leaves 0 for Alpha, the
// start scene.
TEST_F(ContentTest, ScenesComeFromTheIndexInBuildOrder) {
  EXPECT_EQ(scenes::count(), 3);
  EXPECT_EQ(scenes::start_scene(), "Alpha");
  EXPECT_EQ(scenes::build_index_of("Spawn"), 2);
  EXPECT_EQ(scenes::name_of(1), "Beta");
  // With three scenes the last index is 2, so 3 is the first one past the end and gives an empty
  // name.
  EXPECT_EQ(scenes::name_of(3), "");
  ASSERT_TRUE(scenes::load(1));
  EXPECT_EQ(engine().scene()->name(), "Beta");
  EXPECT_EQ(engine().scene()->build_index(), 1);
  EXPECT_FALSE(scenes::load("Nowhere"));
  // A load that fails must leave the running scene in place.
  EXPECT_EQ(engine().scene()->name(), "Beta");
}

TEST_F(ContentTest, ReloadReplacesEveryObject) {
  ASSERT_TRUE(scenes::load("Alpha"));
  std::vector<ObjectRef> before;
  // A lambda cannot name itself, so it is handed to itself as an argument. The return type must be
  // written out, since the inner call needs it before it could be deduced.
  auto collect = [&](auto&& self, SceneObject& o) -> void {
    before.emplace_back(&o);
    for (const auto& c : o.children()) self(self, *c);
  };
  for (const auto& r : engine().scene()->roots()) collect(collect, *r);
  const std::size_t count = engine().scene()->object_count();
  // Guards the loop below, which would pass without checking anything if the scene were empty.
  ASSERT_GT(count, 5u);

  ASSERT_TRUE(scenes::reload());
  // An ObjectRef turns false once its object is destroyed, so one survivor of the old scene fails
  // the test.
  for (const ObjectRef& ref : before) EXPECT_FALSE(ref);
  EXPECT_EQ(engine().scene()->name(), "Alpha");
  EXPECT_EQ(engine().scene()->object_count(), count);
  // Solo is registered as a singleton; the new scene must still end up with one of its own.
  EXPECT_NE(engine().scene()->find_first_of<Solo>(), nullptr);
}

// Reloads keep the parsed file, so an edit between two loads (same size, same second) must still show.
TEST_F(ContentTest, ReloadSeesTheSceneFileAsItIsNow) {
  namespace fs = std::filesystem;
  const fs::path tmp = fresh_dir("tb_content_edit_");
  fs::create_directories(tmp / "scenes");
  std::ofstream(tmp / "scenes/index.json") << R"({"scenes": ["Edited"]})";
  // The stream is a temporary that closes at the end of the statement, so the whole text is on
  // disk before the next line runs. Opening it also empties the file first.
  auto write = [&](const std::string& text) { std::ofstream(tmp / "scenes/Edited.json") << text; };
  content::set_root(tmp.string());
  write(R"({"objects": [{"name": "First"}]})");
  ASSERT_TRUE(scenes::load("Edited"));
  // Loads again with the file unchanged, so that a kept parse is in play before the edit below.
  ASSERT_TRUE(scenes::reload());
  EXPECT_NE(engine().scene()->find("First"), nullptr);

  // "Other" is as long as "First", so the file size stays the same and cannot give the edit away.
  write(R"({"objects": [{"name": "Other"}]})");
  ASSERT_TRUE(scenes::reload());
  EXPECT_NE(engine().scene()->find("Other"), nullptr);
  EXPECT_EQ(engine().scene()->find("First"), nullptr);

  // The inner object is never closed, so parsing fails. The reload must return false, name the
  // file in its error and leave the scene with "Other" running.
  write(R"({"objects": [{"name": "Other"])");
  errors_.clear();
  EXPECT_FALSE(scenes::reload());
  ASSERT_FALSE(errors_.empty());
  EXPECT_THAT(errors_.front(), HasSubstr("scenes/Edited.json"));
  EXPECT_NE(engine().scene()->find("Other"), nullptr);

  // The file is still the broken one when the load is requested and is replaced before the first
  // frame. The load has to end with "Later", so the text it uses must be read after the request.
  auto op = scenes::load_async("Edited");
  write(R"({"objects": [{"name": "Later"}]})");
  headless::step(4);
  EXPECT_TRUE(op->is_done());
  EXPECT_NE(engine().scene()->find("Later"), nullptr);
  // Back to the fixtures before the folder is deleted, so the root does not name a folder that is
  // gone.
  content::set_root(kRoot);
  fs::remove_all(tmp);
}

// Reloads copy the objects a load built: the copy must start in the order the file gave, point
// into itself across roots, and forget what play changed or the caches dropped.
TEST_F(ContentTest, ReloadsCopyAKeptBuildAsTheFileWouldBuildIt) {
  namespace fs = std::filesystem;
  const fs::path tmp = fresh_dir("tb_content_copy_");
  fs::create_directories(tmp / "scenes");
  fs::create_directories(tmp / "resources");
  std::ofstream(tmp / "scenes/index.json") << R"({"scenes": ["Copied"]})";
  std::ofstream(tmp / "resources/Other.json") << R"({"name": "Other"})";
  std::ofstream(tmp / "resources/Pair.json") << R"({"name": "T",
    "components": [{"type": "ContentStarter", "fields": {"label": "template root"}}],
    "children": [{"name": "C", "components": [{"type": "ContentStarter", "fields": {"label": "template child"}}]}]})";
  // A's own component comes after its template's child: a copy walked object by object would
  // number it first.
  std::ofstream(tmp / "scenes/Copied.json") << R"({"objects": [
    {"name": "A", "template": "Pair", "components": [{"type": "ContentStarter", "fields": {"label": "own"}}]},
    {"name": "B", "components": [{"type": "ContentProbe", "fields": {"i": 1, "obj": "A/C", "objs": [{"template": "Other"}]}}]}]})";
  content::set_root(tmp.string());

  // Each pass loads the same scene and expects the same result, whether it is built from the file
  // or copied from a kept build. The last pass empties the resource caches first.
  const struct {
    const char* how;
    bool clear_first;
  } loads[] = {{"first load", false},
               {"second load", false},
               {"a copy of the second", false},
               {"after the caches were cleared", true}};
  for (const auto& load : loads) {
    SCOPED_TRACE(load.how);
    if (load.clear_first) resources::clear();
    // SetUp does not clear this list, and each pass needs it empty to see only its own entries.
    starts().clear();
    ASSERT_TRUE(scenes::load("Copied"));
    // One frame is needed for the on_start hooks, which fill starts().
    headless::step();
    Scene& scene = *engine().scene();
    EXPECT_THAT(starts(), ElementsAre("template root", "template child", "own"));
    SceneObject* b = scene.find("B");
    ASSERT_TRUE(b);
    Probe& probe = *get<Probe>(*b);
    EXPECT_EQ(probe.i, 1);
    // B refers to an object below another root, so the copy has to redirect references across the
    // whole scene and not just within one tree.
    EXPECT_EQ(probe.obj.get(), scene.find("A/C"));
    ASSERT_EQ(probe.objs.size(), 1u);
    // After resources::clear() the template has to be the one now in the cache; a pointer kept
    // from an earlier build would differ.
    EXPECT_EQ(probe.objs[0].get(), resources::load("Other"));
    // Changes the live scene only. The next pass expects 1 again, which fails if the kept build
    // shares its objects with the scene in play.
    probe.i = 99;
  }
  content::set_root(kRoot);
  fs::remove_all(tmp);
}

// The reload is requested from inside an on_update hook, where destroying the scene at once would
// pull the object away from under its own running method.
TEST_F(ContentTest, ReloadFromAHookWaitsForTheEndOfTheFrame) {
  ASSERT_TRUE(scenes::load("Beta"));
  headless::step();
  ObjectRef old_root(engine().scene()->find("BetaRoot"));
  Reloader::armed = true;
  // Set to false first, so that true can only come from the hook's own check during the next step.
  Reloader::scene_kept = false;
  headless::step();
  EXPECT_TRUE(Reloader::scene_kept);
  // By the time the step returns, the old scene has been replaced.
  EXPECT_FALSE(old_root);
  ASSERT_NE(engine().scene()->find("BetaRoot"), nullptr);
  EXPECT_EQ(engine().scene()->name(), "Beta");
}

TEST_F(ContentTest, BackgroundLoadHoldsAtNineTenthsThenSwapsAtTheEndOfAFrame) {
  // Records the name of each scene that is closed, to show that the swap closes the old scene
  // exactly once.
  struct Closing : Subsystem {
    std::vector<std::string> names;
    void scene_closing(Scene& s) override { names.push_back(s.name()); }
  } closing;
  // The engine gets a pointer to a local variable, so it is taken off again at the end of the
  // test.
  engine().add_subsystem(&closing);
  ASSERT_TRUE(scenes::load("Alpha"));
  ObjectRef alpha_root(engine().scene()->find("Root"));

  auto op = scenes::load_async("Beta");
  // Set before the first frame, so the load has no chance to swap the scene in on its own.
  op->allow_activation = false;
  float last = 0;
  // Progress may stand still but must not go back. Six frames are enough for this load to reach
  // the 0.9 at which it waits for permission.
  for (int i = 0; i < 6; ++i) {
    headless::step();
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(engine().scene()->name(), "Alpha");
  EXPECT_TRUE(alpha_root);

  // Empties the list so that it holds only the updates of the one frame in which the swap takes
  // place.
  updates().clear();
  op->allow_activation = true;
  headless::step();
  // The old scene ran its whole frame; the new one is in place once the frame is over.
  EXPECT_THAT(updates(), ::testing::Each(std::string("Alpha")));
  // Each() also accepts an empty list, so this line makes sure that the old scene did update in
  // that frame.
  EXPECT_FALSE(updates().empty());
  EXPECT_TRUE(op->is_done());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(engine().scene()->name(), "Beta");
  EXPECT_FALSE(alpha_root);
  EXPECT_THAT(closing.names, ElementsAre("Alpha"));

  updates().clear();
  headless::step();
  // Exactly one entry: the new scene updates once per frame and nothing of Alpha runs any more.
  EXPECT_THAT(updates(), ElementsAre("Beta"));
  engine().remove_subsystem(&closing);
}

TEST_F(ContentTest, BackgroundLoadOfARefusedSceneFailsAndKeepsTheCurrentOne) {
  ASSERT_TRUE(scenes::load("Alpha"));
  auto op = scenes::load_async("Missing");
  // The failure is known as soon as the call returns, with no frame run. The steps after it show
  // that no swap follows later.
  EXPECT_TRUE(op->failed());
  headless::step(3);
  EXPECT_EQ(engine().scene()->name(), "Alpha");
}

TEST_F(ContentTest, ResourcePathsThatLeaveTheContentRootAreRefused) {
  struct Case {
    std::string path;
    const char* message;
  };
  // A path is refused for its form, not for where it ends up: "Nested/../Other" would lead back to
  // an existing template and still fails. The NUL case passes its length, 7, because a plain
  // literal would stop at the NUL and become "Other", which loads.
  const std::vector<Case> cases = {
      {"/etc/passwd", "absolute"},
      {"../content_bad/resources/Cycle/A", "\"..\""},
      {"Nested/../Other", "\"..\""},
      {"Nested\\Inner", "backslash"},
      {std::string("Other\0x", 7), "NUL"},
      {"", "empty"},
      {"DoesNotExist", "no file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    errors_.clear();
    EXPECT_EQ(resources::load(c.path), nullptr);
    ASSERT_FALSE(errors_.empty());
    EXPECT_THAT(errors_.front(), HasSubstr(c.message));
  }

  // Links are followed only as far as the root.
  namespace fs = std::filesystem;
  const fs::path tmp = fresh_dir("tb_content_links_");
  fs::create_directories(tmp / "root/resources");
  fs::create_directories(tmp / "outside");
  std::ofstream(tmp / "outside/Secret.json") << R"({"name": "Secret"})";
  std::ofstream(tmp / "root/resources/Real.json") << R"({"name": "Real"})";
  // Three kinds of link: a file link leading out of the root, a folder link leading out, and below
  // them a file link that stays inside and must work.
  fs::create_symlink(tmp / "outside/Secret.json", tmp / "root/resources/Leak.json");
  fs::create_directory_symlink(tmp / "outside", tmp / "root/resources/Dir");
  fs::create_symlink(tmp / "root/resources/Real.json", tmp / "root/resources/Alias.json");
  content::set_root((tmp / "root").string());
  for (const char* path : {"Leak", "Dir/Secret"}) {
    errors_.clear();
    EXPECT_EQ(resources::load(path), nullptr) << path;
    ASSERT_FALSE(errors_.empty());
    EXPECT_THAT(errors_.front(), HasSubstr("outside the content root"));
  }
  // A kind with a placeholder still refuses a link that leaves the root.
  fs::create_directories(tmp / "root/probes");
  std::ofstream(tmp / "outside/Esc.soft") << "x";
  fs::create_symlink(tmp / "outside/Esc.soft", tmp / "root/probes/Esc.soft");
  errors_.clear();
  // A missing file of this kind gives a placeholder, so null here shows that a refused link is not
  // treated as a missing file.
  EXPECT_EQ(resources::load_asset("softprobe", "Esc"), nullptr);
  ASSERT_FALSE(errors_.empty());
  EXPECT_THAT(errors_.front(), HasSubstr("outside the content root"));
  ASSERT_NE(resources::load("Alias"), nullptr);
  // The name comes from the JSON that the link leads to, not from the link's file name.
  EXPECT_EQ(resources::load("Alias")->name(), "Real");
  content::set_root(kRoot);
  fs::remove_all(tmp);
}

TEST_F(ContentTest, MalformedInputIsRefusedWithFileAndPointer) {
  // One refused text and where its first problem must be: the file, the JSON pointer within it
  // (empty for the whole document) and a part of the message.
  struct Case {
    bool scene;
    std::string text;
    std::string file;
    std::string pointer;
    std::string message;
  };
  // Correct JSON of 200 nested arrays, so only the depth limit can refuse it.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  // A slash in a key is written ~1 in a JSON pointer, so field "a/b" is reported as a~1b. The
  // 23-digit number does not fit 64 bits and is parsed as a floating-point value, hence "expected
  // an integer", while 3000000000 is an integer and fails on range. 1e39 is a valid double but
  // above the float maximum of about 3.4e38. For a missing template, the first problem names the
  // template's file rather than the text that asked for it.
  const std::vector<Case> cases = {
      {false, "{\"name\": ", "test.json", "", "malformed JSON"},
      {false, deep, "test.json", "", "nesting deeper"},
      {false, R"([1, 2])", "test.json", "", "expected an object"},
      {false, R"({"nmae": "x"})", "test.json", "/nmae", "unknown key"},
      {false, R"({"name": 5})", "test.json", "/name", "expected a string"},
      {false, R"({"layer": 32})", "test.json", "/layer", "layer outside 0..31"},
      {false, R"({"layer": -1})", "test.json", "/layer", "layer outside 0..31"},
      {false, R"({"tag": "nope"})", "test.json", "/tag", "unknown tag"},
      {false, R"({"transform": {"position": [1, 2]}})", "test.json", "/transform/position", "array of 3"},
      {false, R"({"components": [{"type": "Nope"}]})", "test.json", "/components/0/type", "unknown component type"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"a/b": 1}}]})", "test.json",
       "/components/0/fields/a~1b", "unknown field"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"b": 1}}]})", "test.json",
       "/components/0/fields/b", "expected true or false"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"i": 99999999999999999999999}}]})", "test.json",
       "/components/0/fields/i", "expected an integer"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"i": 3000000000}}]})", "test.json",
       "/components/0/fields/i", "out of range"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"f": 1e39}}]})", "test.json",
       "/components/0/fields/f", "out of range"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"mood": "Happy"}}]})", "test.json",
       "/components/0/fields/mood", "unknown value"},
      {false, R"({"name": "R", "components": [{"type": "ContentProbe", "fields": {"obj": "R/Gone"}}]})", "test.json",
       "/components/0/fields/obj", "dangling reference"},
      {false, R"({"name": "R", "children": [{"name": "C"}], "components": [{"type": "ContentProbe", "fields": {"other": "R/C"}}]})", "test.json",
       "/components/0/fields/other", "no component of the wanted type"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"asset": "nothere"}}]})", "test.json",
       "/components/0/fields/asset", "no probe"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"asset": "bad"}}]})", "test.json",
       "/components/0/fields/asset", "probes/bad.txt: bad probe"},
      {false, R"({"components": [{"type": "ContentNeedy"}]})", "test.json", "/components/0/fields/target",
       "required reference"},
      {false, R"({"children": [5]})", "test.json", "/children/0", "expected an object"},
      {false, R"({"template": "../x"})", "test.json", "/template", "\"..\""},
      {false, R"({"template": "Missing"})", "resources/Missing.json", "", "no file"},
      {false, R"({"components": [{"type": "ContentProbe", "fields": {"obj": {"template": "Nested/../Other"}}}]})",
       "test.json", "/components/0/fields/obj", "\"..\""},
      {false, R"({"overrides": []})", "test.json", "/overrides", "need a template"},
      {false, R"({"template": "Small", "overrides": [{"object": "Nope"}]})", "test.json", "/overrides/0/object",
       "no object"},
      {true, R"({"objects": {}})", "test.json", "/objects", "expected an array"},
      {true, R"({"objects": [], "extra": 1})", "test.json", "/extra", "unknown key"},
      {true, R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"layer": 1.5}]}]})", "test.json",
       "/objects/1/children/0/layer", "expected an integer"},
  };
  for (const Case& c : cases) {
    // The nesting case is 400 characters long, so the trace shows just the start of each text.
    SCOPED_TRACE(c.text.substr(0, 120));
    std::vector<content::Problem> problems;
    // Both results are turned into bool so that the two branches have one type.
    const bool loaded = c.scene ? bool(content::load_scene_text(c.text, "test.json", "T", 0, problems))
                                : bool(load_template(c.text, problems));
    EXPECT_FALSE(loaded);
    ASSERT_FALSE(problems.empty());
    // Only the first problem is compared; a text may give more, as one failure can lead to
    // another.
    const content::Problem& p = problems.front();
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.pointer, c.pointer);
    EXPECT_THAT(p.message, HasSubstr(c.message));
  }
}

TEST_F(ContentTest, CyclicTemplateNestingIsRefused) {
  content::set_root(kBadRoot);
  errors_.clear();
  EXPECT_EQ(resources::load("Cycle/A"), nullptr);
  // Loading A loads B, whose child names A again while A is still being loaded. B reports the
  // cycle, and A then reports that B could not be loaded, so two messages are expected.
  EXPECT_THAT(errors_, ::testing::Contains(HasSubstr("resources/Cycle/B.json: /children/0/template: cyclic")));
  EXPECT_THAT(errors_, ::testing::Contains(HasSubstr("resources/Cycle/A.json: /children/0/template: template")));
}

TEST_F(ContentTest, ValidatorReportsEveryProblemAsOneLine) {
  std::vector<std::string> lines;
  for (const content::Problem& p : content::validate(kBadRoot)) lines.push_back(p.line());
  // The lines are matched in no fixed order, but the set must be complete: an extra or a missing
  // problem fails. Broken.json gives four lines, so checking goes on after the first problem in a
  // file.
  EXPECT_THAT(lines, ::testing::UnorderedElementsAre(
                         "scenes/Dup.json: /objects/1: a second active object with singleton ContentSolo (the first is 'A')",
                         "scenes/Broken.json: /objects/0/tag: unknown tag \"nope\"",
                         "scenes/Broken.json: /objects/0/layer: layer outside 0..31",
                         "scenes/Broken.json: /objects/0/components/1/type: unknown component type \"Missing\"",
                         "scenes/Broken.json: /objects/0/components/0/fields/target: required reference \"target\" is missing",
                         "resources/Cycle/B.json: /children/0/template: cyclic template nesting through \"Cycle/A\"",
                         "resources/Cycle/A.json: /children/0/template: template \"Cycle/B\" could not be loaded"));
  EXPECT_EQ(content::root(), kRoot);  // the root in use is restored

  int files = 0, objects = 0;
  EXPECT_TRUE(content::validate(kRoot, &files, &objects).empty());
  // Adds up to 10, the number that the summary line of run_validate has to show below.
  EXPECT_EQ(files, 1 + 1 + 3 + 5);  // tags, index, scenes, resources
  EXPECT_GT(objects, 10);
  EXPECT_TRUE(content::validate(std::string(TB_SOURCE_DIR) + "/content").empty());

  ::testing::internal::CaptureStdout();
  // The return value works like an exit code: 1 when there are problems, 0 when there are none.
  EXPECT_EQ(content::run_validate(kBadRoot), 1);
  EXPECT_EQ(content::run_validate(kRoot), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("content ok: 10 files, "));
}

TEST_F(ContentTest, DumpPrintsTheTreeWithComponentsAndFields) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(content::dump_scene("Alpha"), 0);
  EXPECT_EQ(content::dump_scene("Nowhere"), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("Root [tag Player, layer 9]"));
  EXPECT_THAT(out, HasSubstr("+ ContentProbe"));
  // Field values are printed as compact JSON, without a space after the colon.
  EXPECT_THAT(out, HasSubstr("\"obj\":\"Root/Child\""));
  EXPECT_THAT(out, HasSubstr("    Slot [tag Untagged, layer 4]"));
}

TEST_F(ContentTest, ObjectsAndComponentsMadeAtRunTime) {
  Scene& scene = engine().open_empty_scene("Test");
  SceneObject& parent = scene.create_object("Parent");
  SceneObject& shown = scene.create_object("Shown", &parent);
  SceneObject& hidden = scene.create_object("Hidden", &parent);
  // Made inactive before it gets a component, so that adding one cannot run the creation hook yet.
  hidden.set_active(false);
  const TypeInfo* recorder = types::find("ContentRecorder");
  ASSERT_TRUE(recorder);

  shown.add_component(*recorder);
  hidden.add_component(*recorder);
  EXPECT_THAT(creations(), ElementsAre("Recorder@Parent/Shown"));  // at once only when active
  // Activation runs the creation hook that was held back; Shown, already created, gets no second
  // entry.
  hidden.set_active(true);
  EXPECT_THAT(creations(), ElementsAre("Recorder@Parent/Shown", "Recorder@Parent/Hidden"));

  // Reparenting and instantiating under a parent both append as the last child.
  shown.transform().set_parent(&hidden.transform());
  shown.transform().set_parent(&parent.transform());
  SceneObject& copy = instantiate(hidden, &parent.transform());
  ASSERT_EQ(parent.child_count(), 3u);
  EXPECT_EQ(&parent.child(0), &hidden);
  EXPECT_EQ(&parent.child(1), &shown);
  EXPECT_EQ(&parent.child(2), &copy);
  EXPECT_EQ(creations().back(), "Recorder@Parent/Hidden");  // the copy's own creation step
  // The copy has the same name and path as its original, so the count tells them apart: one entry
  // each for Shown, Hidden and the copy, and none for the reparenting.
  EXPECT_EQ(creations().size(), 3u);
}
