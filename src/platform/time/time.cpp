/*
 * Free functions that read and adjust the engine's clock and keep no state themselves.
 */
#include "platform/time/time.h"

#include "platform/scene/engine.h"

namespace tb::time {

float delta() { return engine().clock().delta; }
float unscaled_delta() { return engine().clock().unscaled_delta; }
double now() { return engine().clock().time; }
double unscaled_now() { return engine().clock().unscaled_time; }
float scale() { return engine().clock().scale; }
// A negative scale becomes 0.
void set_scale(float s) { engine().clock().scale = s < 0 ? 0 : s; }
float fixed_step() { return engine().clock().fixed_step; }
void set_fixed_step(float seconds) {
  // Zero or negative steps are ignored and the old one stays.
  if (seconds > 0) engine().clock().fixed_step = seconds;
}
long long frame_count() { return engine().clock().frame; }

}  // namespace tb::time
