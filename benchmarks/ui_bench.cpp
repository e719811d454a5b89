// Cost of laying out the interface and filling the draw list, for a screen of 50 elements
// (panels, bars, labels), against writing the same vertices into a list directly.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/ui/ui.h"

namespace {

void build_screen(tb::Scene& scene) {
  auto& canvas = scene.create_object("Canvas");
  canvas.add_component<tb::Canvas>();
  for (int i = 0; i < 50; ++i) {
    auto& o = scene.create_object("E" + std::to_string(i), &canvas);
    auto& rt = o.add_component<tb::RectTransform>();
    // Five columns 180 apart and ten rows 160 apart: i = 7 is column 2, row 1, at (0, -640). At
    // 160 by 120 the elements leave gaps of 20 and 40 between them.
    rt.anchored_position = {float(i % 5) * 180 - 360, float(i / 5) * 160 - 800};
    rt.size_delta = {160, 120};
    // The remainder deals out the kinds: 17 rounded panels (0), 17 horizontally filled bars (1)
    // and 16 labels (2).
    if (i % 3 == 2) {
      auto& t = o.add_component<tb::Text>();
      t.text = "CASH " + std::to_string(i * 37);
      t.font_size = 48;
    } else {
      auto& img = o.add_component<tb::Image>();
      img.style = i % 3 == 0 ? tb::ImageStyle::rounded : tb::ImageStyle::plain;
      img.fill_method = i % 3 == 1 ? tb::FillMethod::horizontal : tb::FillMethod::none;
      img.set_fill_amount(0.6f);
    }
  }
}

void BM_UiDrawList(benchmark::State& state) {
  tb::engine().reset();
  build_screen(tb::engine().open_empty_scene());
  tb::draw2d::DrawList list;
  // An untimed first build supplies the vertex count for the baseline and keeps first-time work
  // out of the measurement. The scene is not changed afterwards.
  tb::ui::build_draw_list(list);
  std::size_t vertices = 0;
  for (const auto& b : list.batches) vertices += b.vertices.size();
  double ui_ns = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    tb::ui::build_draw_list(list);
    ui_ns += double((std::chrono::steady_clock::now() - t0).count());
    benchmark::DoNotOptimize(list.batches.data());
  }
  // Baseline: the same vertex count written straight into a reused buffer.
  std::vector<tb::draw2d::Vertex> raw;
  // Clearing a vector keeps its capacity, so with this reserve the baseline loop never
  // reallocates.
  raw.reserve(vertices);
  const auto t0 = std::chrono::steady_clock::now();
  // Runs as often as the measured loop did, so the two totals can be divided directly without
  // averaging.
  for (long long k = 0; k < state.iterations(); ++k) {
    raw.clear();
    for (std::size_t i = 0; i < vertices; ++i) raw.push_back({{float(i), 1}, {0, 0}, {1, 1, 1, 1}});
    benchmark::DoNotOptimize(raw.data());
  }
  const double raw_ns = double((std::chrono::steady_clock::now() - t0).count());
  state.counters["vertices"] = double(vertices);
  // Both totals are in the clock's own ticks, which cancel out; the test covers a baseline too
  // short for the clock to register.
  state.counters["ratio_vs_raw"] = raw_ns > 0 ? ui_ns / raw_ns : 0;
  tb::engine().reset();
}
BENCHMARK(BM_UiDrawList);

}  // namespace
