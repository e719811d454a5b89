#include "weapon/throw_weapon_controller.h"

#include "camera/follow_target.h"
#include "camera/main_camera.h"
#include "camera/wobble.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "opponents/opponent_controller.h"
#include "opponents/opponent_groups.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/scene/type_builder.h"
#include "weapon/game_links.h"
#include "weapon/time_manager.h"

namespace tb {

using weapon_links::Sound;

TB_COMPONENT(ThrowWeaponController) {
  t.singleton();
  t.field("ignoreMe", &ThrowWeaponController::ignoreMe);
  t.field("wallMask", &ThrowWeaponController::wallMask);
  t.field("aimMask", &ThrowWeaponController::aimMask);
  t.field("characterAnimator", &ThrowWeaponController::characterAnimator, required);
  t.field("weaponPosition", &ThrowWeaponController::weaponPosition, required);
  t.field("opponentPosition", &ThrowWeaponController::opponentPosition, required);
  t.field("weaponHolder", &ThrowWeaponController::weaponHolder, required);
  t.field("windParticles", &ThrowWeaponController::windParticles, required);
  t.field("aimPoint", &ThrowWeaponController::aimPoint);
  t.field("hammmerTrail", &ThrowWeaponController::hammmerTrail, required);
  t.field("character", &ThrowWeaponController::character, required);
  t.field("FPS", &ThrowWeaponController::FPS);
  t.field("HammerBoulteningEffect", &ThrowWeaponController::HammerBoulteningEffect, required);
  t.field("pathFollower", &ThrowWeaponController::pathFollower, required);
  t.field("weaponThrowSpeed", &ThrowWeaponController::weaponThrowSpeed);
  t.field("weaponPullBackSpeed", &ThrowWeaponController::weaponPullBackSpeed);
  t.field("weaponRotationSpeed", &ThrowWeaponController::weaponRotationSpeed);
  t.field("maxDistance", &ThrowWeaponController::maxDistance);
  t.field("hitItemsForce", &ThrowWeaponController::hitItemsForce);
  t.field("hitTheOpponentForce", &ThrowWeaponController::hitTheOpponentForce);
  t.field("bossLevel", &ThrowWeaponController::bossLevel);
  t.field("aimtarget", &ThrowWeaponController::aimtarget, required);
  t.field("movementLocked", &ThrowWeaponController::movementLocked);
  t.field("throwRotateTime", &ThrowWeaponController::throwRotateTime);
  t.field("vibrationAmount", &ThrowWeaponController::vibrationAmount);
  t.field("change", &ThrowWeaponController::change);
  t.field("scaleTime", &ThrowWeaponController::scaleTime);
  t.field("scaleOffset", &ThrowWeaponController::scaleOffset);
  t.method("InitiateMovement", &ThrowWeaponController::InitiateMovement);
  t.method("SetPullBack", &ThrowWeaponController::SetPullBack);
  t.method("PauseFPSMovement", &ThrowWeaponController::PauseFPSMovement);
  t.method("StopMovement", &ThrowWeaponController::StopMovement);
  t.method("ResumeMovement", &ThrowWeaponController::ResumeMovement);
  t.method("ResumeSpline", &ThrowWeaponController::ResumeSpline);
  t.method("FixPosition", &ThrowWeaponController::FixPosition);
  t.method("ADelay", &ThrowWeaponController::ADelay);
  t.method("VibrateWeapon", &ThrowWeaponController::VibrateWeapon);
  t.method("blinkScreenOff", &ThrowWeaponController::blinkScreenOff);
  t.method("playHeadShotNote", &ThrowWeaponController::playHeadShotNote);
  t.method("PlayFallingSound", &ThrowWeaponController::PlayFallingSound);
  t.method("ResetOpponent", &ThrowWeaponController::ResetOpponent);
  t.method("NormalizeOpp", &ThrowWeaponController::NormalizeOpp);
  t.method("CivialianHappyEffect", &ThrowWeaponController::CivialianHappyEffect);
}

namespace {

// Below this the weapon sits on the aim point and the direction to it means nothing.
constexpr float kMinAimLength = 1e-4f;

FollowTarget& camera_rig_follow() { return camera_rig().object().require_component<FollowTarget>(); }

Wobble& camera_wobble() { return main_camera().object().require_component<Wobble>(); }

BlurEffect& blur() { return ReferenceManager::Instance()->blurCam->require_component<BlurEffect>(); }

MoveThePlayer& walker() { return MoveThePlayer::OnRig(); }

}  // namespace

void ThrowWeaponController::on_start() {
  HammerPower = float(Preferences::Instance()->WeaponDamage());
  diff = weaponPullBackSpeed / weaponThrowSpeed;
  orignalScale = transform().lossy_scale().x;
  whiteImg = ReferenceManager::Instance()->whiteImage;
  initialRotaion = transform().rotation();
  splineInitialSpeed = pathFollower->get_speed();
}

void ThrowWeaponController::on_update() {
  LockTheTarget();
  WeaponMovementForThrowingAndPullingBack();
  AimAnimation();
}

void ThrowWeaponController::LockTheTarget() {
  if (input::pointer_pressed() && !move && !weapon_links::game_fail()) firstTime = false;
  if (!input::pointer_released() || move || weapon_links::game_fail() || movementLocked || walker().move) return;
  transform().look_at(aimtarget->position());
  resetRotation = false;
  camera_wobble().set_enabled(false);
  characterAnimator->set_trigger("attack");
}

void ThrowWeaponController::AimAnimation() {
  const Vec3 to_aim = aimtarget->position() - transform().position();
  const float length = math::magnitude(to_aim);
  // On the aim point the old direction stands; a zero ray would poison every later reader.
  if (length >= kMinAimLength) aimDirection = to_aim / length;
  const bool met = math::magnitude(aimDirection) > 0 &&
                   physics::raycast(transform().position(), aimDirection, 50, std::uint32_t(aimMask), hit);
  if (!met) hit = RaycastHit{};
  if (Image* cross = weapon_links::crosshair()) cross->color = met ? Color(0, 1, 0, 1) : Color(1, 1, 1, 1);
}

void ThrowWeaponController::InitiateMovement() {
  if (SceneObject* tut = weapon_links::tutorial(); tut && tut->active_in_hierarchy()) tut->set_active(false);
  tar = aimtarget->position();
  if (weaponRotationSpeed < 0) weaponRotationSpeed = -weaponRotationSpeed;
  transform().set_parent(ReferenceManager::Instance()->FPS.get(), true);
  once = once1 = once2 = once3 = once6 = once8 = true;
  movementLocked = true;
  move = true;
  HammerBoulteningEffect->object().set_active(true);
  windParticles->object().set_active(true);
  object().require_component<BoxCollider>().is_trigger = false;
  if (!bossLevel) opponentPosition->object().require_component<FollowTarget>().set_enabled(true);
  hammmerTrail->set_active(true);
  blur().set_enabled(true);
  weaponRotation = true;
  frontRotateTime = 0;
  weapon_links::play(Sound::HammerThrow);
}

void ThrowWeaponController::WeaponMovementForThrowingAndPullingBack() {
  if (!move) return;
  if (pullBack) PullWeaponBack();
  else ThrowWeapon();
}

void ThrowWeaponController::ThrowWeapon() {
  Transform& w = transform();
  if (scaling) w.set_local_scale(w.local_scale() + Vec3(change));
  w.set_position(math::move_towards(w.position(), tar, weaponThrowSpeed * time::delta()));
  if (math::distance(w.position(), tar) < 0.001f) SetPullBack();
  if (math::distance(weaponPosition->position(), w.position()) > maxDistance) SetPullBack();
}

void ThrowWeaponController::WeaponRotation() {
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

void ThrowWeaponController::VibrateWeapon() {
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

void ThrowWeaponController::SetPullBack() {
  if (!move) return;
  if (dragging) {
    dragging = false;
    ResetOpponent();
  }
  frontRotateTime = 0;
  weaponRotation = true;
  weaponRotationSpeed = -weaponRotationSpeed;
  once1 = false;
  if (shakeTween) shakeTween.kill();
  pullBack = true;
  TimeManager::Instance()->normalize = true;
  blur().set_enabled(false);
}

void ThrowWeaponController::PullWeaponBack() {
  Transform& w = transform();
  if (scaling) w.set_local_scale(w.local_scale() - Vec3(change * diff));
  const Vec3 hand = weaponPosition->position();
  w.set_position(math::move_towards(w.position(), hand, weaponPullBackSpeed * time::delta()));
  const float d = math::distance(w.position(), hand);
  if (d <= 2.8f && once8) {
    once8 = false;
    weapon_links::stop(Sound::HammerThrow);
    weapon_links::play(Sound::pullHammerBack);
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

void ThrowWeaponController::Arrive() {
  if (!lockCollision) {
    auto* opponent = curentOpponent ? curentOpponent->get_component<OpponentController>() : nullptr;
    if (opponent && opponent->health->fill_amount() >= 0.02f) start_routine(*this, ReactivateOpponent(curentOpponent));
    lockCollision = true;
  }
  scaling = false;
  transform().set_local_scale(Vec3(orignalScale));
  hammmerTrail->set_active(false);
  weaponRotation = false;
  resetRotation = false;
  camera_rig_follow().set_enabled(false);
  once = false;
  move = false;
  pullBack = false;
  HammerBoulteningEffect->object().set_active(false);
  windParticles->object().set_active(false);
  transform().set_parent(weaponHolder.get(), true);
  object().require_component<BoxCollider>().is_trigger = true;
  camera_wobble().set_enabled(true);
  opponentPosition->object().require_component<FollowTarget>().set_enabled(false);

  ShakeOptions o;
  o.vibrato = 10;
  o.randomness = 90;
  o.snapping = false;
  o.fade_out = true;
  o.mode = ShakeMode::full;
  Tween::shake_position(characterAnimator->transform(), 0.2f, 0.05f, o).set_link(*this).on_complete([this] {
    SeatWeapon();
  });

  // A lost level keeps the player where he fell.
  if (continueMovement && !weapon_links::game_fail()) {
    movementLocked = true;
    continueMovement = false;
    CivialianHappyEffect();
    weaponRotation = false;
    invoke(*this, "ResumeMovement", 1.35f);
  }
}

void ThrowWeaponController::SeatWeapon() {
  transform().set_local_position(weaponPosition->local_position());
  transform().set_local_rotation(weaponPosition->local_rotation());
  normalizeRoatation = false;
  if (!weapon_links::level_completed() && !weapon_links::game_fail() && !groupKilled) movementLocked = false;
}

void ThrowWeaponController::PauseFPSMovement() { pathFollower->pause(0); }

void ThrowWeaponController::StopMovement() { walker().move = false; }

void ThrowWeaponController::ResumeMovement() {
  if (currentGroup)
    if (auto* group = currentGroup->object().get_component<OpponentsgroupManager>(); group && !group->civilians.empty())
      weapon_links::play(Sound::letsGo);
  weapon_links::play(Sound::walkSound);
  ReferenceManager::Instance()->fps_Holder->object().require_component<TouchCtrl>().set_enabled(false);
  walker().move = true;
}

void ThrowWeaponController::ResumeSpline() { pathFollower->resume(); }

void ThrowWeaponController::FixPosition() {
  transform().set_position(weaponPosition->position());
  normalizeRoatation = false;
}

void ThrowWeaponController::ADelay() { camera_rig_follow().set_enabled(true); }

}  // namespace tb
