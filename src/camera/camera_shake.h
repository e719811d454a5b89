#pragma once
// CameraShake: one local shake when the component is first enabled, in local y and z only, each
// frame a damped step towards a random point of the box magnitude around the local origin (not
// around the start); back at the start pose when it ends.
// Notes: the random point is absolute in local space, so the shaken object wants a parent that
//        holds its pose and a local position near (x, 0, 0).
#include "platform/scene/scene.h"
#include "platform/time/routine.h"

namespace tb {

class CameraShake : public Component {
 public:
  float duration = 0.15f;     // seconds
  float magnitude = 0.4f;     // largest local offset
  float smoothTime = 0.2f;    // of the damped step towards each random point
  Vec3 orignalPosition{0};    // local position when the shake started
  Vec3 vel{0};                // the damped step's velocity
  RoutineHandle shake;        // the running shake; empty once it ended

  void on_enable() override;

 private:
  Routine Shake(float length, float strength);
  bool shaken_ = false;       // once per component lifetime
};

}  // namespace tb
