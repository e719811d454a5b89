#pragma once
// ThrowWeaponController: on the player's weapon. Turns the finger's release into a throw (through
// the character's "attack" animation, whose "ThrowWeapon" event launches), flies the weapon to
// the aim point or its range limit while it spins and then shakes, turns it back, flies it home,
// seats it in the hand and, once the group is cleared, lets the player walk on.
// Every frame: release check, flight step, aim ray (tinting the crosshair); every physics step:
// spin or settle. The weapon is moved only by setting its position, never by forces.
// States follow from the flags: ready (!move, !movementLocked), outbound (move, !pullBack),
// return (move, pullBack), settling/locked (!move, movementLocked).
// Notes: authored references are used without checks (a missing one is a contained fault).
//        stopsEnemies lives as long as the process; subscribers remove themselves.
#include "core/singleten.h"
#include "platform/anim/anim.h"
#include "platform/path/path.h"
#include "platform/physics/physics.h"
#include "platform/scene/broadcast.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace tb {

class ThrowWeaponController : public Singleten<ThrowWeaponController> {
 public:
  RaycastHit hit;                 // latest aim ray (and the wall-behind ray of an opponent hit)
  int ignoreMe = 0;               // layer mask; not read
  int wallMask = 0;               // layers counting as a wall behind a struck opponent
  int aimMask = 0;                // layers the aim ray can meet
  Ref<Animator> characterAnimator;  // gets "attack"; its object recoils at the catch
  bool throwOjectOpponent = false;
  bool dragging = false;          // carrying a struck opponent towards a wall
  Ref<Transform> weaponPosition;  // hand anchor (a child of weaponHolder)
  Ref<Transform> opponentPosition;  // carry anchor, with a FollowTarget
  Ref<Transform> weaponHolder;    // parent of the resting weapon
  Ref<Transform> windParticles;
  Ref<Transform> aimPoint;        // not read
  ObjectRef hammmerTrail;
  Ref<Transform> character;       // the player's body
  Ref<Transform> FPS;             // not read; ReferenceManager's FPS is used
  Ref<Transform> currentGroup;    // the group the player stands at
  Ref<Transform> HammerBoulteningEffect;
  int count = 0;
  Ref<PathFollower> pathFollower;
  float weaponThrowSpeed = 4.5f;
  float weaponPullBackSpeed = 8;
  float weaponRotationSpeed = 52.5f;  // degrees per second about the own x axis
  float maxDistance = 12;             // from weaponPosition
  float hitItemsForce = 40;
  float hitTheOpponentForce = 120;
  float time = 0;
  float timeCount = 0;
  bool bossLevel = false;
  Vec3 initialPosition{0};
  Ref<Transform> aimtarget;       // the world point aimed at
  Vec3 currentPos{0}, prevPos{0};
  Vec3 vel{0};
  bool movementLocked = false;    // a release does not throw
  bool move = false;              // launch until back in the hand
  bool normalizeRoatation = false;
  bool continueMovement = false;  // group cleared: release the player at the next arrival
  bool pullBack = false;
  bool lockCollision = true;
  bool weaponRotation = false;
  bool resetRotation = false;
  bool once = true;               // arrival guard
  bool oncee = true;              // lamp throw guard
  bool once1 = true;              // spin-to-shake guard
  bool once2 = true;
  bool once3 = true;              // settling guard
  bool once4 = true, once5 = true;
  bool once6 = true;              // one boss hit per throw
  bool once7 = true;              // the boss's armour breaks once
  bool once8 = true;              // return-sound guard
  bool firstTime = true;
  bool opponentIsHitByHammer = false;
  bool vibrate = false;
  float frontRotateTime = 0;
  float timeCount1 = 0;           // settling factor; grows, never reset
  float splineInitialSpeed = 0;
  float throwRotateTime = 0.6f;
  float vibrationAmount = 2;      // seconds of rotation shake
  ObjectRef curentOpponent;
  Ref<Transform> oldParent;
  Ref<Transform> targetObject;
  Quat initialRotaion{1, 0, 0, 0};
  Tween shakeTween;
  Ref<Image> whiteImg;
  RoutineHandle whiteScreenCo;
  bool scaling = true;            // only the first throw after a load changes size
  float orignalScale = 1;
  float change = 0.005f;          // scale step per outbound frame
  float diff = 0;
  float scaleTime = 3.5f;
  float scaleOffset = 5;
  Vec3 tar{0};                    // outbound goal, taken at launch
  Vec3 dir{0};
  Vec3 aimDirection{0};           // unit vector weapon -> aimtarget; the last good one is kept
  float value = 0;
  float HammerPower = 0;
  int cash = 0;
  bool groupKilled = false;
  ObjectRef obj;

  static inline Broadcast<> stopsEnemies;  // stops every opponent; raised on death and civilian hits

  // Operations.
  void InitiateMovement();        // the launch
  void SetPullBack();             // the turn-back; nothing unless move
  void PauseFPSMovement();
  void StopMovement();
  void ResumeMovement();          // walk on after a cleared group
  void ResumeSpline();
  void FixPosition();
  void ADelay();
  void VibrateWeapon();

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
  void WeaponMovementForThrowingAndPullingBack();
  void ThrowWeapon();             // outbound step
  void PullWeaponBack();          // return step, with the arrival
  void AimAnimation();
  void WeaponRotation();          // physics step

  void on_start() override;
  void on_update() override;
  void on_physics_step() override { WeaponRotation(); }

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
  void Arrive();
  void SeatWeapon();              // completion of the catch recoil
};

}  // namespace tb
