#pragma once
// Things kept in step with the main camera after every frame's updates (they run after the other
// after-update hooks, so the camera has settled for the frame):
// FollowWorldPoint: an element of a screen-space canvas held over a point of the 3D world.
// CanvasLookAt: an object of the 3D world turned parallel to the screen, its forward axis
// towards the viewer and upright as the camera is (a canvas under it is turned round to read).
#include "platform/scene/scene.h"

namespace tb {

class Camera;

class FollowWorldPoint : public Component {
 public:
  float aim_Y_offset = 0.5f;  // world units below the target's position
  ObjectRef target;

  void on_late_update() override;
};

class CanvasLookAt : public Component {
 public:
  Ref<Camera> camera;  // the main camera, taken when first enabled

  void on_enable() override;
  void on_late_update() override;
};

}  // namespace tb
