#pragma once
// MoveObject: the fleeing carrier of the level-end boss. Disabled in the content until the weapon
// strikes the carrier; then it drives along the world x axis, shatters each carrier obstacle
// (layer 15) its trigger meets, lights one finish-line marker per obstacle, and on the fifth
// throws the boss figure off and completes the level 2.2 s later.
// Notes: contacts reach disabled components, so it acts on them only while enabled: the carrier
//        counts nothing before it is struck and completes the level once.
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace tb {

class MoveObject : public Component {
 public:
  static constexpr int kObstacles = 5;  // the one that ends the run

  float moveSpeed = 5;       // world units per second along +x
  ObjectRef finishLine;      // parent of the markers, shown one by one
  ObjectRef chair;           // shattered at the end
  ObjectRef kinemeticPoint;  // a rigid body held kinematic until the end
  int score = 0;             // obstacles smashed
  bool move = true;

  void on_update() override;
  void on_trigger_enter(BoxCollider& other) override;

 private:
  void Finish(BoxCollider& last);
};

}  // namespace tb
