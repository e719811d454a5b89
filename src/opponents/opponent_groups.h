#pragma once
// Opponent groups and the marker components the weapon and the route triggers look up.
// Layout a level keeps: one OpponentsGroupsReferences whose direct children are the groups, in
// route order; under each group an EnemiesHere container whose direct children are opponents.
// Notes: OpponentGroups shrinks from the front as groups are cleared; allEnemies keeps its length
//        for the level, aliveEnemies loses each killed opponent. The second listing, 0.002 s after
//        creation, is a timer and so waits while the level is hidden (the home state); it is the
//        one that sees the models swapped in by CharactersUpdation.
#include <vector>

#include "core/singleten.h"
#include "platform/physics/physics.h"

namespace tb {

class OpponentsGroupsReferences : public Singleten<OpponentsGroupsReferences> {
 public:
  std::vector<Ref<Transform>> OpponentGroups;  // groups still to fight; the first is current or next

  void on_create() override;
  void Remove(const Transform& group);         // drops the group if listed
};

class OpponentsgroupManager : public Component {
 public:
  Ref<Transform> Enemies;                    // the EnemiesHere container
  Ref<Transform> startPoint;                 // where a jump to this group lands
  Ref<Transform> endPoint;                   // where the walk after landing ends
  std::vector<Ref<Transform>> aliveEnemies;
  std::vector<Ref<Transform>> allEnemies;
  std::vector<Ref<Transform>> civilians;

  void on_create() override;
  void InitializeEnemies();
  bool RemoveAlive(const Transform& opponent);  // drops a killed opponent; false: not listed
};

class EnemiesHere : public Component {};

// A bystander: striking it fails the level; it dances when its group is cleared.
class FriendController : public Component {
 public:
  bool dead = false;
  Ref<Rigidbody> forcePoint;
  ObjectRef canvs;
};

class ArmourReferences : public Component {
 public:
  ObjectRef helmetSkin, bodySkin, helmet, body, realArmourPartsParent;
  float armorForce = 2;
};

class EF_References : public Component {
 public:
  ObjectRef singleMesh, multiMesh;
};

class TriggerIsHere : public Component {};

class BossHere : public Component {
 public:
  Ref<Rigidbody> forcePoint;
};

// Beside an OpponentController: past the last authored level, an E1 or E2 opponent is replaced
// by its newer model at the same place under the same parent (the new one goes last).
class CharactersUpdation : public Component {
 public:
  ObjectRef enemy;

  void on_create() override;
};

class HitThePlayer : public Component {};

class PlayerCollisions : public Component {
 public:
  void on_trigger_enter(BoxCollider& other) override;
};

}  // namespace tb
