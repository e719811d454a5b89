// The committed content is what the generators make, and it loads: the validator finds nothing,
// both scenes and every level come up in the headless driver without an error line, the boss
// levels put their monster in reach, its items land and break, and its fight lasts a few shots.
#include <unistd.h>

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
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "opponents/ballistic_throws.h"
#include "opponents/explode_object.h"
#include "opponents/monster_controller.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render.h"
#include "ui/ui_manager.h"
#include "world/check_and_break.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_info.h"
#include "platform/ui/ui.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
const std::string kContent = TB_SOURCE_DIR "/content";
const std::string kLevels = TB_SOURCE_DIR "/tools/levels";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(GeneratedContent, CommittedFilesMatchTheGenerators) {
  std::string error;
  const int total = tbgen::count_levels(kLevels, error);
  ASSERT_GE(total, 5) << error;
  tbgen::Output out;
  tbgen::build_scene_content(out, total);
  ASSERT_TRUE(tbgen::build_levels(kLevels, out, error)) << error;
  for (const char* level : {"Level5", "MonsterB1", "MonsterB2"})
    ASSERT_GE(out.files.count(std::string("resources/FinalizedLevels/") + level + ".json"), 1u) << level;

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
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 sofa 0 12", "unknown held object 'sofa'"},
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 vase bat 0 12", "line 3"},
      // Out of the weapon's reach, or so close that nothing can be done about what is thrown.
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 chair 0 15", "8 to 11 from the stop"},
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 vase 1 9", "8 to 11 from the stop"},
      {"theme Theme1\nroute 0 0, 0 30, 0 60\ngroup 0  E1 lamp 0 12\ngroup 1  E2 lamp 0 12", "one lamp a level"},
      {"theme BossEnv\nroute 0 0, 0 1\nmonster B3 2 9", "unknown monster 'B3'"},
      {"theme BossEnv\nroute 0 0, 0 1\nmonster B1 2 14", "6 to 11 ahead"},
      {"theme BossEnv\nroute 0 0, 0 1\nmonster B1 2 9\nmonster B2 2 9", "one monster"},
      {"theme BossEnv\nroute 0 0, 0 30\nmonster B1 2 9\ngroup 0  E1 0 9", "no groups"},
      // Set pieces. A drum's trigger rouses its group a second time: a thrower would throw twice.
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 -1 9, E1 vase 0 12\ntrap 0 10 3", "line 4: a trap's group holds walkers only"},
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 0 9\ntrap 0 10 3\ntrap 0 11 3", "line 5: one trap a group"},
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 -3 9\ntrap 2 14 2", "line 4: a trap's blast of 2.0 reaches no fighter"},
      // A blast counts out only the group the player stands at: another group's fighter would never
      // leave its list, nor would a group whose explosive went off from an earlier stop.
      {"theme Theme1\nroute 0 0, 0 24, 5 24, 5 0\ngroup 0  E1 1 13\ntrap 2.5 14 3\ngroup 2  E1 0 9",
       "line 4: a trap's blast would reach a fighter of group 2"},
      {"theme Theme1\nroute 0 0, 0 20, 0 45\ngroup 0  E1 0 9\ngroup 1  E1 0 13\nbarrier\ntrap 0 14 2",
       "line 6: a trap is in the weapon's reach from a stop before its group's"},
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 0 15\ntrap 0 16 2", "line 4: a trap stands 13.0 from its stop"},
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 0 12\nice 0 6", "line 4: an ice block's blast of 3.5 reaches no fighter"},
      {"theme Theme1\nroute 0 0, 0 30\ngroup 0  E1 0 12\nbarrier", "line 4: no barrier before the first group"},
      {"theme Theme1\nroute 0 0, 0 20, 0 45\ngroup 0  E1 0 9\ngroup 1  E1 0 9\nbarrier", "line 4: fighters behind a barrier"},
      {"theme Theme1\nroute 0 0, 0 30\nboxes 0 5 2 2 5", "line 3: a stack of 2 x 2 holds at most 4 boxes"},
      {"theme Theme1\nroute 0 0, 0 30\nobstacles 3 glass", "line 3: obstacles follow their carrier"},
      {"theme Theme1\nroute 0 0, 0 30, 0 60\ngroup 0  E1 0 9\ncarrier 0 20\ngroup 1  E1 0 9",
       "line 4: the carrier follows the last group"},
      {"theme BossEnv\nroute 0 0, 0 1\nmonster B1 2 9\ncarrier 0 9", "line 4: a boss level ends with its monster"},
      {"theme Theme1\nroute 0 0, 0 40\ngroup 0  E1 0 9\ncarrier 0 30", "line 4: the carrier stands 4 to 10 past its stop"},
      {"theme Theme1\nroute 0 0, 0 40\ngroup 0  E1 0 9\ncarrier 0 20\nobstacles 3 glass, 5 glass, 7 fence, 9 crates, 11 glass 4",
       "line 4: the carrier's run along world +x meets 4 obstacles"},
      {"theme Theme1\nroute 0 0, -40 0\ngroup 0  E1 0 9\ncarrier 0 20", "line 4: the carrier's run along world +x passes over"},
  };
  for (const auto& c : cases) {
    tbgen::Output out;
    std::string error;
    EXPECT_FALSE(tbgen::build_level("LevelX", c.text, out, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    EXPECT_TRUE(out.files.empty());
  }

  // Levels are loaded by number, so the descriptions may not skip one.
  std::string tmpl = (fs::temp_directory_path() / "tb_levels_XXXXXX").string();
  const fs::path dir = mkdtemp(tmpl.data());
  for (const char* name : {"Level1.txt", "Level3.txt"}) std::ofstream(dir / name) << "theme Theme1\nroute 0 0, 0 10\n";
  tbgen::Output out;
  std::string error;
  EXPECT_FALSE(tbgen::build_levels(dir.string(), out, error));
  EXPECT_NE(error.find("Level2.txt is missing"), std::string::npos) << error;
  EXPECT_EQ(tbgen::count_levels(dir.string(), error), 0);

  // A refused line names its file; the boss levels are loaded by name, so both must be there and
  // no other name is taken.
  const std::string good = "theme Theme1\nroute 0 0, 0 10\n", boss = "theme BossEnv\nroute 0 0, 0 1\nmonster B1 2 9\n";
  const struct {
    std::vector<std::pair<const char*, std::string>> files;
    const char* error;
  } dirs[] = {
      {{{"Level1.txt", good}, {"Level2.txt", good + "props sofa 1 2\n"}, {"MonsterB1.txt", boss}, {"MonsterB2.txt", boss}},
       "Level2.txt: line 3: unknown prop 'sofa'"},
      {{{"Level1.txt", good}, {"MonsterB1.txt", boss}, {"MonsterB2.txt", boss + "monster B2 0 30\n"}}, "MonsterB2.txt: line 4"},
      {{{"Level1.txt", good}, {"MonsterB1.txt", boss}}, "MonsterB2.txt is missing"},
      {{{"Level1.txt", good}, {"MonsterB1.txt", boss}, {"MonsterB2.txt", boss}, {"Boss.txt", boss}}, "Boss.txt is neither"},
  };
  for (const auto& d : dirs) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, text] : d.files) std::ofstream(dir / name) << text;
    tbgen::Output built;
    EXPECT_FALSE(tbgen::build_levels(dir.string(), built, error)) << d.error;
    EXPECT_NE(error.find(d.error), std::string::npos) << d.error << " / " << error;
  }
  fs::remove_all(dir);
}

