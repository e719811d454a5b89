// Path sampling: the cost of a lookup must not grow with the number of points (ratio near 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "platform/path/path.h"
#include "platform/scene/scene.h"

using namespace tb;

namespace {

SplinePath& wiggly_path(Scene& scene, int points) {
  std::vector<Vec3> p;
  for (int i = 0; i < points; ++i) p.push_back({std::sin(float(i) * 0.7f) * 3.0f, std::cos(float(i) * 0.3f), float(i) * 2.0f});
  SplinePath& path = scene.create_object("Path" + std::to_string(points)).add_component<SplinePath>();
  path.set_points(std::move(p));
  return path;
}

// Samples spread over the whole path in a scattered order, as a follower and lookups would see.
double sample_ns(const SplinePath& path, int samples, float& sink) {
  const float length = path.length();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < samples; ++i) sink += path.point_at(length * float((i * 7919) % samples) / float(samples)).x;
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / samples;
}

void BM_PathSample(benchmark::State& state) {
  engine().reset();
  Scene& scene = engine().open_empty_scene();
  SplinePath& small = wiggly_path(scene, 20);
  SplinePath& path = wiggly_path(scene, int(state.range(0)));
  float sink = 0;
  const float length = path.length();
  int i = 0;
  for (auto _ : state) {
    sink += path.point_at(length * float((i * 7919) % 100003) / 100003.0f).x;
    ++i;
  }
  benchmark::DoNotOptimize(sink);
  // Baseline in the same run: the same lookups on a 20-point path.
  const double big_ns = sample_ns(path, 200000, sink), small_ns = sample_ns(small, 200000, sink);
  benchmark::DoNotOptimize(sink);
  state.counters["ratio_vs_20_points"] = big_ns / small_ns;
  state.counters["points"] = double(state.range(0));
  engine().reset();
}
BENCHMARK(BM_PathSample)->Arg(20)->Arg(2000);

}  // namespace
