// The crosshair of the real play scene stands where the throw strikes: over the aim point when
// nothing is in the way, and over the spot the flight meets something nearer.
#include <cmath>

#include <gtest/gtest.h>

#include "../helpers/prefs_sandbox.h"
#include "core/reference_manager.h"
#include "input/move_the_player.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/render/render.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {
namespace {

class CrosshairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    content::set_root(TB_SOURCE_DIR "/content");
    ASSERT_TRUE(physics::load_layers(content::root() + "/physics/layers.json"));
    prefs::set_int("justLoaded", -1);  // straight into the level
    prefs::set_int("level", 1);
    ASSERT_TRUE(scenes::load("GamePlay"));
    headless::step(2);
    weapon = ThrowWeaponController::Instance().get();
    ASSERT_NE(weapon, nullptr);
    // Standing where the level starts, free to throw.
    ReferenceManager::Instance()->FPS->object().require_component<MoveThePlayer>().move = false;
    weapon->movementLocked = false;
    headless::step(2);
  }
  void TearDown() override {
    input::script().clear();
    engine().reset();
    resources::clear();
  }
  Vec2 crosshair() const { return Vec2(UiManager::Instance()->aimIdleImg->transform().position()); }
  Vec2 on_screen(Vec3 world) const { return Vec2(Camera::main()->world_to_screen(world)); }

  testing::PrefsSandbox sandbox;
  ThrowWeaponController* weapon = nullptr;
};

TEST_F(CrosshairTest, OverTheAimPointWhenNothingIsInTheWay) {
  ASSERT_TRUE(UiManager::Instance()->aimIdleImg->active_in_hierarchy());
  // Turned about, the crosshair keeps up within the frame.
  ReferenceManager::Instance()->fps_Holder->set_local_euler_angles({-8, 20, 0});
  for (int i = 0; i < 3; ++i) {
    headless::step(1);
    EXPECT_LT(glm::distance(crosshair(), on_screen(weapon->aimtarget->position())), 2.0f);
  }
}

TEST_F(CrosshairTest, OverTheSpotTheFlightMeetsAtTheDistancesALevelUses) {
  for (float d : {4.0f, 6.0f, 8.0f}) {
    SCOPED_TRACE(d);
    // A wall across the line from the hand to the aim point, d units out.
    const Vec3 hand = weapon->transform().position();
    const Vec3 aim = weapon->aimtarget->position();
    const Vec3 along = math::normalized(aim - hand);
    SceneObject& wall = engine().scene()->create_object("Wall");
    wall.set_layer(14);
    wall.transform().set_position(hand + along * d);
    wall.transform().set_rotation(math::look_rotation(along));
    wall.add_component<BoxCollider>().size = {6, 6, 0.2f};
    headless::step(2);
    const Vec2 mark = crosshair();
    // The throw's line from where the hammer leaves the hand crosses the wall's face here.
    input::script().press({540, 900}).release();
    for (int f = 0; f < 60 && !weapon->move; ++f) headless::step(1);
    ASSERT_TRUE(weapon->move);
    const Vec3 from = weapon->transform().position(), to = weapon->tar;
    const Vec3 face = wall.transform().position() - along * 0.1f;
    const float t = glm::dot(face - from, along) / glm::dot(to - from, along);
    const Vec3 strike = from + (to - from) * t;
    // The hand swings forward before letting go, so the line starts a little off the aim ray's:
    // within the crosshair's dot (34 pixels across) at 4 units, closer further out.
    EXPECT_LT(glm::distance(mark, on_screen(strike)), d < 5 ? 17.0f : 8.0f);
    // Well off the mark would be the aim point's own projection, for a near wall.
    if (d < 6) {
      EXPECT_GT(glm::distance(on_screen(aim), on_screen(strike)), 40.0f);
    }
    for (int f = 0; f < 60 * 4 && weapon->move; ++f) headless::step(1);
    destroy_now(wall);
    headless::step_seconds(0.5f);
    weapon->movementLocked = false;
  }
}

}  // namespace
}  // namespace tb
