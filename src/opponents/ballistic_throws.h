#pragma once
// Objects thrown at the player on a ballistic arc: ThrowAtTarget on a lamp, vase or chair an
// opponent holds (authored, enabled by the throw), ThrowAtTargeT added at run time to every item
// the boss monster throws. Both fly the same arc, in the frame of the player's body, to the
// player's target point, and cost one share of the player's health when they reach his trigger.
// Notes: a flight is a routine of its component; disabling the component stops it where the
//        object is. The arc is fixed at release: the target is not followed.
//        A hit does nothing once the level has been decided either way.
#include <string>

#include "platform/math/math.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace tb {

class MonsterController;
class SceneObject;

// "" when `o` can be thrown: a trigger and an ExplodeObject on it, and for a held object the
// intact child the weapon breaks; else the problem.
std::string CheckThrownObject(const SceneObject& o, bool boss);

// Launch of an arc from elevation `firingAngle` (degrees) under `gravity` that lands `distance`
// ahead along the line of sight.
struct BallisticArc {
  float Vx = 0, Vy = 0;          // launch speed along and across the line to the target
  float flightDuration = 0;

  static BallisticArc For(float distance, float firingAngle, float gravity);
  float HeightAt(float t, float gravity) const { return Vy * t - 0.5f * gravity * t * t; }
};

class ThrowAtTarget : public Component {
 public:
  Ref<Transform> Target;         // the player's target point
  Ref<Transform> opponent;       // the thrower
  float firingAngle = 25;        // set to 23 on the first frame
  float gravity = 2.75f;         // set to 1.5 on the first frame
  float initialDelay = 0.5f;
  bool canThrow = true;          // cleared when the weapon knocks the object away
  bool once = true;              // damages the player at most once
  Ref<Transform> myTransform;

  void on_create() override;
  void on_start() override;
  void on_disable() override;
  void on_trigger_enter(BoxCollider& other) override;
  void bloodScreenOff();

  bool Flying() const;           // between release and landing

 private:
  RoutineHandle flight_;
};

class ThrowAtTargeT : public Component {
 public:
  Ref<Transform> Target;
  float firingAngle = 10;
  float gravity = 0.5f;
  float initialDelay = 0.65f;
  Ref<Transform> myTransform;
  Ref<MonsterController> monsterControllerScript;

  void on_create() override;
  void on_start() override;
  void on_disable() override;
  void on_trigger_enter(BoxCollider& other) override;
  void bloodScreenOff();

  void StopFlight();
  bool Flying() const;           // between release and landing

 private:
  RoutineHandle flight_;
};

}  // namespace tb
