// The bot plays the real content from a fresh data directory through several levels: each win
// has to travel the whole flow (completion, collect, gift progress, home, Play, reload) for the
// next level to start at all, and the stored progress afterwards has to match what was won.
#include <gtest/gtest.h>

#include "../helpers/prefs_sandbox.h"
#include "bot/bot.h"
#include "core/preferences.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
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
  for (long long f = 0; !player.done() && f < 20 * 60 * 60; ++f) {
    player.before_frame();
    engine().frame(headless::kFrameTime);
    player.after_frame(headless::kFrameTime);
  }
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
  EXPECT_EQ(prefs.Cash(), cash);
  EXPECT_GT(cash, 0);
  EXPECT_EQ(prefs.GiftIndex(), 2);  // the boss unlocked the first gift, and it was used
  for (const auto& l : sandbox.lines) EXPECT_NE(l.level, LogLevel::error) << l.text;
  engine().reset();
  resources::clear();
}

}  // namespace
}  // namespace tb
