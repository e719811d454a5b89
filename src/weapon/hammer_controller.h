#pragma once
// HammerController: a reduced weapon controller for a rig whose character carries
// PlayerAnimationEvents1. It throws, flies, spins, shakes, turns back and comes home exactly as the
// ThrowWeaponController does, with its fields, defaults and constants, but resolves no hits: any
// collision only sends it home. It shows only HammerBoulteningEffect, plays no sound, leaves the
// crosshair alone and throws at every release while it rests, whatever the level's state.
// Notes: during a flight the hammer hangs under `holder`; the lock the launch sets is read by
//        nothing here, nor are the carry, trail, wind, path and group fields it shares.
//        stopsEnemies is declared for the rig's own use; nothing raises it.
#include "platform/scene/broadcast.h"
#include "weapon/weapon_flight.h"

namespace tb {

class HammerController : public WeaponFlight {
 public:
  Ref<Transform> holder;          // the hammer's parent during a flight

  static inline Broadcast<> stopsEnemies;

  void InitiateMovement();        // the launch, through the "ThrowWeapon" event
  void SetPullBack() override;    // the turn-back; nothing unless move
  void ADelay();                  // the camera rig's follow on (only an authored event calls it)

  void LockTheTarget();           // release check
  void AimAnimation();            // aim ray only

  void on_start() override;
  void on_update() override;
  void on_collision_enter(const Collision& contact) override;

 private:
  Routine CollisionRoutine();
  void Arrive() override;
};

}  // namespace tb
