// The home screen's cut scene: its pass every duration + 2 s, the knock-over, and the stop when
// its object is hidden.
#include <gtest/gtest.h>

#include "platform/anim/anim.h"
#include "platform/time/time.h"
#include "../helpers/play_scene.h"
#include "world/cut_scene_manager.h"

namespace tb::testing {
namespace {

// The cast on the play scene's cut-scene object: a villain with an animator and a two-bone
// ragdoll over a floor, the girl, and the hammer 6 units to his left.
struct Cast {
  CutSceneManager* scene = nullptr;
  SceneObject* villain = nullptr;
  SceneObject* hammer = nullptr;
  Rigidbody* hips = nullptr;
  Rigidbody* chest = nullptr;
  Vec3 hammerStart{-6, 1.5f, 8};

  explicit Cast(PlayScene& s) {
    SceneObject& root = *s.refs->homeScreenCutScene;
    SceneObject& floor = s.obj("Floor", &root);
    floor.transform().set_position({0, -0.5f, 8});
    floor.add_component<BoxCollider>().size = {20, 1, 20};
    villain = &s.obj("Villain", &root);
    villain->transform().set_position({0, 0, 8});
    villain->add_component<Animator>();
    auto bone = [&](const char* name, SceneObject& parent, Vec3 local) -> Rigidbody& {
      SceneObject& b = s.obj(name, &parent);
      b.set_layer(22);
      b.transform().set_local_position(local);
      b.add_component<BoxCollider>().size = {0.4f, 0.4f, 0.3f};
      Rigidbody& body = b.add_component<Rigidbody>();
      body.is_kinematic = true;
      body.use_gravity = false;
      return body;
    };
    hips = &bone("Hips", *villain, {0, 0.9f, 0});
    chest = &bone("Chest", hips->object(), {0, 0.5f, 0});
    SceneObject& girl = s.obj("Girl", &root);
    girl.add_component<Animator>();
    hammer = &s.obj("Hammer", &root);
    hammer->transform().set_position(hammerStart);
    scene = &root.add_component<CutSceneManager>();
    scene->villain.reset(villain);
    scene->girl.reset(&girl);
    scene->hammer.reset(hammer);
    scene->forcePoint.reset(&hips->object());
    scene->force = 3;
  }
};

class CutSceneTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    store([](Preferences& p) { p.JustLoaded(1); });  // the home state shows the cut scene
  }
};

TEST_F(CutSceneTest, EachPassFliesTheHammerInAndKnocksTheVillainOverEveryThreePointTwoSeconds) {
  PlayScene s;
  Cast c(s);
  s.open();
  ASSERT_TRUE(s.refs->homeScreenCutScene->active_self());
  EXPECT_FALSE(s.ui->OpponentsPanel().active_self());
  EXPECT_FALSE(s.ui->HealthBarFrame().active_self());
  EXPECT_FALSE(s.ui->aimIdleImg->active_self());
  const Quat start = c.hammer->transform().rotation();

  // In flight: spinning, at its own height, short of the villain, who still stands.
  headless::step_seconds(0.6f);
  EXPECT_TRUE(c.hammer->active_self());
  EXPECT_GT(math::angle_between(c.hammer->transform().rotation(), start), 1.0f);
  EXPECT_NEAR(c.hammer->transform().position().y, c.hammerStart.y, 1e-4f);
  EXPECT_LT(c.hammer->transform().position().x, -0.1f);
  EXPECT_TRUE(c.villain->get_component<Animator>()->enabled());
  EXPECT_TRUE(c.hips->is_kinematic);

  // Arrivals hide the hammer and hand the villain to his ragdoll, pushed right and up; each
  // new pass shows the hammer again with the villain whole.
  std::vector<double> arrivals, passes;
  bool shown = c.hammer->active_self();
  for (int f = 0; f < 60 * 10; ++f) {
    headless::step(1);
    const bool now = c.hammer->active_self();
    if (shown && !now) {
      arrivals.push_back(time::now());
      EXPECT_FALSE(c.villain->get_component<Animator>()->enabled());
      EXPECT_FALSE(c.hips->is_kinematic);
      EXPECT_FALSE(c.chest->is_kinematic);
      EXPECT_GT(c.hips->velocity().x, 0.3f);
      EXPECT_GT(c.hips->velocity().y, 0.3f);
    }
    if (!shown && now) {
      passes.push_back(time::now());
      EXPECT_TRUE(c.villain->get_component<Animator>()->enabled());
      EXPECT_TRUE(c.hips->is_kinematic);
      EXPECT_NEAR(math::distance(c.hips->transform().local_position(), {0, 0.9f, 0}), 0, 1e-4f);
    }
    shown = now;
  }
  ASSERT_EQ(arrivals.size(), 3u);
  ASSERT_EQ(passes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(passes[i] - arrivals[i], 2.0, 0.04);  // lying 2 s
    if (i > 0) EXPECT_NEAR(arrivals[i] - arrivals[i - 1], 3.2, 0.04);
  }
}

TEST_F(CutSceneTest, HidingMidFlightStopsTheHammerAndEveryTweenShowingAgainStartsClean) {
  PlayScene s;
  Cast c(s);
  s.open();
  headless::step_seconds(0.5f);
  // Someone else's tween: hiding the cut scene kills every tween of the game.
  SceneObject& other = s.obj("Other");
  Tween::move(other.transform(), {10, 0, 0}, 5);
  const Vec3 midFlight = c.hammer->transform().position();
  ASSERT_GT(math::distance(midFlight, c.hammerStart), 0.5f);

  s.refs->homeScreenCutScene->set_active(false);
  EXPECT_EQ(Tween::active_count(), 0);
  headless::step_seconds(4);  // more than a pass: none comes
  EXPECT_EQ(other.transform().position(), Vec3(0));
  EXPECT_EQ(c.hammer->transform().position(), midFlight);

  // Shown again: a pass at once, from the clean pose, and the loop goes on.
  s.refs->homeScreenCutScene->set_active(true);
  headless::step(1);
  EXPECT_TRUE(c.hammer->active_self());
  EXPECT_LT(math::distance(c.hammer->transform().position(), c.hammerStart), 0.4f);  // a frame of flight
  headless::step_seconds(1.3f);
  EXPECT_FALSE(c.hammer->active_self());
  EXPECT_FALSE(c.hips->is_kinematic);
  headless::step_seconds(2.0f);
  EXPECT_TRUE(c.hammer->active_self());
  EXPECT_TRUE(c.hips->is_kinematic);
}

}  // namespace
}  // namespace tb::testing