TEST(GeneratedContent, ValidatorFindsNoProblem) {
  int files = 0, objects = 0;
  const auto problems = content::validate(kContent, &files, &objects);
  for (const auto& p : problems) ADD_FAILURE() << p.line();
  EXPECT_GT(objects, 100);
}

// The object at "Root/Child" in a scene file's object list, or null.
const nlohmann::json* find_path(const nlohmann::json& objects, const std::string& path) {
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
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
      for (const char* event : {"on_click", "on_value_changed"})
        for (const auto& b : c.value("fields", nlohmann::json::object()).value(event, nlohmann::json::array())) {
          ++bindings;
          const std::string method = b["method"];
          const nlohmann::json* target = find_path(doc["objects"], b["object"]);
          ASSERT_NE(target, nullptr) << b.dump();
          bool declared = false;
          for (const auto& tc : target->value("components", nlohmann::json::array()))
            if (const TypeInfo* t = types::find(tc["type"].get<std::string>())) declared |= t->find_method(method) != nullptr;
          EXPECT_TRUE(declared) << o["name"] << " -> " << method;
        }
    for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
  };
  for (const auto& o : doc["objects"]) walk(o);
  EXPECT_GE(bindings, 10);
}

// What an opponent holds dresses it as the type the game reads, letter for letter.
TEST(GeneratedContent, WhatAnOpponentHoldsDressesIt) {
  tbgen::Output out;
  std::string error;
  ASSERT_TRUE(tbgen::build_level("LevelX",
                                 "theme Theme1\nroute 0 0, 0 30\n"
                                 "group 0  E1 lamp -1 12, E2 vase 1 12, E3 chair 0 12.5, E1 bat 1 10, E2 -1 9\n",
                                 out, error))
      << error;
  const auto level = nlohmann::json::parse(out.files.at("resources/FinalizedLevels/LevelX.json"));
  const nlohmann::json* enemies = find_path(level["children"], "Encounters/Group0/Enemies");
  ASSERT_NE(enemies, nullptr);
  const char* types[] = {"Lamp", "Vass", "Chair", "Baseball", nullptr};
  ASSERT_EQ((*enemies)["children"].size(), std::size(types));
  for (std::size_t i = 0; i < std::size(types); ++i) {
    const nlohmann::json& o = (*enemies)["children"][i];
    if (!types[i]) {
      EXPECT_FALSE(o.contains("overrides")) << o.dump();
      continue;
    }
    ASSERT_TRUE(o.contains("overrides")) << o.dump();
    EXPECT_EQ(o["overrides"][0]["type"], "OpponentController");
    EXPECT_EQ(o["overrides"][0]["fields"]["opponentType"], types[i]);
  }
}

