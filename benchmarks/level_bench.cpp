// Level1 and the first boss fight played by the bot headless, as `throwback --headless --autoplay`
// plays them: speed, the whole frame against the raw Bullet step of the same world in the same
// run, allocations per steady frame and resident memory (argument 1 is the boss); and the bot's
// speed over the whole campaign.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "resident.h"
#include "counting_new.h"
#include "bot/bot.h"
#include "headless_play.h"
#include "level_run.h"
#include "bot/sight.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/physics/world.h"
#include "platform/prefs/prefs.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"

namespace {

// Call stacks of the allocations counted, as addresses relative to the program's load address
// (for addr2line), one line each; a line "frame N" closes every frame that allocated.
namespace alloc_trace {
int g_fd = -1;
bool g_pending = false;
std::uintptr_t g_base = 0;

void put(const char* text, std::size_t n) {
  if (g_fd >= 0 && ::write(g_fd, text, n) < 0) g_fd = -1;
}
void put_hex(std::uintptr_t v) {
  char b[2 + 2 * sizeof v + 1];
  int i = sizeof b;
  b[--i] = ' ';
  do b[--i] = "0123456789abcdef"[v & 15]; while (v >>= 4);
  b[--i] = 'x';
  b[--i] = '0';
  put(b + i, sizeof b - std::size_t(i));
}
void record() {
  static thread_local bool inside = false;
  if (inside || g_fd < 0) return;
  inside = true;
  void* stack[40];
  const int n = ::backtrace(stack, 40);
  for (int i = 2; i < n; ++i) put_hex(std::uintptr_t(stack[i]) - g_base);
  put("\n", 1);
  g_pending = true;
  inside = false;
}
void open(const char* path) {
  g_fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dl_iterate_phdr([](dl_phdr_info* info, std::size_t, void*) { g_base = info->dlpi_addr; return 1; }, nullptr);
}
void end_frame(int frame) {
  if (!g_pending) return;
  char b[32];
  put(b, std::size_t(std::snprintf(b, sizeof b, "frame %d\n", frame)));
  g_pending = false;
}
void close() {
  if (g_fd >= 0) ::close(g_fd);
  g_fd = -1;
}
}  // namespace alloc_trace


using Clock = std::chrono::steady_clock;
using tb::bot::Autoplay;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The app's start-up from a fresh data directory, as `throwback --headless --autoplay` starts.
class Level : public tb::app::LevelRun {
 public:
  explicit Level(bool boss = false) : LevelRun(TB_SOURCE_DIR "/content", boss) {}
};

// The whole level, start to outcome.
void BM_LevelAutoplay(benchmark::State& state) {
  double wall = 0, sim = 0;
  long long frames = 0;
  int won = 0, runs = 0;
  for (auto _ : state) {
    Level level(state.range(0) != 0);
    if (!level.ok()) {
      state.SkipWithError("no start scene");
      return;
    }
    const auto t0 = Clock::now();
    tb::app::play(level.player(), 60 * 60 * 10);
    const double w = seconds(t0, Clock::now());
    wall += w;
    state.SetIterationTime(w);
    const tb::bot::Summary s = level.player().summary();
    sim += s.sim_seconds;
    frames += s.frames;
    won += s.won;
    ++runs;
  }
  state.counters["sim_over_wall"] = sim / wall;
  state.counters["frames"] = double(frames) / runs;
  state.counters["us_per_frame"] = wall / double(frames) * 1e6;
  state.counters["won"] = double(won) / runs;
}
BENCHMARK(BM_LevelAutoplay)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The campaign from a fresh start, bosses and all, one attempt per level and boss (a failed
// attempt is retried and counts as one): speed over every level's play, menus and loads included.
void BM_CampaignAutoplay(benchmark::State& state) {
  constexpr int kAttempts = 36;  // 30 levels and the boss after every fifth
  double wall = 0, sim = 0;
  long long frames = 0;
  int won = 0, played = 0, furthest = 0;
  for (auto _ : state) {
    Level level;
    if (!level.ok()) {
      state.SkipWithError("no start scene");
      return;
    }
    tb::bot::Config c;
    c.levels = kAttempts;
    Autoplay player(c);
    const auto t0 = Clock::now();
    tb::app::play(player, -1);
    const double w = seconds(t0, Clock::now());
    wall += w;
    state.SetIterationTime(w);
    const tb::bot::Summary s = player.summary();
    sim += s.sim_seconds;
    frames += s.frames;
    won += s.won;
    played += s.played;
    for (const tb::bot::LevelResult& r : player.results()) furthest = std::max(furthest, r.number);
  }
  state.counters["sim_over_wall"] = sim / wall;
  state.counters["us_per_frame"] = wall / double(frames) * 1e6;
  state.counters["won_of_played"] = double(won) / std::max(1, played);
  state.counters["furthest_level"] = furthest;
}
BENCHMARK(BM_CampaignAutoplay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Chunks of a second of play, each followed by as many raw Bullet steps of the very same world
// as the chunk simulated. The raw steps move the world on a little; the game picks it up.
// step_in_frame_us is the time our frames spent inside Bullet's step; its ratio to the raw steps
// is the floor of ratio_vs_raw (above 1 when the same world costs Bullet more while it is played).
// outside_play_share is the part of our time spent in frames the bot is not playing in: the
// outcome screen and the home screen's load after it, before the level restarts.
void BM_LevelFrameVsRaw(benchmark::State& state) {
  constexpr int kChunk = 60;
  const bool boss = state.range(0) != 0;
  auto level = std::make_unique<Level>(boss);
  if (!level->ok() || !level->reach_play(120)) {
    state.SkipWithError("the level does not start");
    return;
  }
  btDiscreteDynamicsWorld* world = &tb::physics_detail::World::get().bullet();
  const float step = tb::engine().clock().fixed_step;
  const double& stepping = tb::physics_detail::World::get().step_seconds;
  double ours = 0, raw = 0, inside = 0, outside = 0;
  long long frames = 0, steps = 0;
  const auto in_play = [&] {
    using P = Autoplay::Phase;
    const P p = level->player().phase();
    return p == P::level || p == P::aiming || p == P::throwing || p == P::catching;
  };
  for (auto _ : state) {
    if (level->player().done()) {
      level.reset();
      level = std::make_unique<Level>(boss);
      if (!level->reach_play(120)) {
        state.SkipWithError("the level does not restart");
        return;
      }
      world = &tb::physics_detail::World::get().bullet();
    }
    const double fixed_before = tb::engine().clock().fixed_time;
    const double stepping_before = stepping;
    const auto t0 = Clock::now();
    // The clock is read only where play begins or ends, so as not to weigh on every frame.
    auto since = t0;
    bool playing = in_play();
    for (int i = 0; i < kChunk && !level->player().done(); ++i, ++frames) {
      if (in_play() != playing) {
        const auto t = Clock::now();
        if (!playing) outside += seconds(since, t);
        since = t;
        playing = !playing;
      }
      tb::app::play_frame(level->player());
    }
    const auto t1 = Clock::now();
    if (!playing) outside += seconds(since, t1);
    inside += stepping - stepping_before;
    const int n = int((tb::engine().clock().fixed_time - fixed_before) / step + 0.5);
    for (int i = 0; i < n; ++i) world->stepSimulation(step, 0, step);
    const auto t2 = Clock::now();
    ours += seconds(t0, t1);
    raw += seconds(t1, t2);
    steps += n;
    state.SetIterationTime(seconds(t0, t1));
  }
  state.counters["frame_us"] = ours / double(frames) * 1e6;
  state.counters["raw_step_us"] = raw / double(steps) * 1e6;
  state.counters["bodies"] = world->getNumCollisionObjects();
  state.counters["ratio_vs_raw"] = ours / raw;
  state.counters["step_in_frame_us"] = inside / double(steps) * 1e6;
  state.counters["floor_vs_raw"] = inside / raw;
  state.counters["outside_play_share"] = outside / ours;
}
BENCHMARK(BM_LevelFrameVsRaw)->Arg(0)->Arg(1)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// The Bullet step's load in a late level, as the bot plays level 20 through: dynamic bodies in
// the world and awake, pairs the narrowphase tests and contact points, averaged over the fixed
// steps from the level's start to its outcome. Counts, not a speed target: they say whether
// settled ragdolls and debris stop costing the solver.
void BM_LateLevelPhysicsLoad(benchmark::State& state) {
  double dynamic = 0, awake = 0, pairs = 0, contacts = 0;
  long long steps = 0;
  for (auto _ : state) {
    tb::app::LevelRun level(TB_SOURCE_DIR "/content", {{"level", 19}, {"weaponDamage", 400}});
    if (!level.ok() || !level.reach_play(0)) {
      state.SkipWithError("the level does not start");
      return;
    }
    double wall = 0;
    while (!level.player().done() && level.player().results().empty()) {
      const double before = tb::engine().clock().fixed_time;
      const auto t0 = Clock::now();
      tb::app::play_frame(level.player());
      wall += seconds(t0, Clock::now());
      if (tb::engine().clock().fixed_time == before) continue;
      const tb::physics::Stats s = tb::physics::stats();
      dynamic += s.dynamic;
      awake += s.awake;
      pairs += s.tested_pairs;
      contacts += s.contacts;
      ++steps;
    }
    state.SetIterationTime(wall);
  }
  const double n = double(std::max(1LL, steps));
  state.counters["dynamic"] = dynamic / n;
  state.counters["awake"] = awake / n;
  state.counters["tested_pairs"] = pairs / n;
  state.counters["contacts"] = contacts / n;
}
BENCHMARK(BM_LateLevelPhysicsLoad)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Allocations per frame of play, from a second after the level shows to its outcome screen: the
// bot's throws, hits and kills; argument 0 Level1, 1 the boss fight, 2 level 26 (explosives, ice,
// barriers and the carrier) with a hammer that breaks them; and the memory held once the level is
// loaded. TB_ALLOC_TRACE=FILE writes the call stack of every allocation counted there.
void BM_LevelSteadyAllocs(benchmark::State& state) {
  double allocs = 0, rss = 0;
  long long frames = 0, allocating = 0;
  const char* trace = std::getenv("TB_ALLOC_TRACE");
  for (auto _ : state) {
    std::unique_ptr<tb::app::LevelRun> run;
    if (state.range(0) == 2)
      run = std::make_unique<tb::app::LevelRun>(TB_SOURCE_DIR "/content",
                                                std::vector<std::pair<std::string, int>>{{"level", 25}, {"weaponDamage", 400}});
    else
      run = std::make_unique<Level>(state.range(0) != 0);
    tb::app::LevelRun& level = *run;
    if (!level.ok() || !level.reach_play(60)) {
      state.SkipWithError("the level does not start");
      return;
    }
    rss = std::max(rss, tb::bench::resident_kb() / 1024.0);
    if (trace) alloc_trace::open(trace);
    const auto t0 = Clock::now();
    for (int f = 0; f < 60 * 60 * 5 && !level.player().done() && tb::bot::sight::playing(); ++f) {
      const long long before = tb::alloc_count::total();
      if (trace) tb::alloc_count::set_hook(alloc_trace::record);
      tb::app::play_frame(level.player());
      tb::alloc_count::set_hook(nullptr);
      const long long n = tb::alloc_count::total() - before;
      // The frame that puts up the outcome screen belongs to the screen, not to play.
      if (!tb::bot::sight::playing()) break;
      allocs += double(n);
      allocating += n > 0;
      ++frames;
      alloc_trace::end_frame(f);
    }
    state.SetIterationTime(seconds(t0, Clock::now()));
    alloc_trace::close();
  }
  state.counters["allocs_per_frame"] = allocs / double(std::max(1LL, frames));
  state.counters["allocating_frames"] = double(allocating);
  state.counters["frames"] = double(frames);
  state.counters["rss_mb"] = rss;
}
BENCHMARK(BM_LevelSteadyAllocs)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
