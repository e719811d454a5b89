#pragma once
// RotateCutterWheel: a spinner (cutter wheels, the helicopter rotor). While enabled it turns its
// object about its own y axis by rotationOffset degrees every physics step, so the rate follows
// the fixed step (-5 at 0.02 s is -250 degrees a second), not the frame rate.
#include "platform/scene/scene.h"

namespace tb {

class RotateCutterWheel : public Component {
 public:
  float rotationOffset = -5;  // degrees per physics step; the finish line doubles it

  void on_physics_step() override;
};

}  // namespace tb
