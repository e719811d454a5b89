/*
 * Charges the wall and CPU time between two successive laps to the pass named by the second, so a
 * lap belongs right after the work it measures.
 */
#include "platform/desktop/gl_pass_clock.h"

#include <time.h>

#include <chrono>
#include <cstdio>

#include "platform/desktop/gl_renderer.h"

namespace tb {

void PassClock::lap(Pass pass) {
  if (!on_) return;
  glFinish();
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  const double cpu = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
  // The first lap has no earlier mark to measure from, so it only sets one.
  if (last_ >= 0) {
    ms_[int(pass)] += (now - last_) * 1e3;
    // May outgrow the wall time: two threads busy for 4 ms add 8.
    cpu_ms_[int(pass)] += (cpu - last_cpu_) * 1e3;
  }
  last_ = now;
  last_cpu_ = cpu;
}

std::string PassClock::report() const {
  // In the order of Pass; one added there without a name here leaves a null pointer for %s.
  static const char* names[int(Pass::count)] = {"game", "collect", "shadow", "sky",  "opaque", "blended", "particles",
                                                "dof",  "blur",    "final",  "ui",   "swap"};
  std::string out = "passes: frames=" + std::to_string(frames_);
  char buf[64];
  for (int i = 0; i < int(Pass::count); ++i) {
    std::snprintf(buf, sizeof buf, " %s_ms=%.1f", names[i], ms_[i]);
    out += buf;
  }
  for (int i = 0; i < int(Pass::count); ++i) {
    std::snprintf(buf, sizeof buf, " %s_cpu_ms=%.1f", names[i], cpu_ms_[i]);
    out += buf;
  }
  return out;
}

}  // namespace tb
