#pragma once
// ThrowWeaponController: on the player's weapon. Turns the finger's release into a throw (through
// the character's "attack" animation, whose "ThrowWeapon" event launches), flies the weapon to
// the aim point or its range limit while it spins and then shakes, turns it back, flies it home,
// seats it in the hand and, once the group is cleared, lets the player walk on.
// Every frame: release check, flight step, aim ray (tinting the crosshair); every physics step:
// spin or settle (the flight itself is WeaponFlight's).
// States follow from the flags: ready (!move, !movementLocked), outbound (move, !pullBack),
// return (move, pullBack), settling/locked (!move, movementLocked).
// Notes: authored references are used without checks (a missing one is a contained fault).
//        stopsEnemies lives as long as the process; subscribers remove themselves.
#include "core/singleten.h"
#include "platform/scene/broadcast.h"
#include "weapon/weapon_flight.h"

namespace tb {

class ThrowWeaponController : public Singleten<ThrowWeaponController, WeaponFlight> {
 public:
  static inline Broadcast<> stopsEnemies;  // stops every opponent; raised on death and civilian hits

  // Operations.
  void InitiateMovement();        // the launch
  void SetPullBack() override;    // the turn-back; nothing unless move
  void PauseFPSMovement();
  void StopMovement();
  void ResumeMovement();          // walk on after a cleared group
  void ResumeSpline();
  void FixPosition();
  void ADelay();

  // Impacts (weapon_impacts.cpp): the collision routine, its shared effects and opponent hits.
  void on_collision_enter(const Collision& contact) override;
  void HitEffect(SceneObject* struck);
  Routine WhiteScreenAlphaUpDownEffect(float duration);
  void blinkScreenOff();
  void playHeadShotNote();
  void PlayFallingSound();
  Routine DeactivateObject(ObjectRef obj, float delay);
  void HitOpponent(const Collision& contact);
  // A dead opponent leaves its group and the count; false when it was no longer listed. A group
  // it empties leaves the route, and when it is the player's own (and `release`) the player may
  // walk on once the weapon is home.
  bool CountOut(class OpponentController& o, bool release = true);

  // Triggers and group progression (weapon_triggers.cpp).
  void on_trigger_enter(BoxCollider& other) override;
  void OpponentDetected(Transform& other);
  void StopTriggerDetected(Transform& other);
  Routine ReactivateOpponent(ObjectRef opp);
  void ResetOpponent();
  void NormalizeOpp();
  void CivialianHappyEffect();

  // Frame steps.
  void LockTheTarget();
  void AimAnimation();

  void on_start() override;
  void on_update() override;

 private:
  Routine CollisionRoutine(Collision contact);
  Routine TriggerRoutine(Ref<BoxCollider> other);
  class BossHere& CarrierStruck(SceneObject& struck);
  void RideWithCarrier(class BossHere& boss);
  Routine IceBlock(Ref<BoxCollider> ice);
  void OpponentHit(const Collision& contact);
  bool MonsterHit(class MonsterController& m, SceneObject& struck, Vec3 point);  // true: defeated
  void KillStep(class OpponentController& o, SceneObject& struck);
  void HeadShotEffect(Vec3 point);
  void HandOpens() override;
  void Arrive() override;
};

}  // namespace tb
