// 10,000 live tweens and 10,000 pending timers advanced through whole engine frames.
// Baselines measured in the same run: an empty engine frame, and the same 10,000 objects with
// their components but no tweens or timers (the update walk the tweens ride on).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"

namespace {

// Its only job is to own a method that a timer can be set on; the count it keeps is not reported.
struct BenchTicker : tb::Component {
  int ticks = 0;
  void Tick() { ++ticks; }
};

}  // namespace

// The string here is the name the benchmark hands to invoke, so the two have to change together.
TB_COMPONENT(BenchTicker) { t.method("Tick", &BenchTicker::Tick); }

namespace {

constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60;

// Returns the mean over the given number of frames, which must be above zero. It really advances
// the engine: 2000 frames move the scene on by about 33 simulated seconds.
double microseconds_per_frame(int frames) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) tb::engine().frame(kFrame);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - t0;
  return spent.count() / frames;
}

void BM_TweensAndTimersFrame(benchmark::State& state) {
  using namespace tb;
  engine().reset();
  Scene& scene = engine().open_empty_scene("Bench");
  // Timed before any object is created; later the scene is no longer empty.
  const double empty = microseconds_per_frame(2000);

  std::vector<SceneObject*> objects;
  objects.reserve(kCount);
  for (int i = 0; i < kCount; ++i) {
    SceneObject& o = scene.create_object("Mover");
    o.add_component<BenchTicker>();
    objects.push_back(&o);
  }
  // Taken once the components exist but before the first tween or timer, so subtracting it from
  // the loaded figure leaves just what those two add.
  const double scene_only = microseconds_per_frame(200);

  for (int i = 0; i < kCount; ++i) {
    SceneObject& o = *objects[std::size_t(i)];
    invoke(*o.get_component<BenchTicker>(), "Tick", 1e6f);  // pending for the whole run
    // Endless yoyo loops keep the tweens live however many iterations are run. Targets form a 100
    // by 100 grid and durations take seven values from 0.5 to 1.1 s: i = 1234 goes to (34, 1, 12)
    // in 0.7 s.
    Tween::move(o.transform(), Vec3(float(i % 100), 1, float(i / 100)), 0.5f + float(i % 7) * 0.1f)
        .set_loops(-1, LoopType::yoyo);
  }
  benchmark::DoNotOptimize(engine().timers().pending());

  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) engine().frame(kFrame);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - t0;
  const double loaded = spent.count() / double(state.iterations());

  state.counters["us_per_frame"] = loaded;
  state.counters["baseline_empty_frame_us"] = empty;
  state.counters["baseline_scene_only_us"] = scene_only;
  // A difference of two separately timed means, so noise can shift it either way.
  state.counters["tweens_timers_us"] = loaded - scene_only;
  state.counters["ratio_vs_scene_only"] = loaded / scene_only;
  state.counters["live_tweens"] = Tween::active_count();
  state.counters["pending_timers"] = double(engine().timers().pending());
  engine().reset();
}
BENCHMARK(BM_TweensAndTimersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
