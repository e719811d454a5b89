#pragma once
// The level's set pieces that react to the weapon and to the player's progress:
//   DestroyTriggerScript  a crate barrier across the path; the weapon breaks it, the player walks on.
//   Crates, WoodenBoxes   a stack of boxes laid out as a grid, with an operation that jostles them.
//   iceBlockGroup         on a group trigger: a group fought by breaking ice blocks.
//   RemoveBlocker         on a "block" stop trigger: the blocker the stop takes away.
// Notes: the barrier fires once (it hides its own object). Nothing in the game jostles the boxes.
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace tb {

class DestroyTriggerScript : public Component {
 public:
  ObjectRef cratesParent;  // children: the crates, each with an ExplodeObject1

  void on_trigger_enter(BoxCollider& other) override;
};

class Crates : public Component {
 public:
  std::vector<ObjectRef> mustHitBoxes;          // collected, read by nothing
  std::vector<std::vector<ObjectRef>> allBoxes;  // [row][col]
  int index = 0;                                // next child to place
  int rows = 4;
  int cols = 4;

  void on_enable() override;
  void ApplyMinorForceOnAllBoxes();
  void FindObj(SceneObject* objToFind);         // jostles every box, whatever it is given

 private:
  bool built_ = false;
};

class WoodenBoxes : public Component {
 public:
  ObjectRef boxesParent;
  bool mustHitBox = false;

  void on_create() override;
};

class iceBlockGroup : public Component {};

class RemoveBlocker : public Component {
 public:
  ObjectRef blocker;
};

}  // namespace tb
