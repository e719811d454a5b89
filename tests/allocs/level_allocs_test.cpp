// Level1 and the first boss fight, played by the bot from a second after they show to their
// outcome screens, allocate nothing: throws, hits, kills, effects, broken items' pieces and the win
// come from room made at level start. This binary counts every allocation of the process, so it
// lives apart from the other tests.
#include <gtest/gtest.h>

#include "bot/bot.h"
#include "bot/sight.h"
#include "counting_new.h"
#include "headless_play.h"
#include "level_run.h"

namespace tb {
namespace {

struct Level {
  const char* name;
  bool boss;
};
void PrintTo(const Level& level, std::ostream* out) { *out << level.name; }

class LevelAllocations : public ::testing::TestWithParam<Level> {};

TEST_P(LevelAllocations, PlaysToItsWinWithoutAllocating) {
  app::LevelRun level(TB_SOURCE_DIR "/content", GetParam().boss);
  ASSERT_TRUE(level.ok());
  ASSERT_TRUE(level.reach_play(60));
  long long allocations = 0;
  int frames = 0, first_allocating = -1, allocating = 0;
  for (; frames < 60 * 60 * 5 && !level.player().done() && bot::sight::playing(); ++frames) {
    const long long before = alloc_count::total();
    app::play_frame(level.player());
    const long long n = alloc_count::total() - before;
    // The frame that puts up the outcome screen belongs to the screen, not to play.
    if (!bot::sight::playing()) break;
    if (n > 0 && first_allocating < 0) first_allocating = frames;
    allocating += n > 0;
    allocations += n;
  }
  EXPECT_GT(frames, 1000);  // the level was played, not cut short
  EXPECT_EQ(allocations, 0) << allocating << " frames allocate, the first is frame " << first_allocating << " of "
                            << frames;
  app::play(level.player(), 60 * 60);
  EXPECT_EQ(level.player().summary().won, 1);
}

INSTANTIATE_TEST_SUITE_P(Play, LevelAllocations, ::testing::Values(Level{"Level1", false}, Level{"Boss", true}),
                         [](const ::testing::TestParamInfo<Level>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb
