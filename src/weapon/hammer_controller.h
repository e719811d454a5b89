#pragma once
// HammerController: a reduced weapon controller for a rig whose character carries
// PlayerAnimationEvents1. It throws, flies, spins, shakes, turns back and comes home exactly as the
// ThrowWeaponController does, with its fields, defaults and constants, but resolves no hits: any
// collision only sends it home. It shows only HammerBoulteningEffect, plays no sound, leaves the
// crosshair alone and throws at every release while it rests, whatever the level's state.
// Notes: during a flight the hammer hangs under `holder`; the lock the launch sets is read by
//        nothing here. stopsEnemies is declared for the rig's own use; nothing raises it.
#include "platform/anim/anim.h"
#include "platform/path/path.h"
#include "platform/physics/physics.h"
#include "platform/scene/broadcast.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace tb {

class HammerController : public Component {
 public:
  RaycastHit hit;                 // latest aim ray
  int ignoreMe = 0;               // layer mask; not read
  int wallMask = 0;               // not read here
  int aimMask = 0;                // layers the aim ray can meet
  Ref<Animator> characterAnimator;  // gets "attack"; its object recoils at the catch
  bool throwOjectOpponent = false;
  bool dragging = false;          // never set on this rig
  Ref<Transform> holder;          // the hammer's parent during a flight
  Ref<Transform> weaponPosition;  // hand anchor (a child of weaponHolder)
  Ref<Transform> opponentPosition;  // not read here
  Ref<Transform> weaponHolder;    // parent of the resting weapon
  Ref<Transform> windParticles;   // not shown by this rig
  Ref<Transform> aimPoint;        // not read
  ObjectRef hammmerTrail;         // not shown by this rig
  Ref<Transform> character;
  Ref<Transform> FPS;             // not read
  Ref<Transform> currentGroup;    // never set on this rig
  Ref<Transform> HammerBoulteningEffect;
  int count = 0;
  Ref<PathFollower> pathFollower; // not read here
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
  bool movementLocked = false;    // set by the launch, cleared by the seating; read by nothing here
  bool move = false;              // launch until back in the hand
  bool normalizeRoatation = false;
  bool continueMovement = false;  // never set on this rig
  bool pullBack = false;
  bool lockCollision = true;
  bool weaponRotation = false;
  bool resetRotation = false;
  bool once = true;               // arrival guard
  bool oncee = true;
  bool once1 = true;              // spin-to-shake guard
  bool once2 = true;
  bool once3 = true;              // settling guard
  bool once4 = true, once5 = true;
  bool once6 = true;
  bool once7 = true;
  bool once8 = true;              // cleared at 2.8 units from the hand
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
  Ref<Image> whiteImg;            // not taken by this rig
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

  static inline Broadcast<> stopsEnemies;

  void InitiateMovement();        // the launch, through the "ThrowWeapon" event
  void SetPullBack();             // the turn-back; nothing unless move
  void VibrateWeapon();
  void ADelay();                  // the camera rig's follow on (only an authored event calls it)

  void LockTheTarget();           // release check
  void WeaponMovementForThrowingAndPullingBack();
  void ThrowWeapon();             // outbound step
  void PullWeaponBack();          // return step, with the arrival
  void AimAnimation();            // aim ray only
  void WeaponRotation();          // physics step

  void on_start() override;
  void on_update() override;
  void on_physics_step() override { WeaponRotation(); }
  void on_collision_enter(const Collision& contact) override;

 private:
  Routine CollisionRoutine();
  void Arrive();
  void SeatWeapon();
};

}  // namespace tb
