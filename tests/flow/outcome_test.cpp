// The flow driving the player rig, level outcome and rewards, and gifts.
#include <gtest/gtest.h>

#include <limits>

#include "flow/environment.h"
#include "../helpers/play_scene.h"

namespace tb::testing {
namespace {

// Plays level endings, rewards, gifts and boss loads on a real play scene, and compares the stored
// progress with the screens shown. Progress is written with store() before the scene is built,
// since what opens depends on it: a JustLoaded of -1 starts in the running level, while a fresh
// store starts at home. Calls on the game manager and button clicks then cause the outcome, and
// stepping the headless clock brings the delayed screens and counters. The fixture owns the scene
// made by playing(), so the returned reference lasts until the next call or the end of the test.
class GameOutcomeTest : public GameTest {
 protected:
  // A scene in the play state (the level already running), with `won` cash from kills.
  PlayScene& playing(int won = 0) {
    // When a loop calls this again, the new scene is constructed before the old one is destroyed,
    // so such loops reset the engine first.
    scene_ = std::make_unique<PlayScene>();
    scene_->open();
    // Set after opening and not yet in the store; LevelComplete is what adds it, as in 1000 + 120
    // = 1120.
    scene_->weapon->cash = won;
    return *scene_;
  }
  std::unique_ptr<PlayScene> scene_;
};

TEST_F(GameOutcomeTest, HomeStateLocksTheWeaponAndPlayStartsTheRig) {
  PlayScene s;
  s.weapon->bossLevel = true;  // as a boss level of the previous scene would have left it
  s.open();
  EXPECT_TRUE(s.weapon->movementLocked);
  EXPECT_FALSE(s.weapon->enabled());
  EXPECT_FALSE(s.walker->move);
  // Paused by hand so that the later is_paused() check shows the play button resuming it.
  s.follower->pause();

  ASSERT_TRUE(ui::click(*ui::find_button("tapToPlay")));
  headless::step(2);
  EXPECT_TRUE(s.weapon->enabled());
  EXPECT_FALSE(s.follower->is_paused());
  // The level's start: the walk begins and the boss flag is cleared.
  EXPECT_TRUE(s.walker->move);
  EXPECT_FALSE(s.weapon->bossLevel);

  s.gm->PauseSpline();
  EXPECT_FALSE(s.walker->move);
}

TEST_F(GameOutcomeTest, PlayStateEnablesTheWeaponAndABossLoadStopsTheWalk) {
  store([](Preferences& p) { p.JustLoaded(-1); });
  {
    PlayScene s;
    s.open();
    EXPECT_TRUE(s.weapon->enabled());
    EXPECT_EQ(s.weapon->HammerPower, 50.0f);
  }
  // The first scene has to be gone before the store changes, so the second one starts from the
  // boss settings alone.
  engine().close_scene();
  store([](Preferences& p) { p.JustLoaded(1); p.BossLevel(1); p.Level(4); });
  PlayScene s;
  // Set beforehand, so the final false can only come from opening the boss level.
  s.walker->move = true;
  s.open();
  EXPECT_EQ(s.gm->currentLevel->name(), "MonsterB2");
  EXPECT_FALSE(s.walker->move);
}

TEST_F(GameOutcomeTest, CompletionAdvancesTheCycleAndCollectLeadsOn) {
  struct Case {
    int level, boss, gift;
    int level_after, boss_after, gift_after;
    // A pointer to member lets each row name its screen before any UiManager exists; it is applied
    // to the live one below.
    ObjectRef UiManager::*next;  // what the collect press opens two seconds later
  };
  // Levels count from zero. Winning level 4 leaves the level at 4 and raises the boss flag;
  // winning that boss clears the flag and moves on to 5.
  const Case cases[] = {
      {3, 0, 0, 4, 0, 0, &UiManager::gifts},         // LEVEL 4 won
      {4, 0, 0, 4, 1, 0, &UiManager::gifts},         // LEVEL 5 won: the boss comes next
      {4, 1, 0, 5, 0, 1, &UiManager::giftScreen},    // that boss won: the gift unlocks
      {14, 1, 2, 15, 0, 0, &UiManager::homeScreen},  // the cycle's last boss: straight home, gifts restart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Level " + std::to_string(c.level) + " boss " + std::to_string(c.boss));
    engine().reset();
    store([&](Preferences& p) {
      p.Level(c.level); p.BossLevel(c.boss); p.GiftIndex(c.gift); p.JustLoaded(-1); p.Cash(1000);
    });
    PlayScene& s = playing(120);
    // Boss rows carry no kill cash, so the store stays at 1000 until the collect press adds the
    // bonus of 5.
    if (c.boss) s.weapon->cash = 0;
    const int won = s.weapon->cash;
    s.gm->LevelComplete(2.2f);
    EXPECT_TRUE(s.gm->levelCompleted);
    EXPECT_TRUE(s.weapon->movementLocked);
    EXPECT_FALSE(s.aim->enabled());
    // The store is already up to date here, before the 2.2 second delay of the completion screen
    // has begun to run.
    EXPECT_EQ(stored().Level(), c.level_after);
    EXPECT_EQ(stored().BossLevel(), c.boss_after);
    EXPECT_EQ(stored().Cash(), 1000 + won);
    headless::step_seconds(2.3f);
    ASSERT_TRUE(s.ui->LevelCompleteScreen->active_self());
    EXPECT_EQ(plays("levelCompleteEffect"), 1);

    ASSERT_TRUE(ui::click(*s.collectBtn));
    headless::step_seconds(2.1f);
    EXPECT_TRUE(((*s.ui).*c.next)->active_self());
    EXPECT_EQ(stored().GiftIndex(), c.gift_after);
    EXPECT_EQ(stored().Cash(), 1000 + won + 5);
  }
}

TEST_F(GameOutcomeTest, RewardCountsUpAndCollectStoresOnlyTheFinalSumOnce) {
  store([](Preferences& p) { p.Level(2); p.JustLoaded(-1); p.Cash(1000); });
  PlayScene& s = playing(120);
  EXPECT_EQ(s.ui->cashText->text, "1000");
  s.gm->LevelComplete(3);
  EXPECT_EQ(stored().Cash(), 1120);
  // The first step just passes the 3 second delay; the next one lands inside the count, where the
  // label must lie strictly between 0 and 120.
  headless::step_seconds(3.05f);
  headless::step_seconds(0.25f);
  const int mid = std::stoi(s.ui->rewardText->text);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 120);
  headless::step_seconds(1.4f);
  EXPECT_EQ(s.ui->rewardText->text, "120");
  EXPECT_EQ(s.ui->bonusText->text, "5");
  EXPECT_EQ(s.ui->totalText->text, "125");

