// Level choice, the home and play states, the Play button, the tutorial, reloads and the boot bar.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "flow/environment.h"
#include "flow/splash_screen.h"
#include "platform/input/input.h"
#include "../helpers/play_scene.h"
#include "state_out.h"

namespace tb::testing {
namespace {

// These tests run the play scene headless: they seed the stored progress, open the scene, press
// buttons or call the manager, and step frames until the effect is due. Progress that should
// decide the level is stored before open(), because the level is chosen there; values stored later
// affect the next choice or the home label. The first group builds its scene in memory, while the
// second writes scenes to disk so that loading by name and reloading work. Time scale, audibility
// and the store outlive a scene, so several tests check what a following scene makes of them.
class GameFlowTest : public GameTest {};

// With three levels the index is Level modulo 3, plus 1, while the label keeps counting: Level 7
// reads "LEVEL 8" and loads Level2. A negative value wraps upwards, so -2 counts as 1 and gives
// index 2.
TEST_F(GameFlowTest, LevelChoiceFromStoredProgress) {
  struct Case {
    int level, boss;
    bool testing;
    int testLevelNo;
    std::string label, level_object;
    // The boss index is compared only in rows with a boss. The stored level matters for test mode,
    // which writes testLevelNo - 1 back: 5 becomes 2 for test level 3.
    int index, boss_index, stored_level_after;
    bool error;
  };
  const Case cases[] = {
      {0, 0, false, 0, "LEVEL 1", "Level1", 1, 0, 0, false},
      {2, 0, false, 0, "LEVEL 3", "Level3", 3, 0, 2, false},
      {3, 0, false, 0, "LEVEL 4", "Level1", 1, 0, 3, false},    // wraps past totalLevels
      {7, 0, false, 0, "LEVEL 8", "Level2", 2, 0, 7, false},
      {-2, 0, false, 0, "LEVEL -1", "Level2", 2, 0, -2, false},  // a bad stored value still picks a level
      {4, 1, false, 0, "BOSS ", "MonsterB2", 2, 2, 4, false},    // even Level: B2
      {9, 1, false, 0, "BOSS ", "", 1, 1, 9, true},              // odd Level: B1, not authored here
      {5, 0, true, 3, "LEVEL 3", "Level3", 3, 0, 2, false},      // test mode at totalLevels
      {5, 0, true, 0, "LEVEL 6", "Level3", 3, 0, 5, true},       // testLevelNo below 1 refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Level " + std::to_string(c.level) + " boss " + std::to_string(c.boss) + " test " +
                 std::to_string(c.testLevelNo));
    // The fixture resets once per test, not per row, so each row has to drop the scene of the one
    // before.
    engine().reset();
    // Only growth counts, so errors logged by earlier rows do not affect this one.
    const int errors = log_error_count();
    store([&](Preferences& p) { p.Level(c.level); p.BossLevel(c.boss); p.JustLoaded(-1); });
    PlayScene s;
    // Both test fields must be set before open(), which reads them when it picks the level.
    s.gm->testing = c.testing;
    s.gm->testLevelNo = c.testLevelNo;
    s.open();
    EXPECT_EQ(s.ui->levelText->text, c.label);
    EXPECT_EQ(s.gm->currentLevelIndex, c.index);
    if (c.boss) {
      EXPECT_EQ(s.gm->bossIndex, c.boss_index);
    }
    EXPECT_EQ(stored().Level(), c.stored_level_after);
    EXPECT_EQ(log_error_count() > errors, c.error);
    if (c.level_object.empty()) {
      // A missing level leaves the player at home with the menu, not in a broken play state.
      EXPECT_FALSE(s.gm->currentLevel);
      EXPECT_TRUE(s.ui->homeScreen->active_self());
      EXPECT_TRUE(s.ui->mainMenu->active_self());
      bool mentions = false;
      // The error must name the resource that was looked for, so that whoever authors levels can
      // tell which one is absent.
      for (const auto& l : sandbox.lines) mentions |= l.text.find("FinalizedLevels/MonsterB1") != std::string::npos;
      EXPECT_TRUE(mentions);
    } else {
      ASSERT_TRUE(s.gm->currentLevel);
      EXPECT_EQ(s.gm->currentLevel->name(), c.level_object);
      EXPECT_EQ(s.gm->currentLevel->parent(), &s.refs->levelHolder->object());
    }
  }
}

TEST_F(GameFlowTest, WithoutALevelPlayAndRetryStayOnTheHomeScreen) {
  // After a level, with the next one missing (the odd boss is not authored here).
  store([](Preferences& p) { p.Level(9); p.BossLevel(1); p.JustLoaded(-1); });
  PlayScene s;
  s.open();
  ASSERT_FALSE(s.gm->currentLevel);
  // Kept for its identity: a reload would build another manager, so the same pointer afterwards
  // means that none took place.
  GameManager* gm = GameManager::Instance().get();
  auto errors = [&] {
    int n = 0;
    for (const auto& l : sandbox.lines) n += l.level == LogLevel::error;
    return n;
  };
  const int at_load = errors();
  EXPECT_GT(at_load, 0);
  // Pressing repeatedly shows that the button stays clickable when there is nothing to start; a
  // successful Play switches it off.
  for (int press = 0; press < 3; ++press) {
    ASSERT_TRUE(ui::click(*ui::find_button("tapToPlay")));
    headless::step(3);
  }
  s.gm->LevelRetry(0);
  // A few frames leave room for a reload to happen, had the retry asked for one.
  headless::step(3);
  EXPECT_EQ(GameManager::Instance().get(), gm) << "no reload";
  EXPECT_TRUE(s.ui->homeScreen->active_self());
  EXPECT_TRUE(s.ui->mainMenu->active_self());
  EXPECT_EQ(errors(), at_load) << "the missing level is reported once, at the load";
}

// The level is loaded at open() but kept inactive behind the home screen, so Play only has to
// switch objects on and off. Counting the opponents waits for that moment too.
TEST_F(GameFlowTest, HomeStateHidesTheLevelAndPlayStartsItWithoutReload) {
  PlayScene s;
  Scene& scene = s.open();
  SceneObject& level = *s.gm->currentLevel;
  EXPECT_FALSE(level.active_self());
  EXPECT_TRUE(s.ui->homeScreen->active_self());
  EXPECT_TRUE(s.ui->mainMenu->active_self());
  EXPECT_TRUE(s.refs->homeScreenCutScene->active_self());
  EXPECT_TRUE(s.refs->playerTargetPoint->object().active_self());
  EXPECT_FALSE(s.ui->HealthBarFrame().active_self());
  // The level's theme is already in place behind the home screen.
  EXPECT_EQ(render_settings().fog_density, 0.01f);
  EXPECT_EQ(s.gm->totalOpponents, 0);  // counted only once the level is shown

  // Stored after the level was chosen, so Play still shows Level1 and the index below stays 1. At
  // Level 0 the tutorial would come up and stop time.
  stored().Level(1);  // past the tutorial
  ASSERT_TRUE(ui::click(*s.ui->tapToPlay->get_component<Button>()));
  headless::step(1);
  EXPECT_EQ(engine().scene(), &scene);  // no reload
  EXPECT_EQ(stored().JustLoaded(), -1);
  EXPECT_TRUE(level.active_self());
  EXPECT_FALSE(s.ui->homeScreen->active_self());
  EXPECT_FALSE(s.ui->mainMenu->active_self());
  EXPECT_FALSE(s.refs->homeScreenCutScene->active_self());
  EXPECT_TRUE(s.ui->HealthBarFrame().active_self());
  EXPECT_TRUE(s.ui->restartBtn->active_self());
  // Switched off by the press, so a second tap cannot start the level again.
  EXPECT_FALSE(s.ui->tapToPlay->get_component<Button>()->interactable);
  EXPECT_EQ(plays("clickSound"), 1);
  EXPECT_EQ(time::scale(), 1.0f);
  // Two live opponents; the one asleep in an inactive object is not counted.
  EXPECT_EQ(s.gm->totalOpponents, 2);
  EXPECT_EQ(s.ui->opponentsCountText->text, "2/2");
  EXPECT_TRUE(s.sounds->walkSound->object().active_self());
  // The level's path now carries the rig.
  EXPECT_EQ(s.refs->FPS->object().get_component<PathFollower>()->path.get(),
            level.find_child("Path")->get_component<SplinePath>());

  const nlohmann::json state = app::game_state();
  EXPECT_EQ(state["totalOpponents"], 2);
  EXPECT_EQ(state["currentLevelIndex"], 1);
  EXPECT_EQ(state["levelText"], "LEVEL 1");
  EXPECT_EQ(state["gameFail"], false);

  // Home after a win shows what Play starts next, not the level just played.
  stored().Level(4);
  // A pending boss wins over the level number: Level 4 alone would read "LEVEL 5".
  stored().BossLevel(1);
  s.gm->ActiveMainMenu();
  EXPECT_EQ(s.ui->levelText->text, "BOSS ");
  EXPECT_FALSE(level.active_self());
  EXPECT_TRUE(s.ui->homeScreen->active_self());
  EXPECT_TRUE(s.refs->homeScreenCutScene->active_self());
  EXPECT_FALSE(s.ui->OpponentsPanel().active_self());
  EXPECT_FALSE(s.ui->HealthBarFrame().active_self());
}

TEST_F(GameFlowTest, GameStateIsNullWithoutAGameManager) {
  EXPECT_TRUE(app::game_state().is_null());
  // Having no manager is checked twice, before this test opens a scene and with an open scene that
  // holds none.
  engine().open_empty_scene("Empty");
  EXPECT_TRUE(app::game_state().is_null());
}

TEST_F(GameFlowTest, TutorialFreezesTimeUntilTheFirstTapOnlyWhileItShows) {
  PlayScene s;
  s.open();
  // A tap while the Play button is visible changes nothing.
  Show(s.ui->tutorial);
  // Press and release go into separate frames, so the game sees each as its own event.
  input::push_pointer(0, input::PointerAction::down, {500, 500});
  headless::step(1);
  input::push_pointer(0, input::PointerAction::up, {500, 500});
  headless::step(1);
  TutorialReferences& hints = *s.ui->tutorial->get_component<TutorialReferences>();
  EXPECT_TRUE(hints.handsAndGesture->active_self());
  // Hidden again so that the call below has to show the tutorial itself.
  Hide(s.ui->tutorial);

  s.gm->LoadFromTopToPlayBtn(s.ui->tapToPlay->get_component<Button>());
  EXPECT_TRUE(s.ui->tutorial->active_self());
  EXPECT_EQ(time::scale(), 0.0f);
  EXPECT_TRUE(s.gm->currentLevel->active_self());  // shown at once, standing still
  const double frozen = time::now();
  // Frames still run at scale 0 but add nothing to game time, so ten of them must leave the clock
  // exactly where it was.
  headless::step(10);
  EXPECT_EQ(time::now(), frozen);

  input::push_pointer(0, input::PointerAction::down, {500, 500});
  // Time restarts on the press itself, before any release, and the hints change over to the one
  // about letting go.
  headless::step(1);
  EXPECT_EQ(time::scale(), 1.0f);
  EXPECT_FALSE(hints.handsAndGesture->active_self());
  EXPECT_FALSE(hints.holdAndDrag->active_self());
  EXPECT_TRUE(hints.release->active_self());
  headless::step(2);
  EXPECT_GT(time::now(), frozen);
}

TEST_F(GameFlowTest, HiddenTutorialNeverFreezesTime) {
  PlayScene s;
  s.open();
  s.ui->tutorial->transform();
  // The overlay's parent is hidden: the hint cannot be seen, so time must keep running.
  SceneObject& hidden = s.obj("hiddenLayer", nullptr, false);
  // The tutorial's own active flag can be on while its parent hides it, so the freeze has to
  // depend on what is really visible. Otherwise time would stand still with no hint on screen to
  // tap.
  s.ui->tutorial->transform().set_parent(&hidden.transform(), false);
  // Also shows that the call accepts having no button.
  s.gm->LoadFromTopToPlayBtn(nullptr);
  EXPECT_EQ(time::scale(), 1.0f);
}

TEST_F(GameFlowTest, FreshPlaySceneRunsWhateverTimeScaleAndListenerWereLeft) {
  {
    PlayScene s;
    s.open();
    // Leaves time stopped and sound off. Neither belongs to the scene, so both would carry over
    // into the next one unless its start restores them.
    s.gm->OpenMainMenu();
    EXPECT_EQ(time::scale(), 0.0f);
    EXPECT_FALSE(audio::audible());
    EXPECT_TRUE(s.ui->mainMenu->active_self());
  }
  PlayScene next;  // what a reload builds
  next.open();
  EXPECT_EQ(time::scale(), 1.0f);
  EXPECT_TRUE(audio::audible());
  // A delayed call runs again.
  next.gm->SceneReload(0.5f);
  // Only the pending call is checked; the reload is not waited for, as this scene exists in memory
  // and not as a file.
  EXPECT_TRUE(is_invoking(*next.gm, "ReloadTheScene"));
}

TEST_F(GameFlowTest, SensitivityStepsAreStoredAndShown) {
  PlayScene s;
  s.open();
  EXPECT_EQ(s.gm->senText->text, "200");
  // Six steps of 5 take 200 down to 170, and the single step up below gives 175.
  for (int i = 0; i < 6; ++i) s.gm->DecreaseSensitivity();
  EXPECT_EQ(stored().Sensitivity(), 170.0f);
  EXPECT_EQ(s.aim->sensitivity, 170.0f);  // the live aim too, not only the store
  EXPECT_EQ(s.gm->senText->text, "170");
  s.gm->IncreaseSensitivity();
  EXPECT_EQ(s.gm->senText->text, "175");
  // The store stays while the scene goes, so the second scene can only know 175 from there.
  engine().close_scene();
  PlayScene again;
  again.open();
  EXPECT_EQ(again.gm->senText->text, "175");
}

// A copy shows for its time and then waits, hidden, to show again as a fresh copy would.
TEST_F(GameFlowTest, PlayParticlesShowsACopyForItsTimeAndReusesItAfter) {
  PlayScene s;
  s.open();
  SceneObject& tmpl = *s.refs->confletti;
  ObjectRef copy(s.gm->PlayParticles(tmpl, Vec3(1, 2, 3), 3));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->active_in_hierarchy());
  EXPECT_FALSE(tmpl.active_self());
  EXPECT_NEAR(copy->transform().position().y, 2.0f, 1e-5f);
  // The particles' velocities serve as a fingerprint of a burst, to compare a reused copy with its
  // first showing.
  auto velocities = [](SceneObject& o) {
    std::vector<Vec3> v;
    for (const Particle& p : o.get_component<ParticleEffect>()->particles()) v.push_back(p.velocity);
    return v;
  };
  const std::vector<Vec3> first = velocities(*copy);
  ASSERT_FALSE(first.empty());
  headless::step_seconds(2.9f);
  EXPECT_TRUE(copy->active_self());
  // Asked for while the first copy still has 0.1 s to run, so a second object is needed.
  ObjectRef other(s.gm->PlayParticles(tmpl, Vec3(0), 0.1f));
  EXPECT_NE(other.get(), copy.get());  // one still showing is not taken
  // Brings the first copy to 3.1 s of its 3 and the second to 0.2 s of its 0.1, so both are due to
  // be hidden.
  headless::step_seconds(0.2f);
  // The copy must still exist: it is hidden when its time is up, not destroyed.
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->active_self());
  EXPECT_FALSE(other->active_self());

  ObjectRef again(s.gm->PlayParticles(tmpl, Vec3(4, 5, 6), 3));
  // Both copies are free by now and the first one made is taken.
  EXPECT_EQ(again.get(), copy.get());
  EXPECT_NEAR(again->transform().position().x, 4.0f, 1e-5f);
  // Equal velocities mean that the effect starts over with the same burst, not with particles left
  // from the last showing.
  EXPECT_EQ(velocities(*again), first);
  EXPECT_TRUE(s.refs->confletti);
  EXPECT_FALSE(tmpl.active_self());
}

