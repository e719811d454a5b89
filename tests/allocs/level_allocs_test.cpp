// Level1 played by the bot, from a second after it shows to its outcome screen, allocates nothing:
// throws, hits, kills, effects and the win come from room made at level start. This binary
// counts every allocation of the process, so it lives apart from the other tests.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bot/bot.h"
#include "bot/sight.h"
#include "headless_play.h"
#include "level_run.h"

namespace {
std::atomic<long long> g_news{0};
void* counted_new(std::size_t n) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* counted_new(std::size_t n, std::align_val_t a) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = std::max(std::size_t(a), sizeof(void*));
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted_new(n); }
void* operator new[](std::size_t n) { return counted_new(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counted_new(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted_new(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try { return counted_new(n); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try { return counted_new(n); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace tb {
namespace {

TEST(LevelAllocations, Level1PlaysToItsWinWithoutAllocating) {
  app::LevelRun level(TB_SOURCE_DIR "/content");
  ASSERT_TRUE(level.ok());
  ASSERT_TRUE(level.reach_play(60));
  long long allocations = 0;
  int frames = 0, first_allocating = -1;
  for (; frames < 60 * 60 * 5 && !level.player().done() && bot::sight::playing(); ++frames) {
    const long long before = g_news.load(std::memory_order_relaxed);
    app::play_frame(level.player());
    const long long n = g_news.load(std::memory_order_relaxed) - before;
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
