#pragma once
// Explosives: one throw knocks down every opponent around them.
//   explosion     a trap the player stops in front of; armed while the weapon is in flight.
//   explosionNew  set off while the player stands still, and by an ice block's blast.
// Both need a mesh renderer, a trigger collider and, as child 0, the blast effect (inactive until
// the blast). Once fired an explosive is spent: hidden, its collider off, the effect showing.
// Notes: an opponent is counted out and its group cleared only while it is still listed among its
//        group's living ones, so a second collider of the same figure, a figure already killed or
//        a group already cleared is never booked twice.
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace tb {

class OpponentController;

class explosion : public Component {
 public:
  float range = 3;        // blast radius
  float force = 5;        // impulse on each ragdoll
  Ref<Transform> enemies;  // the opponents this trap guards
  bool found = false;     // a guarded opponent survived a blast

  void on_create() override;
  void on_trigger_enter(BoxCollider& other) override;
  void Explode();

 private:
  bool spent_ = false;
  std::vector<BoxCollider*> caught_;  // the blast's catch, with room from level start
};

class explosionNew : public Component {
 public:
  float range = 3;
  float force = 5;

  void on_create() override;
  void on_trigger_enter(BoxCollider& other) override;
  void Explode();    // an ice block's call on a charge the weapon already set off does nothing

 private:
  bool spent_ = false;
  std::vector<BoxCollider*> caught_;  // the blast's catch, with room from level start
};

// On an ice block: the explosive its breaking sets off.
class TriggerExplosion : public Component {
 public:
  Ref<Transform> explosionPoint;  // carries an explosionNew
};

class ExplosionTrigger : public Component {};

namespace blast {

// The shared knock-down of one opponent caught by a blast: grey ragdoll, flags, impulse.
void KnockDown(OpponentController& o, SceneObject& collider, float force);

}  // namespace blast

}  // namespace tb
