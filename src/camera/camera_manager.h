#pragma once
// CameraManager: eases a camera object to a chosen pose, the near one or the starting one. It is
// meant to sit on that camera object: each step starts from the manager's own pose.
// Notes: the rotation's fraction timeCount grows without bound and is never reset, so a second
//        shift turns at once; once setToNearPosition is set the easing runs every frame for good.
#include "core/singleten.h"

namespace tb {

class CameraManager : public Singleten<CameraManager> {
 public:
  ObjectRef cameraNearPosition;     // pose of the near camera position
  ObjectRef cameraInitialPosition;  // pose of the starting position
  ObjectRef cameraObject;           // the object moved
  ObjectRef target;                 // the pose being approached
  float timeCount = 0;
  float cameraShiftSpeed = 5;       // units per second, and timeCount's growth per second
  bool setToNearPosition = false;

  // Picks the pose (the starting one wins; neither keeps the old), re-aims the main camera's
  // follow at it and starts the easing.
  void ShiftCam(bool orignalCameraPos, bool nearCameraPos);

  void on_late_update() override;
};

}  // namespace tb