TEST_F(GameFlowTest, FailShowsTheFailScreenAfterItsDelay) {
  PlayScene s;
  s.open();
  s.gm->LevelFail(1);
  EXPECT_EQ(plays("gameOver2"), 1);
  EXPECT_FALSE(s.ui->LevelFailScreen->active_self());
  // Slightly more than the delay of 1 s, so that the frame in which it runs out is included. One
  // sound plays at the failure and the other comes with the screen.
  headless::step_seconds(1.05f);
  EXPECT_TRUE(s.ui->LevelFailScreen->active_self());
  EXPECT_FALSE(s.ui->otherUi->active_self());
  EXPECT_EQ(plays("gameOver"), 1);
}

TEST_F(GameFlowTest, ValidatorRefusesBadTables) {
  struct Case {
    const char* fields;
    bool ok;
  };
  // The first row is the valid one and each of the others breaks one thing: no levels, three
  // damage values against two prices, and an empty damage table.
  const Case cases[] = {
      {R"("totalLevels": 2, "DamageUpgrades": [50, 60], "BonusUpgrades": [5], "CashRequiredForUpgrades": [0, 10])", true},
      {R"("totalLevels": 0, "DamageUpgrades": [50, 60], "BonusUpgrades": [5], "CashRequiredForUpgrades": [0, 10])", false},
      {R"("totalLevels": 2, "DamageUpgrades": [50, 60, 70], "BonusUpgrades": [5], "CashRequiredForUpgrades": [0, 10])", false},
      {R"("totalLevels": 2, "DamageUpgrades": [], "BonusUpgrades": [5], "CashRequiredForUpgrades": [0, 10])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The child text gives senText something real to point at, so that the tables are the only
    // possible cause of a problem.
    const std::string text = std::string(R"({"name": "M", "children": [{"name": "L", "components": [{"type": "Text"}]}],
        "components": [{"type": "GameManager", "fields": {"senText": "M/L", )") + c.fields + "}}]}";
    std::vector<content::Problem> problems;
    auto root = content::load_template_text(text, "t.json", problems);
    // A bad table refuses the whole template: no object is returned, and the reason is in the
    // problem list.
    EXPECT_EQ(root != nullptr, c.ok);
    EXPECT_EQ(problems.empty(), c.ok);
  }
}

