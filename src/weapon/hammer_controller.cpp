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
  t.method("InitiateMovement", &HammerController::InitiateMovement);
  t.method("SetPullBack", &HammerController::SetPullBack);
  t.method("VibrateWeapon", &HammerController::VibrateWeapon);
  t.method("ADelay", &HammerController::ADelay);
}

namespace {

// Below this the hammer sits on the aim point and the direction to it means nothing.
constexpr float kMinAimLength = 1e-4f;

Wobble& camera_wobble() { return main_camera().object().require_component<Wobble>(); }

}  // namespace

void HammerController::on_start() {
  diff = weaponPullBackSpeed / weaponThrowSpeed;
  orignalScale = transform().lossy_scale().x;
  initialRotaion = transform().rotation();
}

void HammerController::on_update() {
  LockTheTarget();
  WeaponMovementForThrowingAndPullingBack();
  AimAnimation();
}

void HammerController::LockTheTarget() {
  if (!input::pointer_released() || move) return;
  transform().look_at(aimtarget->position());
  resetRotation = false;
  camera_wobble().set_enabled(false);
  characterAnimator->set_trigger("attack");
}

void HammerController::AimAnimation() {
  const Vec3 to_aim = aimtarget->position() - transform().position();
  const float length = math::magnitude(to_aim);
  if (length >= kMinAimLength) aimDirection = to_aim / length;
  const bool met = math::magnitude(aimDirection) > 0 &&
                   physics::raycast(transform().position(), aimDirection, 50, std::uint32_t(aimMask), hit);
  if (!met) hit = RaycastHit{};
}

void HammerController::InitiateMovement() {
  tar = aimtarget->position();
  if (weaponRotationSpeed < 0) weaponRotationSpeed = -weaponRotationSpeed;
  transform().set_parent(holder.get(), true);
  once = once1 = once2 = once3 = once6 = once8 = true;
  movementLocked = true;
  move = true;
  HammerBoulteningEffect->object().set_active(true);
  object().require_component<BoxCollider>().is_trigger = false;
  weaponRotation = true;
  frontRotateTime = 0;
}

void HammerController::WeaponMovementForThrowingAndPullingBack() {
  if (!move) return;
  if (pullBack) PullWeaponBack();
  else ThrowWeapon();
}

void HammerController::ThrowWeapon() {
  Transform& w = transform();
  if (scaling) w.set_local_scale(w.local_scale() + Vec3(change));
  w.set_position(math::move_towards(w.position(), tar, weaponThrowSpeed * time::delta()));
  if (math::distance(w.position(), tar) < 0.001f) SetPullBack();
  if (math::distance(weaponPosition->position(), w.position()) > maxDistance) SetPullBack();
}

void HammerController::WeaponRotation() {
  if (weaponRotation) {
    frontRotateTime += time::fixed_step();
    transform().rotate_around_axis(math::kRight, weaponRotationSpeed * time::fixed_step(), Space::self);
    if (frontRotateTime >= throwRotateTime && once1) {
      weaponRotation = false;
      frontRotateTime = 0;
      VibrateWeapon();
      once1 = false;
    }
  } else if (normalizeRoatation) {
    timeCount1 += time::fixed_step();
    transform().set_rotation(math::slerp(transform().rotation(), weaponPosition->rotation(), timeCount1));
  }
}

void HammerController::VibrateWeapon() {
  const Vec3 a = aimtarget->position();
  transform().look_at({a.x, a.y - 90, a.z});
  if (shakeTween) shakeTween.kill();
  ShakeOptions o;
  o.vibrato = 10;
  o.randomness = 90;
  o.fade_out = true;
  o.mode = ShakeMode::full;
  shakeTween = Tween::shake_rotation(transform(), vibrationAmount, 5.0f, o).set_link(*this);
}

void HammerController::SetPullBack() {
  if (!move) return;
  log_info("HammerController: turning back " + std::to_string(math::distance(transform().position(), weaponPosition->position())) +
           " from the hand");
  frontRotateTime = 0;
  weaponRotation = true;
  weaponRotationSpeed = -weaponRotationSpeed;
  once1 = false;
  if (shakeTween) shakeTween.kill();
  pullBack = true;
}

void HammerController::PullWeaponBack() {
  Transform& w = transform();
  if (scaling) w.set_local_scale(w.local_scale() - Vec3(change * diff));
  const Vec3 hand = weaponPosition->position();
  w.set_position(math::move_towards(w.position(), hand, weaponPullBackSpeed * time::delta()));
  const float d = math::distance(w.position(), hand);
  if (d <= 2.8f && once8) {
    once8 = false;
    // The hand opens for the catch as the hammer comes in, not while it is still far out.
    characterAnimator->set_trigger("catch");
  }
  if (d <= 1.5f && once3) {
    once3 = false;
    weaponRotation = false;
    normalizeRoatation = true;
  }
  if (d <= 0.001f && once) Arrive();
}

void HammerController::Arrive() {
  scaling = false;
  transform().set_local_scale(Vec3(orignalScale));
  weaponRotation = false;
  resetRotation = false;
  once = false;
  move = false;
  pullBack = false;
  HammerBoulteningEffect->object().set_active(false);
  transform().set_parent(weaponHolder.get(), true);
  object().require_component<BoxCollider>().is_trigger = true;

  ShakeOptions o;
  o.vibrato = 10;
  o.randomness = 90;
  o.snapping = false;
  o.fade_out = true;
  o.mode = ShakeMode::full;
  Tween::shake_position(characterAnimator->transform(), 0.2f, 0.05f, o).set_link(*this).on_complete([this] {
    SeatWeapon();
  });
}

void HammerController::SeatWeapon() {
  transform().set_local_position(weaponPosition->local_position());
  transform().set_local_rotation(weaponPosition->local_rotation());
  normalizeRoatation = false;
  if (!weapon_links::level_completed() && !weapon_links::game_fail() && !groupKilled) movementLocked = false;
}

void HammerController::ADelay() { camera_rig().object().require_component<FollowTarget>().set_enabled(true); }

void HammerController::on_collision_enter(const Collision&) { start_routine(*this, CollisionRoutine()); }

Routine HammerController::CollisionRoutine() {
  SetPullBack();
  co_await next_frame();
}

}  // namespace tb
