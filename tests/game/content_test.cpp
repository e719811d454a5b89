// The committed content is what the generators make, and it loads: the validator finds nothing,
// both scenes and every level come up in the headless driver without an error line.
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "../helpers/prefs_sandbox.h"
#include "gen/gen.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "core/preferences.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"
#include "platform/ui/ui.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
const std::string kContent = TB_SOURCE_DIR "/content";
// The level descriptions the generator reads; the files it makes from them are compared with the
// ones under kContent.
const std::string kLevels = TB_SOURCE_DIR "/tools/levels";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GeneratedContent, CommittedFilesMatchTheGenerators) {
  std::string error;
  // The count comes first because the scene generator takes it as an argument. It is 0 when a
  // level number is skipped, so the check below also stops on a gap.
  const int total = tbgen::count_levels(kLevels, error);
  ASSERT_GE(total, 5) << error;
  tbgen::Output out;
  tbgen::build_scene_content(out, total);
  ASSERT_TRUE(tbgen::build_levels(kLevels, out, error)) << error;
  ASSERT_GE(out.files.count("resources/FinalizedLevels/Level5.json"), 1u);

  std::string tmpl = (fs::temp_directory_path() / "tb_gen_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  ASSERT_TRUE(tbgen::write_output(out, dir.string(), error)) << error;
  for (const auto& [path, bytes] : out.files) {
    EXPECT_EQ(read_file(dir / path), read_file(fs::path(kContent) / path))
        << path << " is stale: run tb_scenegen and tb_levelgen";
  }
  fs::remove_all(dir);
}

TEST(GeneratedContent, LevelDescriptionsAreChecked) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"route 0 0, 0 10", "no theme"},
      {"theme Theme1\nroute 0 0", "at least two points"},
      {"theme Theme1\nroute 1 0, 0 10", "starts at 0 0"},
      {"theme Theme1\nroute 0 0, 0 x", "line 2"},
      {"theme Theme1\nroute 0 0, 0 10\nprops sofa 1 2", "unknown prop 'sofa'"},
      {"theme Theme1\nroute 0 0, 0 10\narch 4", "arch"},
      {"theme Theme1\nroute 0 0, 0 10\nlava 3", "unknown key 'lava'"},
      {"theme Theme1\nroute 0 0, 0 10\nsounds 2 1", "a sound is an id and two numbers"},
  };
  for (const auto& c : cases) {
    tbgen::Output out;
    std::string error;
    EXPECT_FALSE(tbgen::build_level("LevelX", c.text, out, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    // A rejected description must leave no file behind, not even a partial one; the output is
    // fresh for each case, so this holds case by case.
    EXPECT_TRUE(out.files.empty());
  }

  // Levels are loaded by number, so the descriptions may not skip one.
  std::string tmpl = (fs::temp_directory_path() / "tb_levels_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // on disk before they are read.
  for (const char* name : {"Level1.txt", "Level3.txt"}) std::ofstream(dir / name) << "theme Theme1\nroute 0 0, 0 10\n";
  tbgen::Output out;
  std::string error;
  EXPECT_FALSE(tbgen::build_levels(dir.string(), out, error));
  EXPECT_NE(error.find("Level2.txt is missing"), std::string::npos) << error;
  // A gap gives 0, not the 1 level that comes before it.
  EXPECT_EQ(tbgen::count_levels(dir.string(), error), 0);
  fs::remove_all(dir);
}

TEST(GeneratedContent, ValidatorFindsNoProblem) {
  int files = 0, objects = 0;
  const auto problems = content::validate(kContent, &files, &objects);
  for (const auto& p : problems) ADD_FAILURE() << p.line();
  // A root with nothing to validate would also give no problems, so a fair number of objects must
  // have been seen.
  EXPECT_GT(objects, 100);
}

// The object at "Root/Child" in a scene file's object list, or null.
const nlohmann::json* find_path(const nlohmann::json& objects, const std::string& path) {
  // Each pass takes one name and steps down a level: for "Canvas/mainMenu" the roots are searched
  // for Canvas, then its children for mainMenu. Among siblings with the same name the last one
  // wins, as the loop does not stop at a match. An empty path gives null. The result points into
  // the document passed in and is good only as long as that lives.
  const nlohmann::json* found = nullptr;
  const nlohmann::json* list = &objects;
  std::stringstream parts(path);
  for (std::string name; std::getline(parts, name, '/');) {
    if (!list) return nullptr;
    found = nullptr;
    for (const auto& o : *list)
      if (o.value("name", "") == name) found = &o;
    if (!found) return nullptr;
    list = found->contains("children") ? &(*found)["children"] : nullptr;
  }
  return found;
}

// Every click and slider binding names a method that a component on its target declares.
TEST(GeneratedContent, BindingsNameDeclaredMethods) {
  const auto doc = nlohmann::json::parse(read_file(kContent + "/scenes/GamePlay.json"));
  int bindings = 0;
  // A std::function and not auto, because the lambda has to call itself for the children.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    // value() gives an empty default where a key is missing, so objects without components, fields
    // or bindings fall through the loops.
    for (const auto& c : o.value("components", nlohmann::json::array()))
      for (const char* event : {"on_click", "on_value_changed"})
        for (const auto& b : c.value("fields", nlohmann::json::object()).value(event, nlohmann::json::array())) {
          ++bindings;
          const std::string method = b["method"];
          const nlohmann::json* target = find_path(doc["objects"], b["object"]);
          // A failed assertion leaves only this call of walk: the rest of this object and its
          // children are skipped, but its siblings are still checked.
          ASSERT_NE(target, nullptr) << b.dump();
          // One component with the method is enough; a type that is not registered adds nothing.
          bool declared = false;
          for (const auto& tc : target->value("components", nlohmann::json::array()))
            if (const TypeInfo* t = types::find(tc["type"].get<std::string>())) declared |= t->find_method(method) != nullptr;
          EXPECT_TRUE(declared) << o["name"] << " -> " << method;
        }
    for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
  };
  for (const auto& o : doc["objects"]) walk(o);
  // Without a minimum, a renamed event key would find no bindings and the test would pass.
  EXPECT_GE(bindings, 10);
}

class ContentLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    content::set_root(kContent);
  }
  // Cached templates must go before the process exits: the handle table is a static too.
  void TearDown() override {
    engine().reset();
    resources::clear();
  }
  std::string errors() const { return sandbox.errors(); }
  testing::PrefsSandbox sandbox;
};

