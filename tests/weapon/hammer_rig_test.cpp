// The reduced hammer rig, from its template: a release throws, the hammer flies to the aim point
// and comes home into the hand, and any contact on the way only sends it home.
#include <gtest/gtest.h>

#include "../helpers/prefs_sandbox.h"
#include "camera/wobble.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/input/input.h"
#include "platform/path/path.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "weapon/hammer_controller.h"
#include "weapon/player_animation_events.h"

namespace tb {
namespace {

class HammerRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    content::set_root(TB_SOURCE_DIR "/content");
    ASSERT_TRUE(physics::load_layers(content::root() + "/physics/layers.json"));
    engine().open_empty_scene("HammerRig");
    SceneObject& cam = engine().scene()->create_object("Camera");
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    wobble = &cam.add_component<Wobble>();
    const SceneObject* tpl = resources::load("Player/HammerRig");
    ASSERT_NE(tpl, nullptr);
    rig = &instantiate(*tpl);
    hammer = rig->get_component_in_children<HammerController>();
    ASSERT_NE(hammer, nullptr);
    headless::step(2);
  }
  void TearDown() override {
    input::script().clear();
    engine().reset();
    resources::clear();
  }
  void release() {
    input::script().press({540, 900}).release();
    headless::step(2);
  }
  float from_hand() const { return math::distance(hammer->transform().position(), hammer->weaponPosition->position()); }

  testing::PrefsSandbox sandbox;
  SceneObject* rig = nullptr;
  HammerController* hammer = nullptr;
  Wobble* wobble = nullptr;
};

TEST_F(HammerRigTest, ThrowFliesToTheAimPointAndBackIntoTheHand) {
  const Vec3 aim = hammer->aimtarget->position();
  EXPECT_TRUE(hammer->object().require_component<BoxCollider>().is_trigger);
  release();
  EXPECT_FALSE(wobble->enabled());
  // The throw's "ThrowWeapon" event launches it, under the rig's holder.
  headless::step_seconds(0.4f);
  ASSERT_TRUE(hammer->move);
  EXPECT_FALSE(hammer->pullBack);
  EXPECT_EQ(hammer->transform().parent(), hammer->holder.get());
  EXPECT_FALSE(hammer->object().require_component<BoxCollider>().is_trigger);
  EXPECT_TRUE(hammer->HammerBoulteningEffect->object().active_self());
  EXPECT_EQ(hammer->tar, aim);
  // Out to the aim point at 4.5 units a second, then home at 8.
  bool turned = false;
  float nearest = 1e9f;
  for (int f = 0; f < 60 * 6 && hammer->move; ++f) {
    headless::step(1);
    nearest = std::min(nearest, math::distance(hammer->transform().position(), aim));
    turned |= hammer->pullBack;
  }
  EXPECT_TRUE(turned);
  EXPECT_LT(nearest, 0.01f);
  EXPECT_FALSE(hammer->move);
  EXPECT_LT(from_hand(), 1e-3f);
  EXPECT_EQ(hammer->transform().parent(), hammer->weaponHolder.get());
  EXPECT_TRUE(hammer->object().require_component<BoxCollider>().is_trigger);
  EXPECT_FALSE(hammer->HammerBoulteningEffect->object().active_self());
  // Seated after the catch's recoil, and the next release throws again.
  headless::step_seconds(0.3f);
  EXPECT_FALSE(hammer->movementLocked);
  release();
  headless::step_seconds(0.4f);
  EXPECT_TRUE(hammer->move);
}

TEST_F(HammerRigTest, AnyContactOnlySendsItHome) {
  // A solid box across the line, three units out, on the live opponents' layer.
  SceneObject& block = engine().scene()->create_object("Block");
  block.set_layer(11);
  const Vec3 hand = hammer->weaponPosition->position();
  const Vec3 aim = hammer->aimtarget->position();
  block.transform().set_position(hand + math::normalized(aim - hand) * 3.0f);
  block.add_component<BoxCollider>().size = {3, 3, 0.4f};
  headless::step(1);
  release();
  float farthest = 0;
  int turns = 0;
  bool was_back = false;
  for (int f = 0; f < 60 * 5 && (hammer->move || f < 30); ++f) {
    headless::step(1);
    farthest = std::max(farthest, from_hand());
    if (hammer->pullBack && !was_back) ++turns;
    was_back = hammer->pullBack;
  }
  EXPECT_EQ(turns, 1);
  EXPECT_LT(farthest, 3.5f);  // turned at the block, far short of the aim point 9 out
  EXPECT_FALSE(hammer->move);
  EXPECT_LT(from_hand(), 1e-3f);
  EXPECT_TRUE(block.active_self());
}

TEST_F(HammerRigTest, ItsReceiverLeavesThePathFollowerRunning) {
  PathFollower& follower = rig->add_component<PathFollower>();
  PlayerAnimationEvents1& events = *rig->get_component_in_children<PlayerAnimationEvents1>();
  events.PauseMovementOfFPS();
  events.Slomo();
  EXPECT_FALSE(follower.is_paused());
  EXPECT_FALSE(hammer->move);
}

}  // namespace
}  // namespace tb