// The play scene as a file, so reloads and the boot screen's background load find it.
class GameSceneFileTest : public GameTest {
 protected:
  // The base set-up has to run first, as the folder used here lies inside its sandbox. The
  // fixtures are copied there so that the scenes written below never touch the originals.
  void SetUp() override {
    GameTest::SetUp();
    dir = sandbox.dir / "content";
    std::filesystem::copy(game_fixtures(), dir, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(dir / "scenes");
    {
      // Written without being opened, so the file holds the scene as built, before the game has
      // changed anything. The block drops the scene before a test loads one.
      PlayScene s;
      std::ofstream(dir / "scenes/GamePlay.json") << content::write_scene(*s.scene).dump(1);
    }
    nlohmann::json boot = {{"objects", nlohmann::json::array()}};
    boot["objects"].push_back({{"name", "Preferences"}, {"components", {{{"type", "Preferences"}}}}});
    boot["objects"].push_back({{"name", "Bar"}, {"components", {{{"type", "Image"}}}}});
    boot["objects"].push_back({{"name", "Percent"}, {"components", {{{"type", "Text"}}}}});
    // The splash finds its bar and its text by object name, so these must match the objects added
    // above.
    boot["objects"].push_back(
        {{"name", "Splash"},
         {"components", {{{"type", "SplashScreen"}, {"fields", {{"slidderFillerImg", "Bar"}, {"progressText", "Percent"}}}}}}});
    std::ofstream(dir / "scenes/Boot.json") << boot.dump(1);
    std::ofstream(dir / "scenes/index.json") << R"({"scenes": ["Boot", "GamePlay"]})";
    // Comes last, when every file is written and its temporary stream closed.
    content::set_root(dir.string());
  }
  std::filesystem::path dir;
};

TEST_F(GameSceneFileTest, PlayAfterALevelReloadsIntoThePlayState) {
  ASSERT_TRUE(scenes::load("GamePlay"));
  headless::step(1);
  GameManager* gm = GameManager::Instance().get();
  ASSERT_TRUE(gm);
  ASSERT_TRUE(gm->currentLevel);
  EXPECT_FALSE(gm->currentLevel->active_self());  // home

  // Changes nothing for the level already loaded, but decides the one after the reload: 1 modulo
  // 3, plus 1, gives the index 2 expected at the end.
  stored().Level(1);
  ASSERT_TRUE(ui::click(*ui::find_button("tapToPlay")));
  headless::step(1);
  EXPECT_EQ(GameManager::Instance().get(), gm);  // Play on the fresh home screen: no reload
  gm->ActiveMainMenu();
  EXPECT_TRUE(UiManager::Instance()->homeScreen->active_self());
  // Play switched the button off and going home does not switch it on, so the test does what a win
  // would do.
  ui::find_button("tapToPlay")->interactable = true;  // as a won level leaves it

  // This time a level has already been played in the scene, so Play has to build a new one; the
  // different manager shows that it did.
  ASSERT_TRUE(ui::click(*ui::find_button("tapToPlay")));
  headless::step(3);
  GameManager* fresh = GameManager::Instance().get();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, gm);
  ASSERT_TRUE(fresh->currentLevel);
  EXPECT_TRUE(fresh->currentLevel->active_self());
  EXPECT_FALSE(UiManager::Instance()->mainMenu->active_self());
  EXPECT_EQ(fresh->currentLevelIndex, 2);
  // The reloaded scene shows the in-play HUD itself.
  UiManager& ui = *UiManager::Instance();
  EXPECT_TRUE(ui.playerFiller->object().active_in_hierarchy());
  EXPECT_TRUE(ui.aimIdleImg->active_in_hierarchy());
  EXPECT_TRUE(ui.restartBtn->active_in_hierarchy());
  EXPECT_FALSE(ui.homeScreen->active_self());
}