// A level that dresses a copy as a thrower is checked as dressed: the held object must carry its
// throw, or the level is refused with its file and the override's place.
TEST(GeneratedContent, AThrowerWithoutItsThrowIsRefusedWhereItIsDressed) {
  const fs::path dir = fs::temp_directory_path() / ("tb_thrower_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "resources/T");
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes/index.json") << R"({"scenes": []})";
  std::ofstream(dir / "resources/T/Fig.json") << R"({"name": "Fig", "components": [
      {"type": "OpponentController", "fields": {"weaponHolder": "Fig/Holder"}}],
    "children": [{"name": "Holder", "children": [{"name": "vase"}, {"name": "bat"}, {"name": "lamp"}]}]})";
  std::ofstream(dir / "resources/T/Level.json") << R"({"name": "Level", "children": [
      {"template": "T/Fig", "name": "Plain"},
      {"template": "T/Fig", "name": "Thrower",
       "overrides": [{"type": "OpponentController", "fields": {"opponentType": "Vass"}}]}]})";
  const auto problems = content::validate(dir.string());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].line().find("Level.json: /children/1/overrides/0"), std::string::npos) << problems[0].line();
  EXPECT_NE(problems[0].line().find("vase has no ThrowAtTarget"), std::string::npos) << problems[0].line();
  fs::remove_all(dir);
}

