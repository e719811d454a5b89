#pragma once
// Seeded random numbers shared by the whole game; one generator so a seed reproduces a run.
// Notes: range_int excludes its maximum; range_float includes both ends.
#include <cstdint>

#include "platform/math/math.h"

namespace tb::random {

void seed(std::uint32_t value);               // restart the sequence
int range_int(int min, int max_exclusive);    // min when max <= min
float range_float(float min, float max);      // inclusive of both ends
float value();                                // 0..1 inclusive
Vec2 inside_unit_circle();                    // uniform in the disc; may be exactly zero
Vec3 planar_direction();                      // unit length in the world x-y plane (z 0)

}  // namespace tb::random
