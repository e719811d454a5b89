#pragma once
// MonsterController: the boss of a boss level. Takes its toughness and reward from the B1/B2
// rows of GameManager's tables, puts the heads-up display and the weapon into boss mode, sways
// from side to side and throws a random item of ReferenceManager's itemsToThrow at the player
// every 5 to 7 s. The weapon's impacts lower its bar, interrupt it with a hit reaction (whose
// animation ends with ResetMonster) and defeat it; BankKro ends its fight for good.
// Notes: after BankKro a late ResetMonster only rebinds the animator and restores the legs.
//        Every item is destroyed 5 s after it was thrown, whatever became of it. A few copies of
//        each item are made at the start, inactive, and each is thrown once: a throw copies
//        nothing until they run out.
#include "opponents/opponent_controller.h"
#include "platform/anim/anim.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

namespace tb {

class MonsterController : public Component {
 public:
  enum class MonsterCategory { Monster_B1, Monster_B2 };

  float power = 0;               // body toughness; a body shot takes HammerPower / power
  int reward = 0;                // paid once, when the armour breaks
  MonsterCategory monsterCategory = MonsterCategory::Monster_B1;
  Ref<Transform> rightHand;      // items are made and held here until they fly
  Ref<Rigidbody> forcePoint;     // where the defeat's impulses land
  float moveDistance = 4;        // sway along world x
  float moveDistanceTime = 2;    // seconds per sway leg
  Ref<Image> filler;             // the monster's own health bar
  bool generate = true;          // the throw loop goes on while set
  Ref<Animator> anim;
  Tween tween;                   // the endless sway
  ObjectRef item;                // template of the current throw
  ObjectRef currentItem;         // in the hand or in flight
  RoutineHandle generateCo;
  std::vector<std::vector<ObjectRef>> ahead_;  // by itemsToThrow index: fresh copies, last thrown first

  void on_create() override;
  void on_start() override;

  void StartAfterDelay();
  Routine generateAndThrowItem();
  SceneObject& MakeItem(SceneObject& source);  // an inactive copy, ready to throw
  void ResetMonster();
  void BankKro();

  OpponentController::OpponentCat TuningRow() const;  // the row of the tuning tables it reads
};

using MonsterCategory = MonsterController::MonsterCategory;

template <> struct EnumNames<MonsterController::MonsterCategory> {
  static constexpr const char* names[] = {"Monster_B1", "Monster_B2"};
};

}  // namespace tb