TEST_F(GameSceneFileTest, BootBarRunsToFullThenLetsThePlaySceneIn) {
  store([](Preferences& p) { p.JustLoaded(-1); });
  ASSERT_TRUE(scenes::load("Boot"));
  headless::step(1);
  // Booting replaces the -1 left in the store, and the play scene that follows opens at home
  // instead of in a level.
  EXPECT_EQ(stored().JustLoaded(), 1);
  Text* percent = engine().scene()->find("Percent")->get_component<Text>();
  int last = -1;
  std::string final_text;
  // At most six seconds of frames at 60 a second, so a stuck load fails the test instead of
  // hanging it. The scene's name is checked before each reading because the text goes away with
  // the boot scene.
  for (int frame = 0; frame < 60 * 6 && engine().scene()->name() == "Boot"; ++frame) {
    const std::string t = percent->text;
    if (!t.empty()) {
      // Stops at the percent sign, so "45%" gives 45. Starting from -1 lets a first reading of 0
      // pass, and after that the bar may pause but not go back.
      const int p = std::stoi(t);
      EXPECT_GE(p, last);
      last = p;
      final_text = t;
    }
    headless::step(1);
  }
  EXPECT_EQ(final_text, "100%");
  ASSERT_EQ(engine().scene()->name(), "GamePlay");
  headless::step(1);
  ASSERT_TRUE(GameManager::Instance());
  ASSERT_TRUE(GameManager::Instance()->currentLevel);
  EXPECT_FALSE(GameManager::Instance()->currentLevel->active_self());  // home state first
}

}  // namespace
}  // namespace tb::testing
