/*
 * Carries the weapon through one throw: out to a goal fixed at launch, back to the hand, and into
 * its resting pose. TakeOff must run first, since it rearms the per-throw flags and sets move,
 * which gates the frame-by-frame motion; pullBack then picks the outbound or the return step.
 * Position advances with frame time while spin and settling advance with the fixed physics step,
 * so the two meet only through shared flags and the distance to the hand.
 */
#include "weapon/weapon_flight.h"

#include "weapon/game_links.h"

namespace tb {

namespace {

// Below this the weapon sits on the aim point and the direction to it means nothing.
constexpr float kMinAimLength = 1e-4f;

}  // namespace

void WeaponFlight::MeasureAtStart() {
  // The return covers ground faster, so it takes fewer frames and needs a bigger scale step: 8 /
  // 4.5 gives about 1.78, and 0.005 per frame outbound becomes about 0.0089 on the way home, which
  // roughly cancels the growth.
  diff = weaponPullBackSpeed / weaponThrowSpeed;
  orignalScale = transform().lossy_scale().x;
  initialRotaion = transform().rotation();
}

void WeaponFlight::TakeOff(Transform* parent) {
  tar = aimtarget->position();
  if (weaponRotationSpeed < 0) weaponRotationSpeed = -weaponRotationSpeed;
  transform().set_parent(parent, true);
  once = once1 = once2 = once3 = once6 = once8 = true;
  movementLocked = true;
  move = true;
  HammerBoulteningEffect->object().set_active(true);
  object().require_component<BoxCollider>().is_trigger = false;
  weaponRotation = true;
  frontRotateTime = 0;
}

bool WeaponFlight::CastAimRay() {
  const Vec3 to_aim = aimtarget->position() - transform().position();
  const float length = math::magnitude(to_aim);
  // On the aim point the old direction stands; a zero ray would poison every later reader.
  if (length >= kMinAimLength) aimDirection = to_aim / length;
  const bool met = math::magnitude(aimDirection) > 0 &&
                   physics::raycast(transform().position(), aimDirection, 50, std::uint32_t(aimMask), hit);
  if (!met) hit = RaycastHit{};
  return met;
}

void WeaponFlight::WeaponMovementForThrowingAndPullingBack() {
  if (!move) return;
  if (pullBack) PullWeaponBack();
  else ThrowWeapon();
}

void WeaponFlight::ThrowWeapon() {
  Transform& w = transform();
  if (scaling) w.set_local_scale(w.local_scale() + Vec3(change));
  w.set_position(math::move_towards(w.position(), tar, weaponThrowSpeed * time::delta()));
  if (math::distance(w.position(), tar) < 0.001f) SetPullBack();
  if (math::distance(weaponPosition->position(), w.position()) > maxDistance) SetPullBack();
}

void WeaponFlight::WeaponRotation() {
  if (weaponRotation) {
    frontRotateTime += time::fixed_step();
    transform().rotate_around_axis(math::kRight, weaponRotationSpeed * time::fixed_step(), Space::self);
    // At the default 52.5 degrees per second, 0.6 seconds gives a turn of about 31 degrees before
    // the shake takes over. TurnBack clears once1, so the return spin is not cut short here.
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

void WeaponFlight::VibrateWeapon() {
  const Vec3 a = aimtarget->position();
  // Ninety units below the target is nearly straight down: from 10 units away at equal height the
  // pitch is about 84 degrees.
  transform().look_at({a.x, a.y - 90, a.z});
  if (shakeTween) shakeTween.kill();
  ShakeOptions o;
  o.vibrato = 10;
  o.randomness = 90;
  o.fade_out = true;
  o.mode = ShakeMode::full;
  shakeTween = Tween::shake_rotation(transform(), vibrationAmount, 5.0f, o).set_link(*this);
}

void WeaponFlight::TurnBack() {
  frontRotateTime = 0;
  weaponRotation = true;
  weaponRotationSpeed = -weaponRotationSpeed;
  once1 = false;
  if (shakeTween) shakeTween.kill();
  pullBack = true;
}

void WeaponFlight::PullWeaponBack() {
  Transform& w = transform();
  if (scaling) w.set_local_scale(w.local_scale() - Vec3(change * diff));
  const Vec3 hand = weaponPosition->position();
  w.set_position(math::move_towards(w.position(), hand, weaponPullBackSpeed * time::delta()));
  const float d = math::distance(w.position(), hand);
  // The three distances are separate tests, so a long frame that crosses 2.8, 1.5 and 0.001 at
  // once still opens the hand, settles and arrives in that order.
  if (d <= 2.8f && once8) {
    once8 = false;
    HandOpens();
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

void WeaponFlight::Catch() {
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

void WeaponFlight::SeatWeapon() {
  // Catch has put the weapon under weaponHolder, the parent of weaponPosition, so copying local
  // values lays one exactly on the other.
  transform().set_local_position(weaponPosition->local_position());
  transform().set_local_rotation(weaponPosition->local_rotation());
  normalizeRoatation = false;
  // A decided level or a cleared group keeps throws locked.
  if (!weapon_links::level_completed() && !weapon_links::game_fail() && !groupKilled) movementLocked = false;
}

}  // namespace tb
