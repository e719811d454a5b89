// Windowed play on the software rasteriser, as a phone's weak GPU would see it: the game's own
// program, 540x960, LIBGL_ALWAYS_SOFTWARE=1, on the first four cores this process may use (under
// `taskset -c 2-14 ./bench`, cores 2 to 5). The bot plays Level1 without the frame cap. Two runs of
// different lengths are timed and the frames between their ends give the rate, so start-up,
// shader builds and the home screen drop out. Needs a display (./bench starts Xvfb when none).
#include <benchmark/benchmark.h>

#if defined(TB_HAS_DESKTOP) && defined(TB_THROWBACK_BIN)
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Run {
  bool ok = false;
  long long frames = 0;
  double wall = 0;  // the program's own count, from its summary line
  double cpu = 0;   // user and system seconds of the program and its threads
  std::string passes;  // with timed passes, the `passes:` line
  std::string error;
};

double cpu_of_children() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// The first four cores of this process's set.
cpu_set_t four_cores() {
  cpu_set_t all, four;
  CPU_ZERO(&four);
  if (sched_getaffinity(0, sizeof all, &all) != 0) return four;
  for (int c = 0, n = 0; c < CPU_SETSIZE && n < 4; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &four);
      ++n;
    }
  return four;
}

Run play(long long frames, bool timed = false) {
  Run r;
  std::string tmpl = (std::filesystem::temp_directory_path() / "tb_window_bench_XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    r.error = "no temporary directory";
    return r;
  }
  const std::string shot = tmpl + "/shot.png", n = std::to_string(frames);
  int out[2];
  if (pipe(out) != 0) {
    r.error = "no pipe";
    return r;
  }
  const double cpu0 = cpu_of_children();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const cpu_set_t cores = four_cores();
    sched_setaffinity(0, sizeof cores, &cores);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    execl(TB_THROWBACK_BIN, TB_THROWBACK_BIN, "--autoplay", "--levels", "1", "--frames", n.c_str(), "--screenshot",
          shot.c_str(), "--content", TB_SOURCE_DIR "/content", "--data-dir", tmpl.c_str(),
          timed ? "--pass-times" : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t k; (k = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(k));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.cpu = cpu_of_children() - cpu0;
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  const std::size_t at = text.rfind("autoplay: ");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
    r.error = "the game did not finish (status " + std::to_string(status) + ")";
    return r;
  }
  const std::size_t f = text.find("frames=", at), w = text.find("wall_seconds=", at);
  if (f == std::string::npos || w == std::string::npos) {
    r.error = "no frames or wall_seconds in the summary line";
    return r;
  }
  r.frames = std::atoll(text.c_str() + f + 7);
  r.wall = std::atof(text.c_str() + w + 13);
  if (const std::size_t p = text.rfind("passes: "); p != std::string::npos)
    r.passes = text.substr(p, text.find('\n', p) - p);
  r.ok = true;
  return r;
}

void BM_WindowedSoftwareFps(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  constexpr long long kShort = 480, kLong = 840;  // Level1 is in play by frame 480
  double wall = 0, cpu = 0;
  long long frames = 0;
  for (auto _ : state) {
    const Run a = play(kShort), b = play(kLong);
    if (!a.ok || !b.ok) {
      state.SkipWithError((a.ok ? b : a).error.c_str());
      return;
    }
    const double w = b.wall - a.wall;
    wall += w;
    cpu += b.cpu - a.cpu;
    frames += b.frames - a.frames;
    state.SetIterationTime(w);
  }
  state.counters["fps"] = double(frames) / wall;
  state.counters["ms_per_frame"] = wall / double(frames) * 1e3;
  state.counters["cpu_ms_per_frame"] = cpu / double(frames) * 1e3;  // all threads, all four cores
}
BENCHMARK(BM_WindowedSoftwareFps)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The value after `key=` in a `passes:` line, 0 when absent.
double field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(" " + key + "=");
  return at == std::string::npos ? 0 : std::atof(line.c_str() + at + key.size() + 2);
}

// Where the frame goes, pass by pass, over the same frames of play as above: each counter is
// milliseconds per frame. Each pass waits for the GPU before the next starts, so these sum to
// more than an untimed frame (the GPU no longer overlaps the CPU).
void BM_WindowedSoftwarePasses(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  constexpr long long kShort = 480, kLong = 840;
  static const char* passes[] = {"game", "collect", "shadow", "sky", "opaque", "blended", "particles",
                                 "dof",  "blur",    "final",  "ui",  "swap"};
  for (auto _ : state) {
    const Run a = play(kShort, true), b = play(kLong, true);
    if (!a.ok || !b.ok || a.passes.empty() || b.passes.empty()) {
      state.SkipWithError(!a.ok || !b.ok ? (a.ok ? b : a).error.c_str() : "no passes line");
      return;
    }
    const double frames = field(b.passes, "frames") - field(a.passes, "frames");
    double total = 0;
    for (const char* p : passes) {
      const std::string key = std::string(p) + "_ms";
      const double ms = (field(b.passes, key) - field(a.passes, key)) / frames;
      state.counters[key] = ms;
      total += ms;
    }
    state.counters["total_ms"] = total;
    state.SetIterationTime(total * 1e-3);
  }
}
BENCHMARK(BM_WindowedSoftwarePasses)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
