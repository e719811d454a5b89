#pragma once
// Time per drawing pass, to see what costs the fill. Each lap first waits for the GPU (glFinish),
// so the work a pass queued is counted to it; that keeps the GPU from overlapping the CPU, so a
// timed frame runs slower than an untimed one. Off, a lap does nothing.
#include <string>

namespace tb {

enum class Pass { game, collect, shadow, sky, opaque, blended, particles, dof, blur, final, ui, swap, count };

class PassClock {
 public:
  void set_on(bool on) { on_ = on; }
  bool on() const { return on_; }
  void lap(Pass pass);  // the time since the last lap goes to this pass
  void frame_done() { frames_ += on_ ? 1 : 0; }
  // `passes: frames=N game_ms=T collect_ms=T ... game_cpu_ms=T ...`: milliseconds summed over
  // the frames timed, first on the clock, then of CPU time over all the process's threads (the
  // software rasteriser's too), which other programs on the machine disturb less.
  std::string report() const;

 private:
  bool on_ = false;
  double last_ = -1;  // seconds, when the last lap ended
  double last_cpu_ = 0;
  double ms_[int(Pass::count)] = {};
  double cpu_ms_[int(Pass::count)] = {};
  long long frames_ = 0;
};

}  // namespace tb
