/*
 * Measures an offset from the target on enable and adds it back in each late update. The target's
 * rotation is not applied, so a follower stays on the same world-space side when the target turns.
 */
#include "camera/follow_target.h"

#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(FollowTarget) {
  t.field("target", &FollowTarget::target, required);
  t.field("offset", &FollowTarget::offset);
  t.method("StartMove", &FollowTarget::StartMove);
}

void FollowTarget::StartMove() {
  initalRotation = transform().rotation();
  // Replaces an authored offset: own y 5 with the target at y 2 gives 3, so a target moved to y 4
  // puts the follower at 7.
  offset = transform().position() - target->transform().position();
  pos = transform().position();
  move = true;
}

void FollowTarget::on_late_update() {
  if (move) transform().set_position(target->transform().position() + offset);
}

void FollowTarget::on_disable() {
  // A follower that never recorded a pose has nothing to return to.
  if (!move) return;
  transform().set_position(pos);
  transform().set_rotation(initalRotation);
}

TB_COMPONENT(FollowTargetGeneric) {
  t.field("target", &FollowTargetGeneric::target, required);
  t.field("offset", &FollowTargetGeneric::offset);
}

void FollowTargetGeneric::on_enable() { offset = transform().position() - target->transform().position(); }

void FollowTargetGeneric::on_late_update() { transform().set_position(target->transform().position() + offset); }

}  // namespace tb
