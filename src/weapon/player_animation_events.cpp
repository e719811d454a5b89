/*
 * Forwards the throw animation's named events to the weapon behind Hammer. Both components
 * register the same event names, so the same clip can drive either rig; they differ in the
 * controller type they require on the Hammer object, which must be there when the launch event
 * fires.
 */
#include "weapon/player_animation_events.h"

#include "platform/log/log.h"
#include "platform/scene/type_builder.h"
#include "weapon/hammer_controller.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

TB_COMPONENT(PlayerAnimationEvents) {
  t.field("Hammer", &PlayerAnimationEvents::Hammer, required);
  t.field("WeaponHolder", &PlayerAnimationEvents::WeaponHolder);
  t.method("ThrowWeapon", &PlayerAnimationEvents::ThrowWeapon);
  t.method("PauseMovementOfFPS", &PlayerAnimationEvents::PauseMovementOfFPS);
  t.method("Slomo", &PlayerAnimationEvents::Slomo);
}

namespace {
// Nothing is cached, so a Hammer reference changed at run time takes effect at the next event.
ThrowWeaponController& controller_on(const Ref<Transform>& hammer) {
  return hammer->object().require_component<ThrowWeaponController>();
}
}  // namespace

void PlayerAnimationEvents::ThrowWeapon() {
  log_info("animation event: ThrowWeapon");
  controller_on(Hammer).InitiateMovement();
}

void PlayerAnimationEvents::PauseMovementOfFPS() {
  log_info("animation event: PauseMovementOfFPS");
  controller_on(Hammer).PauseFPSMovement();
}

TB_COMPONENT(PlayerAnimationEvents1) {
  t.field("Hammer", &PlayerAnimationEvents1::Hammer, required);
  t.field("WeaponHolder", &PlayerAnimationEvents1::WeaponHolder);
  t.method("ThrowWeapon", &PlayerAnimationEvents1::ThrowWeapon);
  t.method("PauseMovementOfFPS", &PlayerAnimationEvents1::PauseMovementOfFPS);
  t.method("Slomo", &PlayerAnimationEvents1::Slomo);
}

// move is not checked here: the gate is the release check in LockTheTarget, which ran before the
// animation began.
void PlayerAnimationEvents1::ThrowWeapon() {
  log_info("animation event: ThrowWeapon (hammer rig)");
  Hammer->object().require_component<HammerController>().InitiateMovement();
}

void PlayerAnimationEvents1::PauseMovementOfFPS() { log_info("animation event: PauseMovementOfFPS (hammer rig)"); }

}  // namespace tb
