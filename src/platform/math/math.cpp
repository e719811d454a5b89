/*
 * Supplies rotation, vector, easing and matrix helpers on top of glm, with angles in degrees at
 * the interface and radians inside. Degenerate input such as zero-length vectors gets fixed
 * results where a plain division would give NaN. The functions keep no state; the damping ones
 * carry their velocity in the caller's variable.
 */
#include "platform/math/math.h"

#include <algorithm>
#include <cmath>

namespace tb::math {

Quat angle_axis(float degrees, Vec3 axis) {
  return glm::angleAxis(degrees * kDegToRad, normalized(axis));
}

Quat euler(Vec3 d) {
  // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
  // euler_angles() relies on this order.
  return angle_axis(d.y, kUp) * angle_axis(d.x, kRight) * angle_axis(d.z, kForward);
}

namespace {
float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  // fmod keeps the sign, so -30 becomes 330. A tiny negative plus 360 can round to exactly 360,
  // which the next line turns into 0.
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vec3 euler_angles(Quat q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row]. M = Ry * Rx * Rz; M(1,2) = -sin(x).
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near a pitch of 90 degrees up or down, yaw and roll turn about the same axis and cannot be
  // told apart; roll is set to 0 and yaw takes the whole turn.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    z = 0;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  Vec3 f = normalized(forward);
  if (f == Vec3(0)) return kIdentity;
  Vec3 r = glm::cross(up, f);
  // When up is parallel to forward the cross product vanishes, so another axis is used: kUp, or
  // kForward if forward itself is nearly vertical.
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Vec3 normalized(Vec3 v) {
  const float len = glm::length(v);
  return len > 1e-7f ? v / len : Vec3(0);
}

Vec2 normalized(Vec2 v) {
  const float len = glm::length(v);
  return len > 1e-7f ? v / len : Vec2(0);
}

float magnitude(Vec3 v) { return glm::length(v); }
float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }

Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (len <= max_step || len < 1e-9f) return to;
  return from + d / len * max_step;
}

float move_towards(float from, float to, float max_step) {
  if (std::abs(to - from) <= max_step) return to;
  return from + (to > from ? max_step : -max_step);
}

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }
Color lerp(Color a, Color b, float t) { return a + (b - a) * clamp01(t); }
Quat slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, clamp01(t)); }

float angle_between(Quat a, Quat b) {
  // q and -q are the same rotation, hence the abs. The min keeps rounding above 1 out of acos.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

float repeat(float t, float length) {
  // floor also handles negatives: repeat(-1, 5) is -1 + 5 = 4.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
  smooth_time = std::max(0.0001f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float x = omega * dt;
  // A cheap approximation of exp(-x), the decay over this step.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float original_to = target;
  const float max_change = max_speed * smooth_time;
  // Limiting the gap limits the speed. The target moves with it, so the real one is kept for the
  // overshoot test.
  change = std::clamp(change, -max_change, max_change);
  target = current - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step passed the target: from 0 towards 10, a result of 10.5 becomes 10 with
  // velocity 0.
  if ((original_to - current > 0.0f) == (out > original_to)) {
    out = original_to;
    velocity = dt > 0 ? (out - original_to) / dt : 0.0f;
  }
  return out;
}

Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed) {
  return {smooth_damp(current.x, target.x, velocity.x, smooth_time, dt, max_speed),
          smooth_damp(current.y, target.y, velocity.y, smooth_time, dt, max_speed),
          smooth_damp(current.z, target.z, velocity.z, smooth_time, dt, max_speed)};
}

Mat4 trs(Vec3 position, Quat rotation, Vec3 scale) {
  Mat4 m = glm::mat4_cast(rotation);
  // Scaling the rotation's columns applies scale before rotation, along the object's own axes.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

}  // namespace tb::math
