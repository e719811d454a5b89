#pragma once
// WeaponFlight: the throw cycle both weapon rigs share, with its fields, defaults and constants.
// The weapon flies to the aim point or its range limit while it spins and then shakes, turns back,
// flies home, is caught with a recoil of the character and sits in the hand again. A rig adds what
// it does along the way (hits, effects, sounds, the player's walk) in SetPullBack, Arrive and
// HandOpens, and calls the shared parts below from its own steps.
// The weapon is moved only by setting its position, never by forces.
#include "platform/anim/anim.h"
#include "platform/path/path.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace tb {

class WeaponFlight : public Component {
 public:
  RaycastHit hit;                 // latest aim ray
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
  Ref<Transform> FPS;             // not read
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
  bool once8 = true;              // the catch cue, at 2.8 units from the hand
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

  virtual void SetPullBack() = 0; // the turn-back; nothing unless move
  void VibrateWeapon();

  void WeaponMovementForThrowingAndPullingBack();
  void ThrowWeapon();             // outbound step
  void PullWeaponBack();          // return step, with the arrival
  void WeaponRotation();          // physics step
  void on_physics_step() override { WeaponRotation(); }

 protected:
  void MeasureAtStart();          // speeds' ratio, scale and rotation as authored
  void TakeOff(Transform* parent);  // the launch, flying under `parent`
  void TurnBack();                // spin the other way, stop the shake, head home
  bool CastAimRay();              // toward the aim target; true when it meets something
  void Catch();                   // into the hand with a recoil, then SeatWeapon
  virtual void HandOpens() {}     // 2.8 units out, as the hand opens for the catch
  virtual void Arrive() = 0;      // at the hand

 private:
  void SeatWeapon();              // completion of the catch recoil
};

}  // namespace tb
