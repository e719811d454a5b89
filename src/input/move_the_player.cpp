/*
 * Moves the rig towards a target and turns it to face the target, one step per frame. The first
 * enable records the starting pose; each update then walks first and works out the turn from the
 * new position.
 */
#include "input/move_the_player.h"

#include "core/reference_manager.h"

#include "platform/scene/type_builder.h"
#include "platform/time/time.h"

namespace tb {

namespace {
// Below this the direction to the target is noise; looking along it would spin the rig.
constexpr float kMinTurnDistance = 1e-5f;
}  // namespace

TB_COMPONENT(MoveThePlayer) {
  t.field("target", &MoveThePlayer::target);
  t.field("walkSpeed", &MoveThePlayer::walkSpeed);
  t.field("lookSpeed", &MoveThePlayer::lookSpeed);
  t.field("move", &MoveThePlayer::move);
}

void MoveThePlayer::on_enable() {
  // Later enables keep the first pose, so switching the component off and on after a walk does not
  // overwrite it.
  if (enabled_once_) return;
  enabled_once_ = true;
  initialPosition = transform().position();
  initialRotation = transform().rotation();
}

void MoveThePlayer::on_update() {
  if (!target || !move) return;
  Transform& rig = transform();
  const Vec3 goal = target->position();
  const Vec3 here = rig.position();
  // The goal takes the rig's own height, so walking never lifts it. At speed 10 and a 0.02 s frame
  // the step is at most 0.2 units, and it stops at the goal.
  const Vec3 next = math::move_towards(here, {goal.x, here.y, goal.z}, walkSpeed * time::delta());
  rig.set_position(next);
  // The height difference stays in this direction, so a rig standing below its target still tilts
  // up towards it.
  const Vec3 to_target = goal - next;
  if (math::magnitude(to_target) < kMinTurnDistance) return;
  targetRotation = math::look_rotation(to_target);
  rig.set_rotation(math::slerp(rig.rotation(), targetRotation, lookSpeed * time::delta()));
}

MoveThePlayer& MoveThePlayer::OnRig() {
  return ReferenceManager::Instance()->FPS->object().require_component<MoveThePlayer>();
}

}  // namespace tb
