#pragma once
// PlayerAnimationEvents: beside the player character's animator; turns the throw animation's
// events into calls on the weapon controller on `Hammer`, looked up at every event.
//   "ThrowWeapon"        -> InitiateMovement (the weapon leaves the hand)
//   "PauseMovementOfFPS" -> PauseFPSMovement (the rig's path follower stops)
//   "Slomo"              -> nothing
// PlayerAnimationEvents1: the same for a rig whose `Hammer` carries a HammerController; only
// "ThrowWeapon" reaches it, and the path follower keeps running.
#include "platform/scene/scene.h"

namespace tb {

class PlayerAnimationEvents : public Component {
 public:
  Ref<Transform> Hammer;        // the weapon object, carrying the ThrowWeaponController
  Ref<Transform> WeaponHolder;  // read by nothing

  void ThrowWeapon();
  void PauseMovementOfFPS();
  void Slomo() {}
};

class PlayerAnimationEvents1 : public Component {
 public:
  Ref<Transform> Hammer;        // the hammer object, carrying the HammerController
  Ref<Transform> WeaponHolder;  // read by nothing

  void ThrowWeapon();
  void PauseMovementOfFPS();    // a diagnostic line only
  void Slomo() {}
};

}  // namespace tb
