#pragma once
// TouchCtrl: on the aim holder (fps_Holder); a first finger that moved this frame turns the
// holder by pitch and yaw within [minX, maxX] and [minY, maxY], at `sensitivity` degrees per
// second per unit of the "Mouse X" / "Mouse Y" axes, eased by `timeCount`. The holder never rolls.
// Notes: the stored sensitivity replaces the authored one at the first enable only; later changes
//        come through the live field. Disabling leaves the holder where it is.
#include "platform/input/input.h"
#include "platform/scene/scene.h"

namespace tb {

class TouchCtrl : public Component {
 public:
  float sensitivity = 50;
  float x = 0;           // yaw step of this frame, degrees
  float y = 0;           // pitch step of this frame, degrees
  float xRotation = 0;   // target pitch, wrapped then clamped
  float yRotation = 0;   // target yaw, wrapped then clamped
  float timeCount = 0;   // slerp fraction per moved frame; each scene sets it above 0
  float minX = -30, maxX = 30;
  float minY = -30, maxY = 30;
  input::Touch firstFinger;
  Quat targetRotation{1, 0, 0, 0};
  Quat initialRotation{1, 0, 0, 0};  // world pose at creation, restored by the cut scene
  Vec3 initialPosition{0};

  void on_create() override;
  void on_enable() override;
  void on_update() override;

  static float Wrap(float degrees);  // into [-180, 180]; exactly +-180 stays

 private:
  bool enabled_once_ = false;
};

}  // namespace tb
