// Level1 played by the bot, from a second after it shows to its outcome screen, allocates nothing:
// throws, hits, kills, effects and the win come from room made at level start. This binary
// counts every allocation of the process, so it lives apart from the other tests.
#include <gtest/gtest.h>

#include "bot/bot.h"
#include "bot/sight.h"
#include "counting_new.h"
#include "headless_play.h"
#include "level_run.h"

namespace tb {
namespace {

TEST(LevelAllocations, Level1PlaysToItsWinWithoutAllocating) {
  app::LevelRun level(TB_SOURCE_DIR "/content");
  ASSERT_TRUE(level.ok());
  ASSERT_TRUE(level.reach_play(60));
  long long allocations = 0;
  int frames = 0, first_allocating = -1;
  for (; frames < 60 * 60 * 5 && !level.player().done() && bot::sight::playing(); ++frames) {
    const long long before = alloc_count::total();
    app::play_frame(level.player());
    const long long n = alloc_count::total() - before;
    // The frame that puts up the outcome screen belongs to the screen, not to play.
    if (!bot::sight::playing()) break;
    if (n > 0 && first_allocating < 0) first_allocating = frames;
    allocations += n;
  }
  EXPECT_GT(frames, 1000);  // the level was played, not cut short
  EXPECT_EQ(allocations, 0) << "first allocating frame: " << first_allocating << " of " << frames;
  app::play(level.player(), 60 * 60);
  EXPECT_EQ(level.player().summary().won, 1);
}

}  // namespace
}  // namespace tb
