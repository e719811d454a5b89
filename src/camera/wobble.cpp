/*
 * Turns path length into a sine-driven tilt: each update adds the distance moved since the last
 * one and writes the same angle to pitch and yaw.
 */
#include "camera/wobble.h"

#include <cmath>

#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(Wobble) {
  t.field("amount", &Wobble::amount);
  t.field("speed", &Wobble::speed);
}

void Wobble::on_enable() {
  if (enabled_once_) return;
  enabled_once_ = true;
  lastPos = transform().position();
}

void Wobble::on_update() {
  const Vec3 now = transform().position();
  dist += math::distance(now, lastPos);
  lastPos = now;
  // With speed 1 and amount 10, a distance of about 1.57 gives the full 10 degrees.
  const float s = std::sin(dist * speed) * amount;
  rotation = Vec3(s, s, 0);
  transform().set_local_euler_angles(rotation);
}

}  // namespace tb
