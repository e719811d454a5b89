// Animator evaluation: 100 figures of 20 joints each, one frame per iteration (goal < 0.5 ms).
// Baseline: writing 2,100 precomputed rotations straight into the transforms (the floor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/anim/anim.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

using namespace tb;

namespace {

// The raw-write floor counts 100 * (1 + 20) = 2,100 transforms, because each figure's root is
// written along with its joints.
constexpr int kFigures = 100;
// Keep this a multiple of 4. The controller makes a track for every joint, but build_figures
// creates only kJoints / 4 whole limbs, so 22 would leave J20 and J21 with tracks and no objects.
constexpr int kJoints = 20;

// Five limbs of four nested joints; every joint swings, the root bobs; two looping states.
std::shared_ptr<AnimatorController> figure_controller() {
  nlohmann::json tracks = nlohmann::json::array();
  for (int j = 0; j < kJoints; ++j) {
    std::string path;
    // The path runs from the top of the limb down to joint j: for j = 6, j / 4 * 4 is 4 and j % 4
    // is 2, giving "J4/J5/J6". These names must match the ones build_figures creates.
    for (int d = 0; d <= j % 4; ++d) path += (d ? "/J" : "J") + std::to_string(j / 4 * 4 + d);
    // The swing differs per joint, from 10 for J0 to 29 for J19. The first and last keys are
    // equal, so the loop closes without a jump.
    const float a = 10.0f + float(j);
    tracks.push_back({{"joint", path},
                      {"rotation", {{0, a, 0, 0}, {0.2, -a, 5, 0}, {0.4, a, 0, 0}, {0.6, -a, -5, 0}, {0.8, a, 0, 0}}}});
  }
  tracks.push_back({{"joint", ""}, {"position", {{0, 0, 0, 0}, {0.4, 0, 0.05, 0}, {0.8, 0, 0, 0}}}});
  const nlohmann::json doc = {
      {"parameters", {{{"name", "walk"}, {"type", "bool"}}}},
      {"clips", {{"walk", {{"length", 0.8}, {"tracks", tracks}}}}},
      {"layers", {{{"name", "Base"},
                   {"states", {{{"name", "Walk"}, {"clip", "walk"}, {"loop", true}},
                               {{"name", "Other"}, {"clip", "walk"}, {"loop", true}, {"speed", 1.5}}}},
                   {"transitions", {{{"from", "Walk"}, {"to", "Other"}, {"when", {{{"param", "walk"}}}}}}}}}}};
  std::string error;
  return AnimatorController::parse(doc, error);
}

// Each limb starts again at the root and hangs every new joint under the one before, so limb 1 is
// J4 > J5 > J6 > J7. All figures share one controller, parsed once.
void build_figures(Scene& scene) {
  auto controller = figure_controller();
  for (int f = 0; f < kFigures; ++f) {
    SceneObject& root = scene.create_object("Figure" + std::to_string(f));
    for (int limb = 0; limb < kJoints / 4; ++limb) {
      SceneObject* parent = &root;
      for (int d = 0; d < 4; ++d) parent = &scene.create_object("J" + std::to_string(limb * 4 + d), parent);
    }
    root.add_component<Animator>().controller = controller;
  }
}

void BM_AnimatorFrame(benchmark::State& state) {
  engine().reset();
  build_figures(engine().open_empty_scene());
  // One frame runs before any clock starts, so the one-time binding stays out of the measured
  // frames.
  engine().frame(1.0f / 60);  // bind

  // Baseline in the same run: the raw transform writes the animator ends with.
  std::vector<Transform*> joints;
  for (const auto& root : engine().scene()->roots())
    for (Transform* t : root->get_components_in_children<Transform>()) joints.push_back(t);
  const auto raw_start = std::chrono::steady_clock::now();
  constexpr int kRawFrames = 2000;
  Quat poses[40];
  // The 40 rotations are computed up front so that the floor times the writes and not the Euler
  // conversion. Within a frame every transform gets the same pose, and the next frame uses the
  // next one.
  for (int i = 0; i < 40; ++i) poses[i] = math::euler({float(i), 1, 0});
  for (int i = 0; i < kRawFrames; ++i)
    for (Transform* t : joints) t->set_local_rotation(poses[i % 40]);
  const double raw_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - raw_start).count() / kRawFrames;

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) engine().frame(1.0f / 60);
  // The max keeps the division valid if no iteration ran.
  const double frame_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                          double(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["ms_per_frame"] = frame_ns / 1e6;
  state.counters["ratio_vs_raw_writes"] = frame_ns / raw_ns;
  state.counters["figures"] = kFigures;
  state.counters["joints"] = double(joints.size());
  engine().reset();
}
BENCHMARK(BM_AnimatorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
