/*
 * Applies a fixed turn on each physics step, with the angle authored through the type
 * registration.
 */
#include "world/rotate_cutter_wheel.h"

#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(RotateCutterWheel) {
  t.field("rotationOffset", &RotateCutterWheel::rotationOffset);
}

void RotateCutterWheel::on_physics_step() { transform().rotate({0, rotationOffset, 0}, Space::self); }

}  // namespace tb
