// The play scene reloaded again and again as the game reloads it: a few frames of the level, then
// the restart button (a reload from inside a frame; the new scene starts its level itself). Reports the
// time of one reload and what the reloads leave behind: resident memory and heap bytes in use per
// 1000 reloads, after a warm-up, and the resident memory every 1000 reloads on stderr. Anything
// that grows by reload (caches, records, pools, registries) shows as a steady non-zero figure.
// TB_RELOADS=N overrides the count (the default keeps ./bench short).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "resident.h"
#include "headless_play.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/random/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace {

using namespace tb;

double heap_kb() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / 1024.0;
}

bool click(const char* name) {
  Button* b = ui::find_button(name);
  return b && ui::click(*b);
}

void BM_ReloadPlayScene(benchmark::State& state) {
  constexpr int kWarmUp = 1000, kFramesPlayed = 10;
  long reloads = long(state.range(0));
  if (const char* n = std::getenv("TB_RELOADS")) reloads = std::max(1L, std::atol(n));
  std::string dir = (std::filesystem::temp_directory_path() / "tb_reload_bench_XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary directory");
    return;
  }
  log_set_quiet(true);
  engine().reset();
  const std::string content = TB_SOURCE_DIR "/content";
  if (content::root() != content) content::set_root(content);
  prefs::set_data_dir(dir);
  random::seed(1);
  std::string error;
  bool ok = app::open_start_scene(error);
  for (int f = 0; ok && f < 600 && engine().scene()->name() != "GamePlay"; ++f) headless::step();
  // The home screen takes the play button once its loading bar has run.
  for (int f = 0; ok && f < 600 && !ui::find_button("restartBtn"); ++f) {
    click("tapToPlay");
    headless::step();
  }
  ok = ok && ui::find_button("restartBtn");
  auto cycle = [&] {
    headless::step(kFramesPlayed);
    if (!click("restartBtn")) return false;
    headless::step(2);  // the reload at the end of the first, creation and start in the second
    return true;
  };
  for (int i = 0; ok && i < kWarmUp; ++i) ok = cycle();
  double seconds = 0, rss0 = 0, rss1 = 0, heap0 = 0, heap1 = 0;
  for (auto _ : state) {
    if (!ok) break;
    rss0 = tb::bench::resident_kb();
    heap0 = heap_kb();
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 1; ok && i <= reloads; ++i) {
      ok = cycle();
      if (i % 1000 == 0) std::fprintf(stderr, "reload %ld: rss %.0f kB, heap %.0f kB\n", i, tb::bench::resident_kb(), heap_kb());
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rss1 = tb::bench::resident_kb();
    heap1 = heap_kb();
    state.SetIterationTime(seconds);
  }
  if (ok) {
    state.counters["ms_per_cycle"] = seconds / double(reloads) * 1e3;
    state.counters["rss_mb"] = rss1 / 1024.0;
    state.counters["rss_kb_per_1000"] = (rss1 - rss0) / double(reloads) * 1000.0;
    state.counters["heap_kb_per_1000"] = (heap1 - heap0) / double(reloads) * 1000.0;
  } else {
    state.SkipWithError("the play scene does not open, start or restart");
  }
  engine().reset();
  prefs::set_data_dir("");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  log_set_quiet(false);
}
BENCHMARK(BM_ReloadPlayScene)->Arg(2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
