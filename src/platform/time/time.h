#pragma once
// Game time, timers invoked by method name, and routines (C++20 coroutines).
// Notes: frame time is scaled by the global time scale; unscaled time is not. Inside physics
//        hooks delta() is the fixed step. Timers and time waits use game time unless unscaled.
#include "platform/time/routine.h"
#include "platform/time/timers.h"

namespace tb::time {

float delta();                   // seconds of game time this frame (fixed step in physics hooks)
float unscaled_delta();          // real seconds this frame
double now();                    // game time since start
double unscaled_now();
float scale();                   // global time scale
void set_scale(float scale);     // 0 freezes game time, physics, timers and tweens
float fixed_step();              // physics step length, default 0.02
void set_fixed_step(float seconds);
long long frame_count();

}  // namespace tb::time
