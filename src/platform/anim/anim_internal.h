#pragma once
// Internal to the animation module: the one conversion of rotation keys, shared by the parser
// (which keeps each key's quaternion) and the sampler (which converts what lies between keys).
#include <cmath>

#include "platform/math/math.h"

namespace tb::anim_detail {

// math::euler spelled out with half angles: the hot path of a figure is one of these per joint.
inline Quat euler_fast(Vec3 degrees) {
  const Vec3 h = degrees * (0.5f * math::kDegToRad);
  const float sx = std::sin(h.x), cx = std::cos(h.x), sy = std::sin(h.y), cy = std::cos(h.y);
  const float sz = std::sin(h.z), cz = std::cos(h.z);
  return Quat(cy * cx * cz + sx * sy * sz, cz * cy * sx + cx * sy * sz, cz * cx * sy - cy * sx * sz,
              cy * cx * sz - cz * sx * sy);
}

}  // namespace tb::anim_detail
