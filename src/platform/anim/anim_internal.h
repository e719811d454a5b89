#pragma once
// Internal to the animation module: the one conversion of rotation keys, shared by the parser
// (which keeps each key's quaternion) and the sampler (which converts what lies between keys),
// and the samples a frame's animators share.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math/math.h"

namespace tb {
struct AnimClip;
}

namespace tb::anim_detail {

// math::euler spelled out with half angles: the hot path of a figure is one of these per joint.
inline Quat euler_fast(Vec3 degrees) {
  const Vec3 h = degrees * (0.5f * math::kDegToRad);
  const float sx = std::sin(h.x), cx = std::cos(h.x), sy = std::sin(h.y), cy = std::cos(h.y);
  const float sz = std::sin(h.z), cz = std::cos(h.z);
  return Quat(cy * cx * cz + sx * sy * sz, cz * cy * sx + cx * sy * sz, cz * cx * sy - cy * sx * sz,
              cy * cx * sz - cz * sx * sy);
}

// A track's value at a time, and for a rotation track its quaternion.
struct TrackSample {
  Vec3 value{0};
  Quat rotation{1, 0, 0, 0};
};

// The clips sampled in a frame, shared by the animators that play the same clip at the same time:
// figures that started together stay in step, about half the tracks a level samples. Cleared
// every frame, so no entry outlives its clip. Its room is fixed when made: past it, a clip is
// sampled without being kept, and nothing is allocated.
class ClipSamples {
 public:
  ClipSamples();
  void clear() {
    entries_.clear();
    samples_.clear();
  }
  // One per track of the clip, in its order; valid until the next call.
  const TrackSample* at(const AnimClip& clip, float t);

 private:
  struct Entry {
    const AnimClip* clip;
    std::uint32_t t;  // bits of the time
    std::uint32_t first;
  };
  std::vector<Entry> entries_;
  std::vector<TrackSample> samples_;
  std::vector<TrackSample> unkept_;
};

}  // namespace tb::anim_detail
