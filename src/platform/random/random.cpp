#include "platform/random/random.h"

#include <cmath>
#include <random>

namespace tb::random {
namespace {
std::mt19937& engine() {
  static std::mt19937 e(12345u);
  return e;
}
}  // namespace

void seed(std::uint32_t value) { engine().seed(value); }

int range_int(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  std::uniform_int_distribution<int> d(min, max_exclusive - 1);
  return d(engine());
}

float value() {
  // 24 random bits mapped onto [0, 1] so both ends can occur.
  return float(engine()() >> 8) / float((1u << 24) - 1);
}

float range_float(float min, float max) { return min + (max - min) * value(); }

Vec2 inside_unit_circle() {
  const float angle = value() * 6.28318530718f;
  const float radius = std::sqrt(value());
  return {std::cos(angle) * radius, std::sin(angle) * radius};
}

// A point of the disc, normalised, as the blasts and shatters push with it.
Vec3 planar_direction() {
  Vec2 p = inside_unit_circle();
  if (p.x * p.x + p.y * p.y < 1e-12f) p = Vec2(1, 0);
  p = math::normalized(p);
  return {p.x, p.y, 0};
}

}  // namespace tb::random
