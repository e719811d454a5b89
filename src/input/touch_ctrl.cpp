/*
 * Turns the first finger's drag into limited pitch and yaw. A moved frame scales the axes into
 * steps, adds them to the holder's present angles, clamps the result and eases towards it. Since
 * each step starts from the present angles, no unfinished turn is carried over.
 */
#include "input/touch_ctrl.h"

#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"

namespace tb {

TB_COMPONENT(TouchCtrl) {
  t.field("sensitivity", &TouchCtrl::sensitivity);
  t.field("timeCount", &TouchCtrl::timeCount);
  t.field("minX", &TouchCtrl::minX);
  t.field("maxX", &TouchCtrl::maxX);
  t.field("minY", &TouchCtrl::minY);
  t.field("maxY", &TouchCtrl::maxY);
}

float TouchCtrl::Wrap(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  // For example, 350 becomes -10 and -190 becomes 170.
  if (r > 180) r -= 360;
  else if (r < -180) r += 360;
  return r;
}

void TouchCtrl::on_create() {
  initialPosition = transform().position();
  initialRotation = transform().rotation();
}

void TouchCtrl::on_enable() {
  if (enabled_once_) return;
  enabled_once_ = true;
  sensitivity = Preferences::Instance()->Sensitivity();
}

void TouchCtrl::on_update() {
  if (input::touch_count() == 0) return;
  firstFinger = input::touch(0);
  if (firstFinger.phase != input::TouchPhase::moved) return;
  x = input::axis("Mouse X") * sensitivity * time::delta();
  y = input::axis("Mouse Y") * sensitivity * time::delta();

  Transform& holder = transform();
  const Vec3 local = holder.local_euler_angles();
  // Local angles may be read back as 0 to 360, so a pitch of -10 can arrive as 350; without Wrap
  // the clamp would throw it to maxX.
  xRotation = std::clamp(Wrap(local.x - y), minX, maxX);
  yRotation = std::clamp(Wrap(local.y + x), minY, maxY);
  targetRotation = math::euler({xRotation, yRotation, local.z});
  holder.set_local_rotation(math::slerp(holder.local_rotation(), targetRotation, timeCount));
  const Vec3 settled = holder.local_euler_angles();
  // Easing between two rotations can bring in some roll, so it is cleared after the turn.
  holder.set_local_euler_angles({settled.x, settled.y, 0});
  x = 0;
  y = 0;
}

}  // namespace tb
