/*
 * Checks a spline measured by distance along its curve, and a follower that moves its object along
 * such a spline as headless frames pass. The follower tests share a fixture whose path lies on a
 * moved and turned object, so the expected positions are in world space. Progress is speed times
 * elapsed time, which turns each frame count into a distance: 30 frames at 2 units a second make 1
 * unit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/headless/driver.h"
#include "platform/path/path.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

using namespace tb;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void expect_near(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(SplinePath, PassesThroughItsPointsAtEvenSpeed) {
  engine().reset();
  Scene& scene = engine().open_empty_scene();
  SplinePath& line = scene.create_object("Line").add_component<SplinePath>();
  // On a straight, evenly spaced line the distance equals z, so the expected values can be read
  // off directly.
  line.set_points({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
  EXPECT_NEAR(line.length(), 3, 1e-4f);
  expect_near(line.point_at(1.5f), {0, 0, 1.5f});
  expect_near(line.point_at(-1), {0, 0, 0});  // clamped to the ends
  expect_near(line.point_at(9), {0, 0, 3});
  expect_near(line.tangent_at(2), math::kForward);

  // Uneven spacing and a sharp turn: the curve still meets every point and equal steps of
  // distance cover equal stretches of curve.
  SplinePath& bend = scene.create_object("Bend").add_component<SplinePath>();
  bend.set_points({{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 4}, {3, 0, 4}, {3, 1, 9}});
  const int n = 2000;
  const float step = bend.length() / n;
  float shortest = 1e9f, longest = 0;
  // Holds the closest any sample came to each control point. Samples lie one step apart, so a
  // curve through the point must have one nearer than a step.
  std::vector<float> nearest(bend.points.size(), 1e9f);
  Vec3 prev = bend.point_at(0);
  for (int i = 0; i <= n; ++i) {
    const Vec3 p = bend.point_at(step * float(i));
    for (std::size_t k = 0; k < bend.points.size(); ++k)
      nearest[k] = std::min(nearest[k], math::distance(p, bend.points[k]));
    if (i > 0) {
      shortest = std::min(shortest, math::distance(p, prev));
      longest = std::max(longest, math::distance(p, prev));
    }
    prev = p;
  }
  for (float d : nearest) EXPECT_LT(d, step);
  // Straight distances between samples cut bends slightly short, so a ratio a little above 1 is
  // allowed.
  EXPECT_LT(longest / shortest, 1.03f);
  expect_near(bend.point_at(bend.length()), {3, 1, 9});
}

class PathFollowerTest : public ::testing::Test {
 public:
  void SetUp() override {
    engine().reset();
    Scene& scene = engine().open_empty_scene();
    // The path object is moved and turned: the follower rides it in world space.
    level = &scene.create_object("Level");
    level->transform().set_position({10, 0, 0});
    // The yaw of 90 turns local +z into world +x, so local (0, 0, 1) lies at world (11, 0, 0).
    level->transform().set_euler_angles({0, 90, 0});
    path = &level->add_component<SplinePath>();
    path->set_points({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    rig = &scene.create_object("Rig");
    follower = &rig->add_component<PathFollower>();
    follower->speed = 2;
    // This places the rig at the start of the path without waiting for a step; the first test
    // relies on it.
    follower->set_path(path);
  }
  void TearDown() override { engine().reset(); }

  Vec3 rig_position() const { return rig->transform().position(); }

  SceneObject* level = nullptr;
  SceneObject* rig = nullptr;
  SplinePath* path = nullptr;
  PathFollower* follower = nullptr;
};

TEST_F(PathFollowerTest, ReachesTheEndAtTheExpectedTimeFacingAlongThePath) {
  expect_near(rig_position(), {10, 0, 0});
  int frames = 0;
  // The frame limit makes a follower that never arrives fail the checks below instead of hanging
  // the run.
  while (!follower->reached_end() && frames < 1000) {
    headless::step(1, kFrame);
    ++frames;
    if (frames == 30) {
      expect_near(rig_position(), {11, 0, 0});  // 2 units/s for 0.5 s, along world +x
      expect_near(rig->transform().forward(), math::kRight);
    }
  }
  // Arrival is seen on whole frames, so it may be off by one.
  EXPECT_NEAR(frames * kFrame, 1.5f, kFrame);  // 3 units at 2 units/s
  expect_near(rig_position(), {13, 0, 0});
  headless::step(10, kFrame);  // stays at the end
  expect_near(rig_position(), {13, 0, 0});
  EXPECT_FLOAT_EQ(follower->distance(), 3);
}

TEST_F(PathFollowerTest, PauseThenResumeKeepsItsPlace) {
  headless::step(30, kFrame);
  follower->pause();
  const Vec3 held = rig_position();
  headless::step(60, kFrame);
  EXPECT_TRUE(follower->is_paused());
  expect_near(rig_position(), held);
  follower->resume();
  headless::step(15, kFrame);
  EXPECT_NEAR(follower->distance(), 1.5f, 1e-3f);  // from 1, another 0.25 s at 2 units/s

  // From 1.5, a quarter second at 2 units a second leads to 2.0, short of the end at 3.
  follower->pause(0.25f);  // moves a quarter second more, then holds
  headless::step(60, kFrame);
  EXPECT_TRUE(follower->is_paused());
  EXPECT_NEAR(follower->distance(), 2.0f, 1e-3f);
  EXPECT_FALSE(follower->reached_end());

  follower->set_speed(4);
  EXPECT_FLOAT_EQ(follower->get_speed(), 4);
}

TEST_F(PathFollowerTest, SetPathRestartsOnTheNewPath) {
  // Two seconds would cover 4 units on a path of 3, so the follower is certain to be at its end.
  headless::step(120, kFrame);
  ASSERT_TRUE(follower->reached_end());
  // Paused on purpose: set_path has to clear the pause as well as the reached end.
  follower->pause();
  SceneObject& next_level = engine().scene()->create_object("Next");
  SplinePath& next = next_level.add_component<SplinePath>();
  next.set_points({{0, 5, 0}, {0, 5, 4}});
  follower->set_path(&next);
  expect_near(rig_position(), {0, 5, 0});  // placed at once
  EXPECT_FALSE(follower->reached_end());
  EXPECT_FALSE(follower->is_paused());
  headless::step(30, kFrame);
  expect_near(rig_position(), {0, 5, 1});
}

TEST_F(PathFollowerTest, HoldsStillWhileItsPathIsHiddenOrTimeIsFrozen) {
  const struct {
    const char* name;
    std::function<void(PathFollowerTest&)> hold, release;
  } cases[] = {
      {"path object inactive", [](PathFollowerTest& t) { t.level->set_active(false); },
       [](PathFollowerTest& t) { t.level->set_active(true); }},
      {"time scale 0", [](PathFollowerTest&) { time::set_scale(0); }, [](PathFollowerTest&) { time::set_scale(1); }},
      {"follower disabled", [](PathFollowerTest& t) { t.follower->set_enabled(false); },
       [](PathFollowerTest& t) { t.follower->set_enabled(true); }},
  };
  // The cases share one follower, so the expected distance builds up through 0.2, 0.4 and 0.6.
  // Time spent held must not be made up after the release, or the second check of a case would
  // read too far.
  float expected = 0;
  for (const auto& c : cases) {
    c.hold(*this);
    headless::step(30, kFrame);
    EXPECT_NEAR(follower->distance(), expected, 1e-3f) << c.name;
    c.release(*this);
    // 6 frames are 0.1 s, which is 0.2 units at speed 2.
    headless::step(6, kFrame);
    expected += 0.2f;
    EXPECT_NEAR(follower->distance(), expected, 1e-3f) << c.name;
  }
}

}  // namespace
