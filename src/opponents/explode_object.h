#pragma once
// ExplodeObject: shatters a held object, a boss item or a prop into its authored pieces each time
// it is enabled. With MonsterLev every child is a piece; without it child 0 is the intact object
// (hidden) and children 1.. are the pieces. The object moves out into the world first, so the
// pieces do not follow the hand that held them.
#include <vector>

#include "platform/scene/scene.h"

namespace tb {

class ExplodeObject : public Component {
 public:
  std::vector<ObjectRef> objectParts;  // built when enabled
  float force = 200;                   // impulse per piece
  bool MonsterLev = false;

  void on_enable() override;
  void MakeAllObjectsFall();           // hides pieces 0 .. child count - 2
  void SetVelocityToZero();            // stops pieces 1 .. child count - 2
};

// ExplodeObject1: a crate. Child 0 is the intact crate (renderer, box collider, rigid body); its
// children are the pieces. Each enable hides the crate and throws the pieces up and away from the
// weapon.
class ExplodeObject1 : public Component {
 public:
  std::vector<ObjectRef> objectParts;  // built when enabled
  float force = 0.2f;

  void on_enable() override;
  void SetVelocityToZero();            // stops pieces 1 .. n - 2 of child 0's n children
};

// The ExplodeObject on `o` has been set off: the object is in pieces.
bool Shattered(const SceneObject& o);

}  // namespace tb
