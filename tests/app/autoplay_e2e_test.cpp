// The bot plays the real content from a fresh data directory through several levels: each win
// has to travel the whole flow (completion, collect, gift progress, home, Play, reload) for the
// next level to start at all, and the stored progress afterwards has to match what was won.
#include <gtest/gtest.h>

#include <algorithm>

#include "../helpers/prefs_sandbox.h"
#include "bot/bot.h"
#include "core/preferences.h"
#include "flow/game_manager.h"
#include "gen/gen.h"
#include "headless_play.h"
#include "opponents/opponent_controller.h"
#include "platform/content/content.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene.h"

namespace tb {
namespace {

// The five normal levels and the first boss.
constexpr int kLevels = 5;

TEST(AutoplayE2E, WinsTheFirstFiveLevelsAndTheBossAndStoresTheProgress) {
  engine().reset();
  testing::PrefsSandbox sandbox;
  content::set_root(TB_SOURCE_DIR "/content");
  ASSERT_TRUE(physics::load_layers(content::root() + "/physics/layers.json"));
  ASSERT_TRUE(scenes::load(scenes::start_scene()));

  bot::Config c;
  c.levels = kLevels + 1;
  bot::Autoplay player(c);
  app::play(player, 20 * 60 * 60);
  ASSERT_TRUE(player.done());
  const auto& results = player.results();
  ASSERT_EQ(results.size(), std::size_t(kLevels + 1));
  long long cash = 0;
  for (int i = 0; i <= kLevels; ++i) {
    EXPECT_TRUE(results[i].won) << "attempt " << i + 1 << ": " << results[i].reason;
    EXPECT_EQ(results[i].number, std::min(i + 1, kLevels));
    EXPECT_EQ(results[i].boss, i == kLevels);
    cash += results[i].cash;
  }
  Preferences& prefs = *Preferences::Instance();
  // The boss after the fifth level leaves the sixth to play next.
  EXPECT_EQ(prefs.Level(), kLevels);
  EXPECT_EQ(prefs.BossLevel(), 0);
  EXPECT_EQ(prefs.LevelsIteration(), 0);
  // The bot bought damage at the home screens: the rungs it climbed were paid from what it won.
  const GameManager& gm = *GameManager::Instance();
  long long spent = 0;
  for (int d = 1; d < prefs.CurrentCashRequiredIndexForDamageUpgrade(); ++d) spent += gm.CashRequiredForUpgrades[d];
  EXPECT_GT(prefs.WeaponDamage(), gm.DamageUpgrades[0]);
  EXPECT_EQ(prefs.Cash(), cash - spent);
  EXPECT_GT(cash, 0);
  EXPECT_EQ(prefs.GiftIndex(), 2);  // the boss unlocked the first gift, and it was used
  for (const auto& l : sandbox.lines) EXPECT_NE(l.level, LogLevel::error) << l.text;
  engine().reset();
  resources::clear();
}

// The boss after the last authored level counts a play-through, and the next level is the first
// one again: shown as the level after the last, its plain opponents the newer models, read from
// the next column of the tuning tables.
TEST(AutoplayE2E, TheBossAfterTheLastLevelWrapsToTheFirstWithTheNewerModels) {
  engine().reset();
  testing::PrefsSandbox sandbox;
  content::set_root(TB_SOURCE_DIR "/content");
  ASSERT_TRUE(physics::load_layers(content::root() + "/physics/layers.json"));
  std::string error;
  const int total = tbgen::count_levels(TB_SOURCE_DIR "/tools/levels", error);  // as the play scene is authored
  ASSERT_GE(total, 5) << error;
  prefs::set_int("level", total - 1);
  prefs::set_int("bossLevel", 1);
  ASSERT_TRUE(prefs::flush());
  ASSERT_TRUE(scenes::load(scenes::start_scene()));

  bot::Config c;
  c.levels = 2;
  bot::Autoplay player(c);
  int newer = 0;
  std::vector<std::string> others;
  app::play(player, 10 * 60 * 60, {}, [&](long long) {
    const GameManager* gm = engine().scene() ? GameManager::Instance().get() : nullptr;
    if (player.results().size() != 1 || !gm) return;
    for (OpponentController* o : engine().scene()->find_all_of<OpponentController>()) {
      const std::string& name = o->object().name();
      if (name != "E1New" && name != "E2New") {
        if (std::find(others.begin(), others.end(), name) == others.end()) others.push_back(name);
        continue;
      }
      ++newer;
      const auto& power = o->opponentCat == OpponentController::OpponentCat::E1 ? gm->E1_power : gm->E2_power;
      if (o->power != 0) EXPECT_EQ(o->power, power[1]) << name;
    }
  });
  ASSERT_TRUE(player.done());
  const auto& results = player.results();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].boss);
  EXPECT_EQ(results[0].number, total);
  EXPECT_TRUE(results[0].won) << results[0].reason;
  EXPECT_FALSE(results[1].boss);
  EXPECT_EQ(results[1].number, total + 1);
  EXPECT_TRUE(results[1].won) << results[1].reason;
  EXPECT_GT(newer, 0);
  EXPECT_TRUE(others.empty()) << "not swapped: " << others.front();
  Preferences& prefs = *Preferences::Instance();
  EXPECT_EQ(prefs.Level(), total + 1);
  EXPECT_EQ(prefs.BossLevel(), 0);
  EXPECT_EQ(prefs.LevelsIteration(), 1);
  for (const auto& l : sandbox.lines) EXPECT_NE(l.level, LogLevel::error) << l.text;
  engine().reset();
  resources::clear();
}

}  // namespace
}  // namespace tb
