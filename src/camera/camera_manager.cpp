/*
 * Shifts the camera between two anchors: ShiftCam picks the anchor, fits the follow's offset to it
 * and raises a flag, after which late updates turn and move cameraObject towards it.
 */
#include "camera/camera_manager.h"

#include "camera/follow_target.h"
#include "camera/main_camera.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"

namespace tb {

TB_COMPONENT(CameraManager) {
  t.singleton();
  t.field("cameraNearPosition", &CameraManager::cameraNearPosition, required);
  t.field("cameraInitialPosition", &CameraManager::cameraInitialPosition, required);
  t.field("cameraObject", &CameraManager::cameraObject, required);
  t.field("target", &CameraManager::target);
  t.field("timeCount", &CameraManager::timeCount);
  t.field("cameraShiftSpeed", &CameraManager::cameraShiftSpeed);
  t.field("setToNearPosition", &CameraManager::setToNearPosition);
}

void CameraManager::ShiftCam(bool orignalCameraPos, bool nearCameraPos) {
  // The initial position wins when both flags are set; with neither, the earlier target stays and
  // must already exist, as it is dereferenced below.
  if (orignalCameraPos) target = cameraInitialPosition;
  else if (nearCameraPos) target = cameraNearPosition;
  // The follow on the main camera, or on the rig that carries it.
  FollowTarget* follow = main_camera().object().get_component_in_parent<FollowTarget>(true);
  if (!follow) raise_fault("no FollowTarget on the main camera or its rig");
  // An anchor at (0, 5, -8) and a followed object at (0, 1, 0) give (0, 4, -8).
  follow->offset = target->transform().position() - follow->target->transform().position();
  setToNearPosition = true;
}

void CameraManager::on_late_update() {
  if (!setToNearPosition) return;
  Transform& cam = cameraObject->transform();
  const Transform& goal = target->transform();
  // timeCount is the blend fraction: from 0 at speed 0.5 it reaches 1, the goal's rotation, after
  // two seconds.
  cam.set_rotation(math::slerp(transform().rotation(), goal.rotation(), math::clamp01(timeCount)));
  timeCount += time::delta() * cameraShiftSpeed;
  cam.set_position(math::move_towards(transform().position(), goal.position(), cameraShiftSpeed * time::delta()));
}

}  // namespace tb
