#pragma once
// Wobble: sways its object's local pitch and yaw with the distance it has travelled (a walking
// sway). Standing still freezes it; the distance is kept for the component's lifetime.
#include "platform/scene/scene.h"

namespace tb {

class Wobble : public Component {
 public:
  float amount = 10;     // sway amplitude, degrees
  float speed = 1;       // phase advance per world unit travelled, radians
  Vec3 lastPos{0};       // world position at the previous frame
  float dist = 0;        // distance travelled since the first enable; never reset
  Vec3 rotation{0};      // local Euler angles written every frame

  void on_enable() override;
  void on_update() override;

 private:
  bool enabled_once_ = false;
};

}  // namespace tb
