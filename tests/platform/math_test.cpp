/*
 * Checks the conventions and edge cases of the math helpers and the random source. Rotations are
 * compared by the angle between them or by where they send a basis vector, since different Euler
 * triples can describe the same turn. The random tests seed the shared generator first, so their
 * draws repeat from run to run.
 */
#include <gtest/gtest.h>

#include "platform/math/math.h"
#include "platform/random/random.h"

namespace tb {
namespace {

void expect_vec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerRoundTripStaysIn0To360) {
  const Vec3 cases[] = {{0, 0, 0},   {30, 0, 0},  {0, 45, 0},   {0, 0, 60},    {10, 20, 30},
                        {-30, 0, 0}, {0, -90, 0}, {80, 170, 5}, {350, 359, 1}, {45, 270, 300}};
  for (Vec3 e : cases) {
    // Negative input comes back wrapped: -30 degrees reads as 330.
    const Vec3 back = math::euler_angles(math::euler(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    const float angle = math::angle_between(math::euler(back), math::euler(e));
    EXPECT_LT(angle, 0.05f) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(MathTest, AxisConventions) {
  expect_vec(math::euler({0, 90, 0}) * math::kForward, {1, 0, 0});   // positive yaw turns right
  expect_vec(math::euler({90, 0, 0}) * math::kForward, {0, -1, 0});  // positive pitch looks down
  expect_vec(math::euler({0, 0, 90}) * math::kRight, {0, 1, 0});
  // Roll first, then pitch, then yaw.
  const Quat q = math::angle_axis(40, math::kUp) * math::angle_axis(20, math::kRight) *
                 math::angle_axis(10, math::kForward);
  EXPECT_LT(math::angle_between(q, math::euler({20, 40, 10})), 1e-3f);
}

TEST(MathTest, LookRotationPointsForwardAtTheTarget) {
  // Straight up and straight down are included because they are parallel to the usual up vector,
  // which then cannot fix the roll.
  const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
  for (Vec3 d : dirs) expect_vec(math::look_rotation(d) * math::kForward, math::normalized(d));
  EXPECT_EQ(math::look_rotation({0, 0, 0}), math::kIdentity);
}

TEST(MathTest, MoveTowardsNeverOvershootsAndNormalisingZeroGivesZero) {
  expect_vec(math::move_towards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  expect_vec(math::move_towards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
  EXPECT_FLOAT_EQ(math::move_towards(5.0f, 4.0f, 10.0f), 4.0f);
  expect_vec(math::normalized(Vec3(0)), {0, 0, 0});
  EXPECT_EQ(math::normalized(Vec2(0)), Vec2(0));
  // The fraction is clamped: 2 gives the end value 10 and not 20, and slerp treats 5 the same way.
  EXPECT_FLOAT_EQ(math::lerp(0.0f, 10.0f, 2.0f), 10.0f);
  EXPECT_LT(math::angle_between(math::slerp(math::kIdentity, math::euler({0, 90, 0}), 5), math::euler({0, 90, 0})), 1e-3f);
}

TEST(MathTest, SmoothDampConverges) {
  float v = 0, x = 0;
  // v carries the velocity from call to call. 600 steps are 10 seconds, over 33 smoothing times.
  for (int i = 0; i < 600; ++i) x = math::smooth_damp(x, 10, v, 0.3f, 1.0f / 60);
  EXPECT_NEAR(x, 10, 1e-3);
}

TEST(RandomTest, RangesAndSeeding) {
  random::seed(7);
  bool saw_min = false;
  for (int i = 0; i < 2000; ++i) {
    const int n = random::range_int(2, 5);
    EXPECT_GE(n, 2);
    EXPECT_LT(n, 5);  // maximum excluded
    // With three possible values, 2000 draws that all miss the minimum would mean it is excluded.
    saw_min |= n == 2;
    const float f = random::range_float(-1, 1);
    EXPECT_GE(f, -1);
    EXPECT_LE(f, 1);
    EXPECT_LE(glm::length(random::inside_unit_circle()), 1.0f + 1e-6f);
  }
  EXPECT_TRUE(saw_min);
  // An empty range gives its minimum.
  EXPECT_EQ(random::range_int(3, 3), 3);
  random::seed(42);
  const float a = random::value();
  random::seed(42);
  EXPECT_EQ(a, random::value());
}

}  // namespace
}  // namespace tb
