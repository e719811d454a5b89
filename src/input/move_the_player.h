#pragma once
// MoveThePlayer: on the player rig (FPS). While `move` is set and a target exists it walks the
// rig over the ground to the target and turns it towards the target; `move` also tells the throw
// cycle that the player is walking and may not throw.
// Notes: at the target (within a hundredth of a millimetre) the turn is skipped, so a rig left
//        standing there with `move` set keeps its rotation.
#include "platform/scene/scene.h"

namespace tb {

class MoveThePlayer : public Component {
 public:
  Ref<Transform> target;            // point to walk to; empty: the rig never moves
  float walkSpeed = 10;             // units per second
  float lookSpeed = 0.2f;           // slerp factor per second
  bool move = true;
  Quat targetRotation{1, 0, 0, 0};
  Quat initialRotation{1, 0, 0, 0};  // world pose at the first enable (the cut scene restores it)
  Vec3 initialPosition{0};

  void on_enable() override;
  void on_update() override;

  static MoveThePlayer& OnRig();    // the walker on the player rig (FPS); a fault when missing

 private:
  bool enabled_once_ = false;
};

}  // namespace tb
