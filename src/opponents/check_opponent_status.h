#pragma once
// CheckOpponentStatus: on the player rig; reacts to what the rig's trigger volume meets along the
// route (an opponent that walked up, a group's trigger, an explosive trap's trigger, stop
// triggers and the "block" stop before a barrier, jump sections, a group's start and exit
// markers) and turns the view towards where a jump or walk-in is heading.
// Notes: one routine per entering collider; at a group it rouses one opponent per second, in
//        list order, skipping the dead and the carried. After the level has failed nothing is
//        roused and no opponent attacks. A group trigger whose group is already cleared (killed
//        from afar) does not stop the rig: it walks on to the exit marker.
//        The group trigger points the walker at the group's end point, so the walk after the
//        group is cleared always has a target. Disabling the component kills every tween.
//        At a group behind ice blocks the view tips up and aiming waits for the 0.75 s tilt.
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace tb {

class BoxCollider;

class CheckOpponentStatus : public Component {
 public:
  Quat targetRotation{1, 0, 0, 0};
  bool rotateTowardsTarget = false;
  Vec3 target{0};

  void on_update() override;
  void on_disable() override;
  void on_trigger_enter(BoxCollider& other) override;

  void ResetFPSRotations();
  void TurnRotationOff();
  void Land();

 private:
  Routine TriggerRoutine(Ref<BoxCollider> other);
  void TiltForIce();
};

}  // namespace tb
