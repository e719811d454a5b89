// The camera rigs beyond the follow and the sway: the follow without a snap-back, the one-off
// shake, the camera manager's easing and the two screen anchors.
#include <cmath>

#include <gtest/gtest.h>

#include "camera/camera_manager.h"
#include "camera/camera_shake.h"
#include "camera/follow_target.h"
#include "camera/screen_anchors.h"
#include "platform/headless/driver.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"

namespace tb {
namespace {

class CameraRigsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    engine().open_empty_scene("Rigs");
    SceneObject& rig = object("Rig");
    rig.transform().set_position({0, 2, -5});
    SceneObject& cam = object("Camera", &rig);
    cam.set_tag("MainCamera");
    camera = &cam.add_component<Camera>();
  }
  void TearDown() override { engine().reset(); }
  SceneObject& object(const std::string& name, SceneObject* parent = nullptr) {
    return engine().scene()->create_object(name, parent);
  }

  Camera* camera = nullptr;
};

TEST_F(CameraRigsTest, GenericFollowKeepsItsOffsetAndStaysWhereItIsWhenSwitchedOff) {
  SceneObject& target = object("Target");
  SceneObject& follower = object("Follower");
  follower.transform().set_position({1, 0, 0});
  follower.set_active(false);  // enabled with its target set
  FollowTargetGeneric& follow = follower.add_component<FollowTargetGeneric>();
  follow.target.reset(&target);
  follower.set_active(true);
  target.transform().set_position({0, 0, 3});
  headless::step(1);
  EXPECT_EQ(follower.transform().position(), Vec3(1, 0, 3));
  follow.set_enabled(false);
  EXPECT_EQ(follower.transform().position(), Vec3(1, 0, 3));
  // Enabled again, it takes the offset it has now.
  follower.transform().set_position({1, 1, 3});
  follow.set_enabled(true);
  target.transform().set_position({0, 0, 5});
  headless::step(1);
  EXPECT_EQ(follower.transform().position(), Vec3(1, 1, 5));
}

TEST_F(CameraRigsTest, ShakeRunsItsDurationInWholeFramesOnceThenRestsExactlyWhereItStarted) {
  SceneObject& holder = object("Holder");
  holder.transform().set_local_position({0.5f, 0.2f, 0.1f});
  CameraShake& shake = holder.add_component<CameraShake>();  // 0.15 s, 0.4, 0.2
  ASSERT_TRUE(shake.shake);
  const Vec3 start{0.5f, 0.2f, 0.1f};
  int frames = 0;
  bool moved = false;
  while (shake.shake && frames < 100) {
    headless::step(1);
    ++frames;
    moved |= holder.transform().local_position() != start;
    if (shake.shake) EXPECT_EQ(holder.transform().local_position().x, start.x);  // only y and z move
  }
  EXPECT_TRUE(moved);
  EXPECT_GE(float(frames) * headless::kFrameTime, 0.15f - 1e-4f);
  EXPECT_LE(float(frames) * headless::kFrameTime, 0.15f + 2 * headless::kFrameTime);
  EXPECT_EQ(holder.transform().local_position(), start);
  // Once a lifetime: enabled again, it stays still.
  shake.set_enabled(false);
  shake.set_enabled(true);
  EXPECT_FALSE(shake.shake);
}

TEST_F(CameraRigsTest, ManagerEasesTheCameraObjectToTheChosenPose) {
  SceneObject& near = object("Near");
  near.transform().set_position({0, 2, -2});
  near.transform().set_rotation(math::euler({20, 0, 0}));
  SceneObject& start = object("Start");
  start.transform().set_position({0, 2, -5});
  SceneObject& rig = *engine().scene()->find("Rig");
  SceneObject& aim = object("Aim");
  aim.transform().set_position({0, 1, 10});
  rig.set_active(false);  // the follow starts when enabled: it needs its target first
  FollowTarget& follow = rig.add_component<FollowTarget>();
  follow.target.reset(&aim);
  follow.set_enabled(false);
  rig.set_active(true);
  CameraManager& manager = rig.add_component<CameraManager>();
  manager.cameraNearPosition.reset(&near);
  manager.cameraInitialPosition.reset(&start);
  manager.cameraObject.reset(&rig);
  manager.target.reset(&start);

  manager.ShiftCam(false, false);  // neither: the pose stays, the follow is re-aimed, easing starts
  EXPECT_EQ(manager.target.get(), &start);
  EXPECT_EQ(follow.offset, start.transform().position() - aim.transform().position());
  EXPECT_TRUE(manager.setToNearPosition);

  manager.ShiftCam(false, true);
  headless::step_seconds(0.21f);  // the turn is done after 0.2 s of frames
  EXPECT_LT(math::angle_between(rig.transform().rotation(), near.transform().rotation()), 1e-3f);
  EXPECT_NEAR(rig.transform().position().z, -5 + 5 * 0.21f, 0.1f);  // 5 units a second
  headless::step_seconds(1);
  EXPECT_EQ(rig.transform().position(), near.transform().position());  // never past it
  // timeCount is never reset: a second shift turns at once.
  manager.ShiftCam(true, true);  // the starting pose wins
  headless::step(1);
  EXPECT_EQ(manager.target.get(), &start);
  EXPECT_LT(math::angle_between(rig.transform().rotation(), start.transform().rotation()), 1e-3f);
}

TEST_F(CameraRigsTest, AnchorsFollowTheCameraOnScreenAndFaceIt) {
  SceneObject& point = object("Point");
  point.transform().set_position({1, 2, 8});
  SceneObject& label = object("Label");
  FollowWorldPoint& over = label.add_component<FollowWorldPoint>();
  over.target.reset(&point);
  SceneObject& sign = object("Sign");
  sign.transform().set_position({-2, 1, 6});
  sign.add_component<CanvasLookAt>();
  Transform& rig = *camera->transform().parent();
  for (Vec3 turn : {Vec3{0, 0, 0}, Vec3{15, -20, 0}, Vec3{-5, 35, 10}}) {
    SCOPED_TRACE(turn.y);
    rig.set_rotation(math::euler(turn));
    headless::step(1);
    const Vec3 want = camera->world_to_screen(point.transform().position() - Vec3(0, 0.5f, 0));
    EXPECT_LT(math::distance(label.transform().position(), want), 1e-3f);
    const Transform& cam = camera->transform();
    EXPECT_LT(math::distance(sign.transform().forward(), -cam.forward()), 1e-4f);  // towards the viewer
    EXPECT_LT(math::distance(sign.transform().up(), cam.up()), 1e-4f);            // upright as the view is
  }
}

}  // namespace
}  // namespace tb
