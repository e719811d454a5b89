/*
 * Both calls end in a loop over engine().frame(); a duration becomes a whole frame count first.
 */
#include "platform/headless/driver.h"

#include <cmath>

#include "platform/scene/engine.h"

namespace tb::headless {

void step(int frames, float frame_time) {
  for (int i = 0; i < frames; ++i) engine().frame(frame_time);
}

void step_seconds(float seconds, float frame_time) {
  // Rounds up, less 1e-4, so a quotient of 30.00001 gives 30 frames, not 31.
  step(int(std::ceil(seconds / frame_time - 1e-4f)), frame_time);
}

}  // namespace tb::headless