// What the content holds as a whole: the levels the game manager counts on, a path that goes
// somewhere, the materials and sounds it names, a readable tag table. The validator says so; the
// game plays on.
TEST(GeneratedContent, TheValidatorFindsMissingLevelsAndPathsThatGoNowhere) {
  const fs::path dir = fs::temp_directory_path() / ("tb_levels_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "resources/FinalizedLevels");
  std::ofstream(dir / "scenes/index.json") << R"({"scenes": ["GamePlay"]})";
  std::ofstream(dir / "tags.json") << R"({"tags": ["head", "arm)";  // cut short
  std::ofstream(dir / "scenes/GamePlay.json") << R"({"objects": [{"name": "GameManager", "components": [
      {"type": "GameManager", "fields": {"totalLevels": 2, "DamageUpgrades": [50], "BonusUpgrades": [5],
                                          "CashRequiredForUpgrades": [0]}}]}]})";
  for (const char* level : {"Level1", "MonsterB1", "MonsterB2"})
    std::ofstream(dir / "resources/FinalizedLevels" / (std::string(level) + ".json"))
        << R"({"name": "L", "children": [{"name": "Path", "components": [{"type": "SplinePath", "fields": {"points": [[0, 0, 0], [0, 0, 5]]}}]}]})";
  std::ofstream(dir / "resources/FinalizedLevels/Level1.json")
      << R"({"name": "L", "children": [{"name": "Path", "components": [{"type": "SplinePath", "fields": {"points": [[1, 0, 2], [1, 0, 2]]}}]},
             {"name": "Box", "components": [{"type": "MeshRenderer", "fields": {"materials": ["nosuchmaterial"]}}]},
             {"name": "Bang", "components": [{"type": "AudioSource", "fields": {"clip": "nosuchsound"}}]}]})";
  std::vector<std::string> lines;
  for (const auto& p : content::validate(dir.string())) lines.push_back(p.line());
  auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("scenes/GamePlay.json: /objects/0/components/0/fields: totalLevels is 2 but the level template "
                  "FinalizedLevels/Level2 is missing"));
  EXPECT_TRUE(has("resources/FinalizedLevels/Level1.json: /children/0/components/0/fields: a path needs at least two "
                  "distinct points"));
  EXPECT_TRUE(has("tags.json: /tags: expected an array of tag names"));
  // The game plays on with placeholders for these; the validator names them.
  EXPECT_TRUE(has("Level1.json: /children/1/components/0/fields/materials: no material \"nosuchmaterial\""));
  EXPECT_TRUE(has("Level1.json: /children/2/components/0/fields/clip: no sound \"nosuchsound\""));
  fs::remove_all(dir);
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
  std::vector<std::string> paths = {"FinalizedLevels/MonsterB1", "FinalizedLevels/MonsterB2"};
  for (int i = 1; i <= total; ++i) paths.push_back("FinalizedLevels/Level" + std::to_string(i));
  for (const std::string& path : paths) {
    SceneObject* level = resources::load(path);
    ASSERT_NE(level, nullptr) << path;
    SceneObject& copy = instantiate(*level);
    headless::step(2);
    destroy(copy);
    headless::step(1);
  }
  EXPECT_EQ(errors(), "");
}

// A touch at the centre of each control reaches it: nothing authored lies over it.
void tap(const char* path) {
  SceneObject* control = engine().scene()->find(path);
  ASSERT_NE(control, nullptr) << path;
  ASSERT_TRUE(control->active_in_hierarchy()) << path;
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
  auto shown = [&](const char* path) { return s.find(path) && s.find(path)->active_in_hierarchy(); };
  EXPECT_TRUE(shown("Canvas/homeScreen/tapToPlay"));
  EXPECT_TRUE(shown("Canvas/mainMenu/DamageUpgrade"));
  EXPECT_TRUE(shown("Canvas/mainMenu/BonusUpgrade"));
  EXPECT_TRUE(shown("HomeCutScene"));
  for (const char* hud : {"Canvas/otherUi/HealthBar", "Canvas/otherUi/aimSetup/aimIdleImg", "Canvas/otherUi/restartBtn"})
    EXPECT_FALSE(shown(hud)) << hud;

  tap("Canvas/mainMenu/Sensitivity/Plus");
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
  EXPECT_TRUE(shown("LevelHolder/Level1(Clone)") || s.find("LevelHolder")->child_count() == 1u);
  EXPECT_EQ(errors(), "");
}

// Each boss level from a stored boss flag: its monster stands in the weapon's reach wherever its
// sway takes it, facing the player, and every item it throws lands on a player who does nothing
// (none breaks on the hammer resting in his hand), the fourth ending the fight.
TEST_F(ContentLoad, BossLevelsPutTheMonsterInReachAndItsItemsLand) {
  const struct {
    int level;
    MonsterCategory category;
  } cases[] = {{4, MonsterCategory::Monster_B2}, {9, MonsterCategory::Monster_B1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    prefs::set_int("level", c.level);
    prefs::set_int("bossLevel", 1);
    prefs::set_int("justLoaded", -1);
    ASSERT_TRUE(scenes::load("GamePlay"));
    headless::step(3);
    MonsterController* m = engine().scene()->find_first_of<MonsterController>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->monsterCategory, c.category);
    const Vec3 player = ReferenceManager::Instance()->FPS->position(), at = m->transform().position();
    EXPECT_GT(glm::dot(m->transform().forward(), math::normalized(player - at)), 0.95f) << "faces the player";
    for (float x : {at.x, at.x - m->moveDistance})
      EXPECT_LT(math::distance(player, Vec3(x, 2, at.z)), 12.0f) << "out of reach at x " << x;
    Image& health = *UiManager::Instance()->playerFiller;
    const float share = 1.0f / float(GameManager::Instance()->bossLevelPlayerChances);
    headless::step_seconds(4);  // the first item is thrown at once and takes some 3.3 s
    EXPECT_NEAR(health.fill_amount(), 1 - share, 1e-3f);
    headless::step_seconds(21);  // three more, 5 to 7 s apart
    EXPECT_LE(health.fill_amount(), 0.0f);
    EXPECT_TRUE(GameManager::Instance()->gameFail);
    EXPECT_EQ(errors(), "");
  }
}

