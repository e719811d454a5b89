/*
 * Recomputes a screen position or a world rotation from a camera in each late update, keeping no
 * state between frames.
 */
#include "camera/screen_anchors.h"

#include "camera/main_camera.h"
#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(FollowWorldPoint) {
  t.priority(100);
  t.field("aim_Y_offset", &FollowWorldPoint::aim_Y_offset);
  t.field("target", &FollowWorldPoint::target, required);
}

void FollowWorldPoint::on_late_update() {
  // A positive offset lowers the point: a target at y 2 with 0.5 is projected from y 1.5.
  const Vec3 at = target->transform().position() - Vec3(0, aim_Y_offset, 0);
  transform().set_position(main_camera().world_to_screen(at));
}

TB_COMPONENT(CanvasLookAt) {
  t.priority(100);
  t.field("camera", &CanvasLookAt::camera);
}

void CanvasLookAt::on_enable() {
  // An authored camera is kept; the main one only fills an empty reference.
  if (!camera) camera.reset(&main_camera());
}

void CanvasLookAt::on_late_update() {
  const Quat view = camera->transform().rotation();
  transform().set_rotation(math::look_rotation(view * -math::kForward, view * math::kUp));
}

}  // namespace tb