  ASSERT_TRUE(ui::click(*s.collectBtn));
  EXPECT_FALSE(ui::click(*s.collectBtn));  // the first press disables the button
  // While it counts only the label moves; the store changes once, to the exact sum.
  std::vector<int> shown;
  // Stops at the frame where the store changes, so the last label seen belongs to that frame. The
  // cap of 120 frames ends the loop if the store never changes.
  for (int frame = 0; frame < 120; ++frame) {
    headless::step(1);
    shown.push_back(std::stoi(s.ui->cashText->text));
    if (stored().Cash() != 1120) break;
  }
  EXPECT_EQ(stored().Cash(), 1125);
  EXPECT_EQ(shown.back(), 1125);
  // The label still starts from the cash before the level, though the store already holds 1120, so
  // it climbs over winnings and bonus together: 1000 to 1125.
  EXPECT_EQ(shown.front(), 1000);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  // Another second would reveal a bonus added twice.
  headless::step_seconds(1);
  EXPECT_EQ(stored().Cash(), 1125);
}

TEST_F(GameOutcomeTest, ExtremeStoredValuesSaturateInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* name;
    int cash, bonus, level, lives;
    int cash_after, level_after, chances;
  };
  // Sums clamp at the top: kMax + 120 stays kMax, and so does adding 5 later. The kMin bonus needs
  // no clamp, because 1000 + 120 + kMin fits in an int.
  const Case cases[] = {
      {"cash at the top", kMax, 5, 2, 3, kMax, 3, 4},
      {"bonus at the top", 1000, kMax, 2, 3, kMax, 3, 4},
      {"bonus at the bottom", 1000, kMin, 2, 3, kMin + 1120, 3, 4},
      {"level at the top", 1000, 5, kMax, 3, 1125, kMax, 4},
      {"lives at the top", 1000, 5, 2, kMax, 1125, 3, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().reset();
    store([&](Preferences& p) {
      p.Cash(c.cash);
      p.Bonus(c.bonus);
      p.Level(c.level);
      p.OpponentLives(c.lives);
      p.JustLoaded(-1);
    });
    PlayScene& s = playing(120);
    // The chances are one more than the stored lives, 3 giving 4, and are settled on opening,
    // before any outcome.
    EXPECT_EQ(s.gm->opponentChances, c.chances);
    s.gm->LevelComplete(0);
    headless::step_seconds(3);
    ASSERT_TRUE(ui::click(*s.collectBtn));
    // The bonus reaches the store only when the count ends, so the check must wait for it.
    headless::step_seconds(2.5f);
    EXPECT_EQ(stored().Cash(), c.cash_after);
    EXPECT_EQ(stored().Level(), c.level_after);
  }
}

TEST_F(GameOutcomeTest, MainMenuButtonAddsNoBonus) {
  store([](Preferences& p) { p.Level(2); p.JustLoaded(-1); p.Cash(1000); });
  PlayScene& s = playing(120);
  s.gm->LevelComplete(0);
  headless::step(2);
  // Takes the same button as a collect press, yet only the 120 booked by LevelComplete may be
  // added.
  s.gm->MainMEnu(s.collectBtn);
  headless::step_seconds(2.1f);
  EXPECT_TRUE(s.ui->homeScreen->active_self());
  EXPECT_EQ(stored().Cash(), 1120);
}

// A level ends once: the second outcome, or a repeat of the first, books and shows nothing.
TEST_F(GameOutcomeTest, OutcomeGuards) {
  for (bool failFirst : {false, true}) {
    SCOPED_TRACE(failFirst ? "fail, then complete" : "complete, then fail");
    engine().reset();
    audio::clear_recorded();
    store([](Preferences& p) { p.Level(2); p.JustLoaded(-1); p.Cash(1000); });
    PlayScene& s = playing(120);
    if (failFirst) {
      s.gm->gameFail = true;  // callers raise their flag first
      // The flag is already true on this first call, so the guard cannot treat a raised flag as
      // proof that the outcome was booked.
      s.gm->LevelFail(1);
      s.gm->levelCompleted = true;  // a returning hammer's clearing kill, then the finish
      s.gm->LevelComplete(3);
    } else {
      s.gm->levelCompleted = true;
      s.gm->LevelComplete(3);
      s.gm->LevelComplete(3);
      s.gm->gameFail = true;  // the hammer strikes a civilian on its way back
      s.gm->LevelFail(1);
    }
    // Outlasts both delays, 1 and 3 seconds, so a wrongly scheduled second screen would be visible
    // by now.
    headless::step_seconds(4);
    EXPECT_EQ(stored().Level(), failFirst ? 2 : 3);
    EXPECT_EQ(stored().Cash(), failFirst ? 1000 : 1120);
    EXPECT_EQ(s.ui->LevelFailScreen->active_self(), failFirst);
    EXPECT_EQ(s.ui->LevelCompleteScreen->active_self(), !failFirst);
    EXPECT_EQ(plays("gameOver2"), failFirst ? 1 : 0);
    EXPECT_EQ(plays("levelCompleteEffect"), failFirst ? 0 : 1);
    EXPECT_FALSE(s.aim->enabled());
  }
}

TEST_F(GameOutcomeTest, GiftCardUncoversAFifthPerWonLevel) {
  struct Case {
    int level, boss, gift;
    const char* label;  // empty: the card is left alone
    float from, to;
  };
  // The label follows the level's place in its group of five, plus one for a beaten boss: 7 is 2
  // past 5, giving 40%, and 4 with the boss gives 100%. The fill is the part still covered, so 40%
  // runs from 0.8 to 0.6.
  const Case cases[] = {
      {1, 0, 0, "20%", 1.0f, 0.8f},
      {7, 0, 2, "40%", 0.8f, 0.6f},
      {4, 1, 1, "100%", 0.2f, 0.0f},
      {8, 0, 3, "", 0, 0},           // past the three cards: the panel only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Level " + std::to_string(c.level) + " gift " + std::to_string(c.gift));
    engine().reset();
    audio::clear_recorded();
    store([&](Preferences& p) { p.Level(c.level); p.BossLevel(c.boss); p.GiftIndex(c.gift); p.JustLoaded(-1); });
    PlayScene& s = playing();
    s.gm->GiftSc();
    EXPECT_TRUE(s.ui->gifts->active_self());
    if (!*c.label) {
      for (GiftReferences* card : s.giftCards) EXPECT_FALSE(card->object().active_self());
      EXPECT_EQ(plays("upgradeSound"), 0);
      continue;
    }
    GiftReferences& card = *s.giftCards[std::size_t(c.gift)];
    EXPECT_TRUE(card.object().active_self());
    EXPECT_EQ(card.object().find_child("percent")->get_component<Text>()->text, c.label);
    EXPECT_EQ(plays("upgradeSound"), 1);
    headless::step(2);
    // The tween has already run for two frames, hence the wide tolerance; the end value is checked
    // tightly.
    EXPECT_NEAR(card.progressSlider->fill_amount(), c.from, 0.05f);
    headless::step_seconds(1.1f);
    EXPECT_NEAR(card.progressSlider->fill_amount(), c.to, 1e-5f);
    headless::step_seconds(1);
    EXPECT_TRUE(s.ui->homeScreen->active_self());  // then home
  }
}

TEST_F(GameOutcomeTest, UnlockedGiftIsUsedOnceAndTheSecondTurnsTheSkinGreen) {
  store([](Preferences& p) { p.Level(5); p.GiftIndex(1); p.JustLoaded(-1); });
  PlayScene& s = playing();
  s.gm->ActiveGiftScreen();
  EXPECT_TRUE(s.weapon->movementLocked);
  EXPECT_TRUE(s.ui->giftScreen->active_self());
  GiftReferences& card = *s.giftCards[1];
  EXPECT_TRUE(card.object().active_self());
  EXPECT_FALSE(card.progressSlider->object().active_self());
  EXPECT_FALSE(card.object().find_child("percent")->active_self());
  EXPECT_EQ(plays("giftUnlock"), 1);
  // The index moves on as the screen opens, so the card shown is the one at the old index, 1.
  EXPECT_EQ(stored().GiftIndex(), 2);

  ASSERT_TRUE(ui::click(*s.useBtn));
  EXPECT_EQ(stored().GiftIndex(), 3);
  MeshRenderer& skin = *s.refs->hammerSkin->object().get_component<MeshRenderer>();
  EXPECT_NE(skin.material().main_texture(), s.refs->hammerGreen);  // only when it lands on 2

  s.gm->UseIt();  // a second press before the reload
  EXPECT_EQ(stored().GiftIndex(), 3);
  // The reload is still pending, which is the gap in which a second press could count twice.
  EXPECT_TRUE(is_invoking(*s.gm, "ReloadTheScene"));
}

TEST_F(GameOutcomeTest, UsingTheFirstGiftAppliesTheGreenSkin) {
  store([](Preferences& p) { p.GiftIndex(1); p.JustLoaded(-1); });
  PlayScene& s = playing();
  // Called without the gift screen, so the index goes from 1 to 2, the value that brings the green
  // skin. Opening the screen first would have made it 3.
  s.gm->UseIt();
  EXPECT_EQ(stored().GiftIndex(), 2);
  MeshRenderer& skin = *s.refs->hammerSkin->object().get_component<MeshRenderer>();
  EXPECT_EQ(skin.material().main_texture(), s.refs->hammerGreen);
}

}  // namespace
}  // namespace tb::testing
