// The reduced hammer rig: the throw cycle of the weapon controller without hit resolution.
#include "weapon/hammer_controller.h"

#include <string>

#include "camera/follow_target.h"
#include "camera/main_camera.h"
#include "camera/wobble.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/type_builder.h"
#include "weapon/game_links.h"

namespace tb {

// The strings are the names these members are reached by, so a renamed member should keep its
// string.
TB_COMPONENT(HammerController) {
  t.field("ignoreMe", &HammerController::ignoreMe);
  t.field("wallMask", &HammerController::wallMask);
  t.field("aimMask", &HammerController::aimMask);
  t.field("characterAnimator", &HammerController::characterAnimator, required);
  t.field("holder", &HammerController::holder, required);
  t.field("weaponPosition", &HammerController::weaponPosition, required);
  t.field("opponentPosition", &HammerController::opponentPosition);
  t.field("weaponHolder", &HammerController::weaponHolder, required);
  t.field("windParticles", &HammerController::windParticles);
  t.field("aimPoint", &HammerController::aimPoint);
  t.field("hammmerTrail", &HammerController::hammmerTrail);
  t.field("character", &HammerController::character);
  t.field("FPS", &HammerController::FPS);
  t.field("HammerBoulteningEffect", &HammerController::HammerBoulteningEffect, required);
  t.field("pathFollower", &HammerController::pathFollower);
  t.field("weaponThrowSpeed", &HammerController::weaponThrowSpeed);
  t.field("weaponPullBackSpeed", &HammerController::weaponPullBackSpeed);
  t.field("weaponRotationSpeed", &HammerController::weaponRotationSpeed);
  t.field("maxDistance", &HammerController::maxDistance);
  t.field("hitItemsForce", &HammerController::hitItemsForce);
  t.field("hitTheOpponentForce", &HammerController::hitTheOpponentForce);
  t.field("aimtarget", &HammerController::aimtarget, required);
  t.field("movementLocked", &HammerController::movementLocked);
  t.field("throwRotateTime", &HammerController::throwRotateTime);
  t.field("vibrationAmount", &HammerController::vibrationAmount);
  t.field("change", &HammerController::change);
  t.field("scaleTime", &HammerController::scaleTime);
  t.field("scaleOffset", &HammerController::scaleOffset);
  // Registered by name because a release only sets the attack trigger; the hammer takes off in a
  // separate call to InitiateMovement.
  t.method("InitiateMovement", &HammerController::InitiateMovement);
  t.method("SetPullBack", &HammerController::SetPullBack);
  t.method("VibrateWeapon", &HammerController::VibrateWeapon);
  t.method("ADelay", &HammerController::ADelay);
}

namespace {

// Looked up on each call, so it follows a change of main camera; that camera's object must carry a
// Wobble.
Wobble& camera_wobble() { return main_camera().object().require_component<Wobble>(); }

}  // namespace

void HammerController::on_start() { MeasureAtStart(); }

// The order matters: a release is judged by the move flag as it stood before this frame's movement
// step, and the aim ray is cast last, after the turn and the movement.
void HammerController::on_update() {
  LockTheTarget();
  WeaponMovementForThrowingAndPullingBack();
  AimAnimation();
}

void HammerController::LockTheTarget() {
  // A release while move is set is dropped, not queued, so a hammer on its way cannot be thrown
  // again.
  if (!input::pointer_released() || move) return;
  transform().look_at(aimtarget->position());
  resetRotation = false;
  // Nothing in this method turns the wobble back on.
  camera_wobble().set_enabled(false);
  characterAnimator->set_trigger("attack");
}

void HammerController::AimAnimation() { CastAimRay(); }

void HammerController::InitiateMovement() { TakeOff(holder.get()); }

void HammerController::SetPullBack() {
  // With move false there is nothing to turn back, so a contact outside a throw neither logs nor
  // changes the hammer.
  if (!move) return;
  // Measured before TurnBack, so the log gives the distance at which the return began.
  log_infof("HammerController: turning back %f from the hand",
            double(math::distance(transform().position(), weaponPosition->position())));
  TurnBack();
}

void HammerController::Arrive() { Catch(); }

// Takes effect at once; any delay comes from when the caller makes the call. The camera rig's
// object must carry a FollowTarget.
void HammerController::ADelay() { camera_rig().object().require_component<FollowTarget>().set_enabled(true); }

// The collision's details are ignored: whatever is touched turns a moving hammer back.
void HammerController::on_collision_enter(const Collision&) { start_routine(*this, CollisionRoutine()); }

// SetPullBack comes before the wait, so the wait does not hold it up, and nothing runs afterwards.
// The co_await is also what makes this function a coroutine, which lets it return a Routine
// without a return statement.
Routine HammerController::CollisionRoutine() {
  SetPullBack();
  co_await next_frame();
}

}  // namespace tb
