/*
 * Runs the throw cycle around the WeaponFlight base: a release triggers the attack animation, its
 * event calls InitiateMovement, the flight step moves the weapon, SetPullBack turns it and Arrive
 * seats it. What the launch switches on is undone in stages: the blur at the turn, the throw sound
 * when HandOpens runs, the trail, wind and opponentPosition follow on arrival. If continueMovement
 * is set by then, Arrive locks throwing and schedules ResumeMovement, which starts the walk.
 */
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
  // Arrive schedules this method by its string, so a rename has to be made in both places.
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

FollowTarget& camera_rig_follow() { return camera_rig().object().require_component<FollowTarget>(); }

Wobble& camera_wobble() { return main_camera().object().require_component<Wobble>(); }

// Unlike the weapon_links accessors, this has no null check: a throw needs a ReferenceManager
// whose blurCam carries a BlurEffect.
BlurEffect& blur() { return ReferenceManager::Instance()->blurCam->require_component<BlurEffect>(); }

MoveThePlayer& walker() { return MoveThePlayer::OnRig(); }

}  // namespace

// Stored damage and the path follower's speed are sampled once, so this method does not pick up a
// later change to either.
void ThrowWeaponController::on_start() {
  HammerPower = float(Preferences::Instance()->WeaponDamage());
  MeasureAtStart();
  whiteImg = ReferenceManager::Instance()->whiteImage;
  splineInitialSpeed = pathFollower->get_speed();
}

void ThrowWeaponController::on_update() {
  LockTheTarget();
  WeaponMovementForThrowingAndPullingBack();
  AimAnimation();
}

void ThrowWeaponController::LockTheTarget() {
  // A press clears firstTime even while throwing is locked or the player walks, because only move
  // and the failed level are tested here.
  if (input::pointer_pressed() && !move && !weapon_links::game_fail()) firstTime = false;
  // movementLocked and walker().move cover different spans. After a cleared group the walker
  // stands still for 1.35 s, and only movementLocked refuses a throw then; once he walks, his own
  // flag refuses it too.
  if (!input::pointer_released() || move || weapon_links::game_fail() || movementLocked || walker().move) return;
  transform().look_at(aimtarget->position());
  resetRotation = false;
  camera_wobble().set_enabled(false);
  characterAnimator->set_trigger("attack");
}

// The ray is cast before the crosshair is looked up, so aiming works in a scene without one. The
// tint, green on a hit and white otherwise, is rewritten at each call, so a colour set elsewhere
// does not last.
void ThrowWeaponController::AimAnimation() {
  const bool met = CastAimRay();
  if (Image* cross = weapon_links::crosshair()) cross->color = met ? Color(0, 1, 0, 1) : Color(1, 1, 1, 1);
}

void ThrowWeaponController::InitiateMovement() {
  if (SceneObject* tut = weapon_links::tutorial(); tut && tut->active_in_hierarchy()) tut->set_active(false);
  TakeOff(ReferenceManager::Instance()->FPS.get());
  windParticles->object().set_active(true);
  // On a boss level the launch leaves this follow as it is, while Arrive switches it off on every
  // level.
  if (!bossLevel) opponentPosition->object().require_component<FollowTarget>().set_enabled(true);
  hammmerTrail->set_active(true);
  blur().set_enabled(true);
  weapon_links::play(Sound::HammerThrow);
}

void ThrowWeaponController::SetPullBack() {
  // move also holds on the way home, so a second call during the return repeats the steps below,
  // apart from the drag release.
  if (!move) return;
  if (dragging) {
    // Cleared before the reset, so the dragged opponent is released once per drag however often
    // the turn-back is called.
    dragging = false;
    ResetOpponent();
  }
  TurnBack();
  TimeManager::Instance()->normalize = true;
  blur().set_enabled(false);
}

// Each sound has its own source, so starting the pull-back sound would not silence the throw
// sound; it has to be stopped explicitly.
void ThrowWeaponController::HandOpens() {
  weapon_links::stop(Sound::HammerThrow);
  weapon_links::play(Sound::pullHammerBack);
}

void ThrowWeaponController::Arrive() {
  // The block closes itself by raising lockCollision, so it runs once until something lowers the
  // flag again.
  if (!lockCollision) {
    auto* opponent = curentOpponent ? curentOpponent->get_component<OpponentController>() : nullptr;
    // A sliver of health counts as none: a fill of 0.05 gets the opponent reactivated, 0.01 does
    // not. A null curentOpponent, or one without an OpponentController, is skipped.
    if (opponent && opponent->health->fill_amount() >= 0.02f) start_routine(*this, ReactivateOpponent(curentOpponent));
    lockCollision = true;
  }
  hammmerTrail->set_active(false);
  camera_rig_follow().set_enabled(false);
  windParticles->object().set_active(false);
  camera_wobble().set_enabled(true);
  opponentPosition->object().require_component<FollowTarget>().set_enabled(false);
  Catch();

  // A lost level keeps the player where he fell.
  if (continueMovement && !weapon_links::game_fail()) {
    // Locked at once although the walk starts later, so no throw can begin in between. Clearing
    // continueMovement makes one cleared group give one walk.
    movementLocked = true;
    continueMovement = false;
    CivialianHappyEffect();
    weaponRotation = false;
    invoke(*this, "ResumeMovement", 1.35f);
  }
}

void ThrowWeaponController::PauseFPSMovement() { pathFollower->pause(0); }

// Halts the walker only; movementLocked is untouched, so throws may still be refused afterwards.
void ThrowWeaponController::StopMovement() { walker().move = false; }

// The letsGo sound needs a current group that still lists civilians; with no group, no manager or
// an empty list just the walking sound plays.
void ThrowWeaponController::ResumeMovement() {
  if (currentGroup)
    if (auto* group = currentGroup->object().get_component<OpponentsgroupManager>(); group && !group->civilians.empty())
      weapon_links::play(Sound::letsGo);
  weapon_links::play(Sound::walkSound);
  ReferenceManager::Instance()->fps_Holder->object().require_component<TouchCtrl>().set_enabled(false);
  // movementLocked is not cleared here, so throwing stays refused during the walk and until other
  // code lowers the flag.
  walker().move = true;
}

void ThrowWeaponController::ResumeSpline() { pathFollower->resume(); }

// Snaps the position alone to the hand; the rotation stays as it is.
void ThrowWeaponController::FixPosition() {
  transform().set_position(weaponPosition->position());
  normalizeRoatation = false;
}

// Counterpart to Arrive, which switches this follow off; InitiateMovement does not switch it on
// itself.
void ThrowWeaponController::ADelay() { camera_rig_follow().set_enabled(true); }

}  // namespace tb
