#pragma once
// FollowTarget: keeps its object rigidly at the offset it had from `target` when enabled, after
// every frame's updates, and puts it back to its enable-time pose when disabled.
// FollowTargetGeneric: the same follow, without the snap-back.
// Notes: the snap-back runs only for a real change from enabled to disabled after a StartMove,
//        so disabling a follower that never started leaves its object where it is.
#include "platform/scene/scene.h"

namespace tb {

class FollowTarget : public Component {
 public:
  ObjectRef target;     // the object followed (authored)
  Vec3 offset{0};       // own world position minus target's, taken at StartMove
  Vec3 pos{0};          // own world position at the last StartMove
  bool move = false;    // set by StartMove; the follow runs only while true
  Quat initalRotation{1, 0, 0, 0};  // own world rotation at the last StartMove

  void StartMove();     // record the pose and the offset, start following

  void on_enable() override { StartMove(); }
  void on_late_update() override;
  void on_disable() override;
};

class FollowTargetGeneric : public Component {
 public:
  ObjectRef target;     // the object followed (authored)
  Vec3 offset{0};       // own world position minus target's, taken at every enable

  void on_enable() override;
  void on_late_update() override;
};

}  // namespace tb
