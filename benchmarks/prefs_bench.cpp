// Stored progress: the cost of one save (thirteen keys, crash-safe flush) and of reaching the
// Preferences singleton, each against a baseline measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "core/preferences.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // mkdtemp overwrites the six X characters in place, so the template must be a writable string
    // and not a temporary.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tb_prefs_bench_XXXXXX").string();
    path = mkdtemp(tmpl.data());
    // Done in the constructor, so a store used after this object is declared works in the
    // temporary directory.
    tb::prefs::set_data_dir(path.string());
  }
  ~TempDir() {
    tb::prefs::set_data_dir("");
    std::error_code ec;
    // The error_code overload reports failure without throwing a filesystem error. An exception
    // leaving a destructor would end the program.
    std::filesystem::remove_all(path, ec);
  }
};

// Baseline: the same bytes written to one file and synced, without the rename and directory sync.
void raw_synced_write(const std::string& file, std::size_t bytes) {
  // Static, so the buffer is filled once. It also caps the write: 600 bytes are written as 600,
  // but 5000 would be cut to 4096.
  static const std::string text(4096, 'x');
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  benchmark::DoNotOptimize(::write(fd, text.data(), std::min(bytes, text.size())));
  ::fsync(fd);
  ::close(fd);
}

void BM_PrefsSaveThirteenKeys(benchmark::State& state) {
  TempDir dir;
  Preferences progress;
  progress.Load();
  // A first save, outside the timing, makes sure there is a file whose size can be read on the
  // next line. That size then serves every baseline write.
  progress.Save();
  const std::size_t bytes = std::filesystem::file_size(tb::prefs::file_path());
  // Placed beside the real file so both writes go to the same directory.
  const std::string raw_file = (dir.path / "raw").string();
  double save_total = 0, raw_total = 0;
  for (auto _ : state) {
    // Each save carries a changed value.
    progress._cash++;
    auto start = Clock::now();
    progress.Save();
    double save = seconds_since(start);
    start = Clock::now();
    raw_synced_write(raw_file, bytes);
    raw_total += seconds_since(start);
    save_total += save;
    // Only the save counts as the iteration's time; the baseline write enters just the ratio.
    state.SetIterationTime(save);
  }
  state.counters["ratio_vs_raw_synced_write"] = raw_total > 0 ? save_total / raw_total : 0;
  state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_PrefsSaveThirteenKeys)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Baseline: the same field read through a plain pointer kept in memory, as a cached member would be.
Preferences* g_raw = nullptr;

void BM_PreferencesInstanceAccess(benchmark::State& state) {
  // Declared first, so the directory is removed last, after the engine reset at the end has run.
  TempDir dir;
  tb::engine().reset();
  tb::engine().open_empty_scene().create_object("Preferences").add_component<Preferences>();
  // Points at the very object that Instance() returns, so both loops read the same field. It is
  // valid only until the engine is reset.
  g_raw = Preferences::Instance().get();
  // One pair of clock readings covers 4096 accesses, so the cost of the clock is spread thin.
  constexpr int kBatch = 4096;
  double instance_total = 0, raw_total = 0;
  long long sum = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      sum += Preferences::Instance()->Level();
      // Tells the compiler that memory may have changed. Without it the loop could load the value
      // once and reuse it, leaving nothing to measure.
      benchmark::ClobberMemory();
    }
    double instance = seconds_since(start);
    start = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      sum += g_raw->Level();
      benchmark::ClobberMemory();
    }
    raw_total += seconds_since(start);
    instance_total += instance;
    state.SetIterationTime(instance);
  }
  benchmark::DoNotOptimize(sum);
  // An iteration is a whole batch: 1000 iterations make 4,096,000 accesses, and the per-access
  // figures divide by that.
  const double accesses = double(state.iterations()) * kBatch;
  state.SetItemsProcessed(std::int64_t(accesses));
  state.counters["ns_per_access"] = accesses > 0 ? instance_total / accesses * 1e9 : 0;
  state.counters["raw_ns_per_access"] = accesses > 0 ? raw_total / accesses * 1e9 : 0;
  state.counters["ratio_vs_raw"] = raw_total > 0 ? instance_total / raw_total : 0;
  tb::engine().reset();
}
BENCHMARK(BM_PreferencesInstanceAccess)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
