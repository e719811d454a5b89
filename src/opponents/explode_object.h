#pragma once
// ExplodeObject: shatters a held object, a boss item or a prop into its authored pieces each time
// it is enabled. With MonsterLev every child is a piece; without it child 0 is the intact object
// (hidden) and children 1.. are the pieces. The object moves out into the world first, so the
// pieces do not follow the hand that held them.
#include <memory>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace tb {

// Bodies for the pieces that have none, made with the breakable (at level start) with room for
// them in the physics world, so that breaking it allocates nothing. A copy makes its own.
class SpareBodies {
 public:
  SpareBodies() = default;
  SpareBodies(const SpareBodies&) {}
  SpareBodies& operator=(const SpareBodies&) { return *this; }

  void make(const Transform& parent, std::size_t first);  // for its children first.. without one
  Rigidbody& body_of(SceneObject& piece);                  // its own, else one made ahead

 private:
  std::vector<std::unique_ptr<Rigidbody>> spare_;
};

class ExplodeObject : public Component {
 public:
  std::vector<ObjectRef> objectParts;  // built when enabled
  float force = 200;                   // impulse per piece
  bool MonsterLev = false;

  void on_create() override;
  void on_enable() override;
  void MakeAllObjectsFall();           // hides pieces 0 .. child count - 2
  void SetVelocityToZero();            // stops pieces 1 .. child count - 2

 private:
  SpareBodies bodies_;
};

// ExplodeObject1: a crate. Child 0 is the intact crate (renderer, box collider, rigid body); its
// children are the pieces. Each enable hides the crate and throws the pieces up and away from the
// weapon.
class ExplodeObject1 : public Component {
 public:
  std::vector<ObjectRef> objectParts;  // built when enabled
  float force = 0.2f;

  void on_create() override;
  void on_enable() override;
  void SetVelocityToZero();            // stops pieces 1 .. n - 2 of child 0's n children

 private:
  SpareBodies bodies_;
};

// The ExplodeObject on `o` has been set off: the object is in pieces.
bool Shattered(const SceneObject& o);

}  // namespace tb
