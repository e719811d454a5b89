/*
 * Runs one timed shake as a routine: the first enable records the local position and starts Shake,
 * which moves the object frame by frame and then restores that position.
 */
#include "camera/camera_shake.h"

#include "platform/random/random.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"

namespace tb {

TB_COMPONENT(CameraShake) {
  t.field("duration", &CameraShake::duration);
  t.field("magnitude", &CameraShake::magnitude);
  t.field("smoothTime", &CameraShake::smoothTime);
}

void CameraShake::on_enable() {
  // Tested before anything is recorded, so a later enable neither restarts the shake nor stores a
  // displaced position.
  if (shaken_) return;
  shaken_ = true;
  orignalPosition = transform().local_position();
  shake = start_routine(*this, Shake(duration, magnitude));
}

Routine CameraShake::Shake(float length, float strength) {
  float elapsed = 0;
  while (elapsed < length) {
    const float a = random::range_float(-1, 1);
    const float b = random::range_float(-1, 1);
    const Vec3 here = transform().local_position();
    // vel carries the damping state from frame to frame; a b of -0.5 with strength 0.4 aims y at
    // -0.2.
    transform().set_local_position(
        math::smooth_damp(here, Vec3(here.x, b * strength, a * strength), vel, smoothTime, time::delta()));
    elapsed += time::delta();
    co_await next_frame();
  }
  transform().set_local_position(orignalPosition);
  shake = {};
}

}  // namespace tb