// What the boss throws breaks on the weapon or the player, every child a piece that lands.
TEST_F(ContentLoad, TheBossItemsBreakIntoPiecesThatLand) {
  ASSERT_TRUE(scenes::load("GamePlay"));
  headless::step(2);
  const std::vector<ObjectRef>& items = ReferenceManager::Instance()->itemsToThrow;
  ASSERT_GE(items.size(), 2u);
  for (const ObjectRef& item : items) {
    ASSERT_TRUE(item);
    SCOPED_TRACE(item->name());
    EXPECT_EQ(CheckThrownObject(*item, true), "");
    EXPECT_EQ(item->layer(), 18) << "the weapon breaks what is on the breakables' layer";
    EXPECT_NE(item->get_component<CheckAndBreak>(), nullptr);
    const ExplodeObject* shatter = item->get_component<ExplodeObject>();
    ASSERT_NE(shatter, nullptr);
    EXPECT_TRUE(shatter->MonsterLev);
    EXPECT_FALSE(shatter->enabled());
    SceneObject& copy = instantiate(*item, Vec3(0, 1.6f, 6), math::kIdentity);
    headless::step(1);
    copy.get_component<ExplodeObject>()->set_enabled(true);
    headless::step_seconds(2.5f);
    ASSERT_GE(copy.transform().child_count(), 4u);
    for (std::size_t i = 0; i < copy.transform().child_count(); ++i) {
      SceneObject& p = copy.child(i);
      EXPECT_NE(p.get_component<MeshRenderer>(), nullptr) << p.name();
      EXPECT_EQ(p.layer(), 3) << p.name();
      const float y = p.transform().position().y;
      EXPECT_GT(y, -0.1f) << p.name() << " fell through the floor";
      EXPECT_LT(y, 0.5f) << p.name() << " did not come down";
    }
    destroy_now(copy);
  }
  EXPECT_EQ(errors(), "");
}

// With the first hammer a boss takes a handful of body shots, the second more than the first,
// and each play-through at least as many; a head shot counts for more, never for the whole bar.
TEST(GeneratedContent, TheBossFightsLastAFewShots) {
  const auto doc = nlohmann::json::parse(read_file(kContent + "/scenes/GamePlay.json"));
  const nlohmann::json* manager = find_path(doc["objects"], "GameManager");
  ASSERT_NE(manager, nullptr);
  const nlohmann::json& gm = (*manager)["components"][0]["fields"];
  const float hammer = gm["DamageUpgrades"][0];
  // Shots until the bar is down to the kill margin.
  auto shots = [](float share) {
    int n = 0;
    for (float fill = 1; fill > 0.02f; fill -= share) ++n;
    return n;
  };
  int previous_b1 = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int b1 = shots(hammer / gm["B1_power"][i].get<float>()), b2 = shots(hammer / gm["B2_power"][i].get<float>());
    EXPECT_GE(b1, 5);
    EXPECT_LE(b2, 10);
    EXPECT_GT(b2, b1);
    EXPECT_GE(b1, previous_b1);
    previous_b1 = b1;
    for (const char* row : {"B1", "B2"}) {
      const float head = gm[std::string(row) + "_HeadShotDamage"][i];
      EXPECT_GT(head, 1.5f) << row;
      EXPECT_GT(shots(hammer / gm[std::string(row) + "_power"][i].get<float>() * head), 1) << row;
    }
  }
  EXPECT_GT(gm["B1_reward"].get<int>(), 0);
  EXPECT_GT(gm["B2_reward"].get<int>(), gm["B1_reward"].get<int>());
}

}  // namespace
}  // namespace tb