TEST_F(ContentLoad, BootAndPlaySceneRunWithoutErrors) {
  ASSERT_TRUE(scenes::load("Boot"));
  headless::step(30);
  ASSERT_TRUE(scenes::load("GamePlay"));
  headless::step(30);
  EXPECT_EQ(errors(), "");
}

TEST_F(ContentLoad, EveryLevelInstantiates) {
  ASSERT_TRUE(scenes::load("GamePlay"));
  headless::step(2);
  std::string error;
  const int total = tbgen::count_levels(kLevels, error);
  ASSERT_GE(total, 5) << error;
  for (int i = 1; i <= total; ++i) {
    const std::string path = "FinalizedLevels/Level" + std::to_string(i);
    SceneObject* level = resources::load(path);
    ASSERT_NE(level, nullptr) << path;
    SceneObject& copy = instantiate(*level);
    headless::step(2);
    // The frame after this lets the copy leave before the next level comes in.
    destroy(copy);
    headless::step(1);
  }
  EXPECT_EQ(errors(), "");
}

// A touch at the centre of each control reaches it: nothing authored lies over it.
void tap(const char* path) {
  SceneObject* control = engine().scene()->find(path);
  // A failed assertion here returns from tap alone, and the calling test goes on.
  ASSERT_NE(control, nullptr) << path;
  ASSERT_TRUE(control->active_in_hierarchy()) << path;
  // The position is read after a layout pass, so that it is where the control now stands.
  ui::layout();
  const Vec3 at = control->transform().position();
  ui::pointer_down({at.x, at.y});
  ui::pointer_up({at.x, at.y});
  headless::step(1);
}

TEST_F(ContentLoad, HomeScreenShowsShopAndPlayStartsTheLevel) {
  ASSERT_TRUE(scenes::load("GamePlay"));
  headless::step(3);
  Scene& s = *engine().scene();
  // A path that finds nothing counts as hidden, the same as an inactive object.
  auto shown = [&](const char* path) { return s.find(path) && s.find(path)->active_in_hierarchy(); };
  EXPECT_TRUE(shown("Canvas/homeScreen/tapToPlay"));
  EXPECT_TRUE(shown("Canvas/mainMenu/DamageUpgrade"));
  EXPECT_TRUE(shown("Canvas/mainMenu/BonusUpgrade"));
  EXPECT_TRUE(shown("HomeCutScene"));
  for (const char* hud : {"Canvas/otherUi/HealthBar", "Canvas/otherUi/aimSetup/aimIdleImg", "Canvas/otherUi/restartBtn"})
    EXPECT_FALSE(shown(hud)) << hud;

  tap("Canvas/mainMenu/Sensitivity/Plus");
  // The exact figure pins the stored default and the size of one step together.
  EXPECT_EQ(Preferences::Instance()->Sensitivity(), 205.0f);
  tap("Canvas/mainMenu/DamageUpgrade");  // no cash yet
  EXPECT_TRUE(shown("Canvas/outOfCashScreen"));
  tap("Canvas/outOfCashScreen/Card/Ok");
  EXPECT_FALSE(shown("Canvas/outOfCashScreen"));

  tap("Canvas/homeScreen/tapToPlay");
  headless::step(2);
  EXPECT_EQ(Preferences::Instance()->JustLoaded(), -1);
  EXPECT_FALSE(shown("Canvas/homeScreen"));
  EXPECT_FALSE(shown("Canvas/mainMenu"));
  EXPECT_TRUE(shown("Canvas/otherUi/HealthBar"));
  // Either the level's clone is found by name or the holder has exactly one child, whatever it is
  // called.
  EXPECT_TRUE(shown("LevelHolder/Level1(Clone)") || s.find("LevelHolder")->child_count() == 1u);
  EXPECT_EQ(errors(), "");
}

}  // namespace
}  // namespace tb
