/*
 * Checks how the player's progress moves between the prefs store, its file on disk and the
 * Preferences component. A test seeds the store or the file, opens a scene holding a Preferences
 * object, and compares what its getters return with an independent table of keys and defaults.
 * Where it matters that a value was really saved, prefs::reload() comes first, so the check reads
 * the disk and not memory. The engine and the prefs store are global, so the fixture resets the
 * engine around each test and holds a sandbox for the stored data and the log.
 */
#include "core/preferences.h"

#include <gtest/gtest.h>

#include <fstream>

#include <functional>

#include "../helpers/prefs_sandbox.h"
#include "core/preferences_cli.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene.h"

namespace prefs = tb::prefs;
using tb::engine;

namespace {

// The progress table, written out independently of Preferences::Keys().
struct Expected {
  const char* key;
  // Whole-number defaults are kept as float too, so one table and one vector comparison serve both
  // types.
  float fallback;
  // Chooses the getter that has to find the stored value: get_float when true, get_int otherwise.
  bool is_float;
};
// The row order matters: properties() lists its getters in the same order, and the print test
// addresses cash as row 5 and sensitivity as row 10.
const Expected kTable[] = {
    {"level", 0, false},
    {"bossLevel", 0, false},
    {"justLoaded", 1, false},
    {"giftIndex", 0, false},
    {"opponentLives", 3, false},
    {"cash", 0, false},
    {"weaponDamage", 50, false},
    {"bonus", 5, false},
    {"currentCashRequiredIndexForDamageUpgrade", 1, false},
    {"currentCashRequiredIndexForBonusUpgrade", 1, false},
    {"sensitivity", 200, true},
    {"levelStatus", 0, false},
    {"levelsIteration", 0, false},
};

// Reads the object through its getters in kTable's order, so the result can be compared directly
// with defaults(). A new key needs an entry here and in the table at the same position.
std::vector<float> properties(const Preferences& p) {
  return {float(p.Level()), float(p.BossLevel()), float(p.JustLoaded()), float(p.GiftIndex()),
          float(p.OpponentLives()), float(p.Cash()), float(p.WeaponDamage()), float(p.Bonus()),
          float(p.CurrentCashRequiredIndexForDamageUpgrade()), float(p.CurrentCashRequiredIndexForBonusUpgrade()),
          p.Sensitivity(), float(p.LevelStatus()), float(p.LevelsIteration())};
}

std::vector<float> defaults() {
  std::vector<float> out;
  for (const Expected& e : kTable) out.push_back(e.fallback);
  return out;
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { engine().reset(); }
  void TearDown() override { engine().reset(); }

  // A fresh scene holding one Preferences object, as the boot and play scenes do.
  Preferences& open_scene_with_preferences() {
    // Opening a scene destroys the one before it, so a reference returned by an earlier call must
    // not be used after the next.
    tb::Scene& scene = engine().open_empty_scene("GamePlay");
    return scene.create_object("Preferences").add_component<Preferences>();
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the engine is reset
  // while the sandbox still stands.
  tb::testing::PrefsSandbox box;
};

// Reads stored progress from its own creation step, as the HUD and the game manager do.
struct ProgressReader : tb::Component {
  // Static, so the value can be read without holding the component. Tests set it back to -1 first;
  // if it is still -1 afterwards, on_create never ran.
  static inline int seen_level = -1;
  void on_create() override { seen_level = Preferences::Instance()->Level(); }
};

}  // namespace

TEST_F(PreferencesTest, FreshInstallReadsExactlyTheDefaults) {
  // This object is in no scene, so nothing has loaded it and the getters show the bare member
  // values: justLoaded is 1 and the rest are 0, unlike the loaded defaults such as 3 lives or 50
  // damage.
  Preferences unloaded;
  EXPECT_EQ(properties(unloaded), (std::vector<float>{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  Preferences& p = open_scene_with_preferences();
  EXPECT_EQ(properties(p), defaults());
  EXPECT_TRUE(prefs::keys().empty());  // loading writes nothing
  EXPECT_TRUE(box.lines.empty());
}

TEST_F(PreferencesTest, AValueOfTheOtherTypeIsReadWhereExactElseTheFileIsKeptAside) {
  struct Case {
    const char* name;
    const char* entry;  // the stored entry of one key
    int cash;
    float sensitivity;
    bool kept_aside;
  };
  // 777.0 converts to an int without loss and is used. 7.5 does not, so cash falls back to 0 and
  // the file is preserved. The int 150 becomes 150.0 exactly. The key a case leaves out reads as
  // its default.
  const Case cases[] = {
      {"a whole decimal", R"("cash": {"float": 777.0})", 777, 200, false},
      {"a fraction", R"("cash": {"float": 7.5})", 0, 200, true},
      {"a whole number for a decimal", R"("sensitivity": {"int": 150})", 0, 150, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().reset();
    // A sandbox for this case alone, so the counts of warnings and kept files below start from
    // zero.
    tb::testing::PrefsSandbox sandbox;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before reload() reads it.
    std::ofstream(sandbox.file()) << R"({"format": 1, "values": {)" << c.entry << "}}";
    prefs::reload();
    Preferences& p = open_scene_with_preferences();
    EXPECT_EQ(p.Cash(), c.cash);
    EXPECT_FLOAT_EQ(p.Sensitivity(), c.sensitivity);
    EXPECT_EQ(sandbox.kept_aside().size(), c.kept_aside ? 1u : 0u);
    EXPECT_EQ(sandbox.count(tb::LogLevel::warning), 1) << "said, not silent";
    // Setting a property rewrites the stored file; the fraction must still be found in the copy
    // kept aside after that.
    p.Cash(5);  // the next save
    if (c.kept_aside) {
      std::ifstream aside(sandbox.kept_aside().front());
      const std::string text((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
      EXPECT_NE(text.find("7.5"), std::string::npos) << "what it held is not lost";
    }
  }
}

TEST_F(PreferencesTest, SettingAnyPropertyStoresAndFlushesAllThirteenKeys) {
  using Setter = std::function<void(Preferences&)>;
  // 7 and 7.5 differ from every default in the table, so the changed key can be told from the
  // twelve that must hold their defaults.
  const std::pair<const char*, Setter> setters[] = {
      {"level", [](Preferences& p) { p.Level(7); }},
      {"bossLevel", [](Preferences& p) { p.BossLevel(7); }},
      {"justLoaded", [](Preferences& p) { p.JustLoaded(7); }},
      {"giftIndex", [](Preferences& p) { p.GiftIndex(7); }},
      {"opponentLives", [](Preferences& p) { p.OpponentLives(7); }},
      {"cash", [](Preferences& p) { p.Cash(7); }},
      {"weaponDamage", [](Preferences& p) { p.WeaponDamage(7); }},
      {"bonus", [](Preferences& p) { p.Bonus(7); }},
      {"currentCashRequiredIndexForDamageUpgrade", [](Preferences& p) { p.CurrentCashRequiredIndexForDamageUpgrade(7); }},
      {"currentCashRequiredIndexForBonusUpgrade", [](Preferences& p) { p.CurrentCashRequiredIndexForBonusUpgrade(7); }},
      {"sensitivity", [](Preferences& p) { p.Sensitivity(7.5f); }},
      {"levelStatus", [](Preferences& p) { p.LevelStatus(7); }},
      {"levelsIteration", [](Preferences& p) { p.LevelsIteration(7); }},
  };
  std::vector<std::string> all_keys;
  for (const Expected& e : kTable) all_keys.push_back(e.key);
  // The key lists are compared as vectors, where order counts, and keys() is expected in sorted
  // order, not in table order.
  std::sort(all_keys.begin(), all_keys.end());

  for (const auto& [changed, set] : setters) {
    SCOPED_TRACE(changed);
    // Empties the store on disk as well, so the thirteen keys found later can only come from this
    // round's single setter call.
    prefs::remove_all();
    prefs::flush();
    Preferences& p = open_scene_with_preferences();
    set(p);
    prefs::reload();  // what is on disk, not what is in memory
    EXPECT_EQ(prefs::keys(), all_keys);
    for (const Expected& e : kTable) {
      SCOPED_TRACE(e.key);
      bool is_changed = std::string(e.key) == changed;
      if (e.is_float) {
        EXPECT_EQ(prefs::get_float(e.key, -1), is_changed ? 7.5f : e.fallback);
        EXPECT_EQ(prefs::get_int(e.key, -1), -1);  // stored as a float, not an int
      } else {
        EXPECT_EQ(prefs::get_int(e.key, -1), is_changed ? 7 : int(e.fallback));
      }
    }
  }
}

TEST_F(PreferencesTest, ResetDeletesEveryKeyAndRestoresTheDefaults) {
  // A key that Preferences does not own: Reset() clears the whole store, so this one has to be
  // gone as well when keys() is checked at the end.
  prefs::set_int("notOurs", 4);
  Preferences& p = open_scene_with_preferences();
  p.JustLoaded(-1);
  p.Cash(900);
  p.Sensitivity(15);

  p.Reset();
  EXPECT_EQ(properties(p), defaults());
  // Reading the disk again shows that the deletion was saved and not just made in memory.
  prefs::reload();
  EXPECT_TRUE(prefs::keys().empty());
}

TEST_F(PreferencesTest, ProgressOutlivesSceneReloadsAndLevelKeepsCounting) {
  Preferences* first = &open_scene_with_preferences();
  EXPECT_EQ(Preferences::Instance().get(), first);
  // Every step reads the level and stores it plus one, so 120 rounds from the default 0 give 120,
  // with no cap or wrap on the way.
  for (int i = 0; i < 120; ++i) Preferences::Instance()->Level(Preferences::Instance()->Level() + 1);

  Preferences* second = &open_scene_with_preferences();  // the old object is destroyed here
  ASSERT_EQ(Preferences::Instance().get(), second);
  EXPECT_EQ(Preferences::Instance()->Level(), 120);
}

TEST_F(PreferencesTest, InstanceFindsOnlyAnActiveObject) {
  Preferences& p = open_scene_with_preferences();
  p.set_enabled(false);
  EXPECT_EQ(Preferences::Instance().get(), &p);  // a disabled component on an active object counts

  // The object is switched off before the component is added, so this Preferences has never been
  // active when Instance() is first asked.
  tb::SceneObject& off = engine().open_empty_scene().create_object("Off");
  off.set_active(false);
  off.add_component<Preferences>();
  EXPECT_FALSE(Preferences::Instance());
  off.set_active(true);
  EXPECT_EQ(Preferences::Instance().get(), off.get_component<Preferences>());
}

TEST_F(PreferencesTest, CreationRunsBeforeAReaderPlacedEarlier) {
  // Set once for both rounds: the value lives in the prefs store, which the engine reset inside
  // the loop leaves alone.
  prefs::set_int("level", 7);
  // At scene load, and when a tree is added to a live scene.
  for (bool at_load : {true, false}) {
    SCOPED_TRACE(at_load ? "scene load" : "added tree");
    engine().reset();
    ProgressReader::seen_level = -1;
    if (at_load) {
      // The scene is filled before the engine gets it, with the reader ahead of Preferences, so a
      // plain run in placement order would let the reader look too early.
      auto scene = std::make_unique<tb::Scene>("GamePlay");
      scene->create_object("Hud").add_component<ProgressReader>();
      scene->create_object("Preferences").add_component<Preferences>();
      engine().open_scene(std::move(scene));
    } else {
      auto tree = std::make_unique<tb::SceneObject>("Level");
      // Inactive while it is filled, so no creation step runs until set_active(true) starts both
      // children together.
      tree->set_active(false);
      engine().open_empty_scene();
      tb::SceneObject& root = engine().scene()->adopt(std::move(tree));
      engine().scene()->create_object("Hud", &root).add_component<ProgressReader>();
      engine().scene()->create_object("Preferences", &root).add_component<Preferences>();
      root.set_active(true);
    }
    EXPECT_EQ(ProgressReader::seen_level, 7);
  }
}

TEST_F(PreferencesTest, PrintPrefsListsTheThirteenKeysInTableOrder) {
  std::vector<std::string> printed;
  // The sink captures the local vector by reference, so it has to be removed before the test
  // returns.
  int sink = tb::log_add_sink([&](tb::LogLevel level, std::string_view text) {
    if (level == tb::LogLevel::print) printed.emplace_back(text);
  });
  prefs::set_int("cash", 120);
  prefs::set_float("sensitivity", 12.5f);
  prefs::flush();
  prefs::reload();
  EXPECT_EQ(run_print_prefs(), 0);
  // The second run prints from an empty store, so printed ends up with 26 lines: thirteen with the
  // two stored values, then thirteen defaults.
  prefs::remove_all();
  prefs::flush();
  run_print_prefs();
  tb::log_remove_sink(sink);

  std::vector<std::string> expected_set, expected_fresh;
  for (const Expected& e : kTable) {
    std::string fallback = e.key == std::string("sensitivity") ? "200" : std::to_string(int(e.fallback));
    expected_fresh.push_back(std::string(e.key) + "=" + fallback);
  }
  expected_set = expected_fresh;
  expected_set[5] = "cash=120";
  expected_set[10] = "sensitivity=12.5";
  expected_set.insert(expected_set.end(), expected_fresh.begin(), expected_fresh.end());
  EXPECT_EQ(printed, expected_set);
}

TEST_F(PreferencesTest, SetPrefWritesWithTheKeysType) {
  struct Case {
    const char* arg;
    bool ok;
  };
  // Refused are an unknown key, a key in the wrong case, a missing value, a fraction or trailing
  // letter for an int, a number beyond 32 bits, and a float that is infinite or not a number. The
  // later sensitivity=190 replaces 205.5.
  const Case cases[] = {
      {"level=12", true},           {"sensitivity=205.5", true}, {"justLoaded=-1", true},
      {"sensitivity=190", true},    {"Level=3", false},          {"nope=1", false},
      {"level", false},             {"level=", false},           {"level=1.5", false},
      {"level=99999999999", false}, {"level=3x", false},         {"sensitivity=inf", false},
      {"sensitivity=abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    // Cleared for each case, so the count below sees only this argument's errors: one if refused,
    // none if accepted.
    box.lines.clear();
    EXPECT_EQ(apply_set_pref(c.arg), c.ok);
    EXPECT_EQ(box.count(tb::LogLevel::error), c.ok ? 0 : 1);
  }
  // No flush comes before this, so the values survive only if apply_set_pref saved them itself.
  // The refused arguments must have left no key behind.
  prefs::reload();
  EXPECT_EQ(prefs::keys(), (std::vector<std::string>{"justLoaded", "level", "sensitivity"}));
  Preferences& p = open_scene_with_preferences();
  EXPECT_EQ(p.Level(), 12);
  EXPECT_EQ(p.JustLoaded(), -1);
  EXPECT_EQ(p.Sensitivity(), 190.0f);
  EXPECT_EQ(prefs::get_int("sensitivity", -1), -1);  // stored as a float
}
