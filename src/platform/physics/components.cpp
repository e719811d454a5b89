// The physics components: declarations for content, and the calls that reach the world.
#include "platform/physics/world.h"
#include "platform/scene/type_builder.h"

namespace tb {

using physics_detail::BodyRec;
using physics_detail::World;
using physics_detail::bt;
using physics_detail::vec;

// The strings are the names content uses for these fields. slot_ is not among them: it is the
// component's index into the world's records, given out by on_create and meaningless outside a
// run.
TB_COMPONENT(Rigidbody) {
  t.field("mass", &Rigidbody::mass);
  t.field("drag", &Rigidbody::drag);
  t.field("angular_drag", &Rigidbody::angular_drag);
  t.field("is_kinematic", &Rigidbody::is_kinematic);
  t.field("use_gravity", &Rigidbody::use_gravity);
  t.field("freeze_position_x", &Rigidbody::freeze_position_x);
  t.field("freeze_position_y", &Rigidbody::freeze_position_y);
  t.field("freeze_position_z", &Rigidbody::freeze_position_z);
  t.field("freeze_rotation_x", &Rigidbody::freeze_rotation_x);
  t.field("freeze_rotation_y", &Rigidbody::freeze_rotation_y);
  t.field("freeze_rotation_z", &Rigidbody::freeze_rotation_z);
  t.field("collision_detection", &Rigidbody::collision_detection);
}

TB_COMPONENT(BoxCollider) {
  t.field("center", &BoxCollider::center);
  t.field("size", &BoxCollider::size);
  t.field("is_trigger", &BoxCollider::is_trigger);
}

TB_COMPONENT(HingeJoint) {
  t.field("connected_body", &HingeJoint::connected_body);
  t.field("anchor", &HingeJoint::anchor);
  t.field("axis", &HingeJoint::axis);
  t.field("use_limits", &HingeJoint::use_limits);
  t.field("min_angle", &HingeJoint::min_angle);
  t.field("max_angle", &HingeJoint::max_angle);
}

TB_COMPONENT(ConeTwistJoint) {
  t.field("connected_body", &ConeTwistJoint::connected_body);
  t.field("anchor", &ConeTwistJoint::anchor);
  t.field("axis", &ConeTwistJoint::axis);
  t.field("swing_span1", &ConeTwistJoint::swing_span1);
  t.field("swing_span2", &ConeTwistJoint::swing_span2);
  t.field("twist_span", &ConeTwistJoint::twist_span);
}

namespace {
// Looks the body up afresh through the slot on each call, since the world's record owns it. Null
// when the slot has no record or the record holds no Bullet body, so every caller tests the result
// before using it.
btRigidBody* rigid(const Rigidbody& r) {
  BodyRec* b = World::get().body(r.slot_);
  return b ? b->rb.get() : nullptr;
}
}  // namespace

void Rigidbody::on_create() { slot_ = World::get().add_body(*this); }
void Rigidbody::on_destroy() {
  World::get().remove_body(slot_);
  // Below zero marks a component with no record; make_room_for_bodies() reads it that way.
  slot_ = -1;
}

// A rider is outside the world, so the step does not measure it.
Vec3 Rigidbody::velocity() const {
  btRigidBody* rb = rigid(*this);
  if (rb && World::get().rides(slot_)) {
    btVector3 linear, angular;
    World::get().rider_motion(slot_, linear, angular);
    return vec(linear);
  }
  return rb ? vec(rb->getLinearVelocity()) : Vec3(0);
}
void Rigidbody::set_velocity(Vec3 v) {
  if (btRigidBody* rb = rigid(*this)) {
    World::get().sync_for_query();  // freezes set this frame apply to this velocity
    // The factor scales each axis, and a frozen axis has 0: with x frozen, (3, 2, 0) is stored as
    // (0, 2, 0). The sync has to come first, or the factor could still be last frame's.
    rb->setLinearVelocity(bt(v) * rb->getLinearFactor());
    // Bullet does not wake a sleeping body when its velocity is set, so without this the new
    // velocity would not move it.
    rb->activate(true);
  }
}
Vec3 Rigidbody::angular_velocity() const {
  btRigidBody* rb = rigid(*this);
  if (rb && World::get().rides(slot_)) {
    btVector3 linear, angular;
    World::get().rider_motion(slot_, linear, angular);
    return vec(angular);
  }
  return rb ? vec(rb->getAngularVelocity()) : Vec3(0);
}
void Rigidbody::set_angular_velocity(Vec3 w) {
  if (btRigidBody* rb = rigid(*this)) {
    World::get().sync_for_query();
    rb->setAngularVelocity(bt(w) * rb->getAngularFactor());
    rb->activate(true);
  }
}
void Rigidbody::add_impulse(Vec3 impulse) {
  World& w = World::get();
  w.sync_for_query();  // a body added this frame gets its mass first
  if (btRigidBody* rb = rigid(*this)) {
    // Adds to the current velocity, divided by mass: an impulse of 10 on a mass of 2 changes the
    // speed by 5 along an unfrozen axis.
    rb->applyCentralImpulse(bt(impulse));
    rb->activate(true);
  }
}
void Rigidbody::add_impulse_at_point(Vec3 impulse, Vec3 world_point) {
  World& w = World::get();
  w.sync_for_query();  // and its shape, for the spin
  if (btRigidBody* rb = rigid(*this)) {
    // Bullet wants the arm from the body's origin in world axes, not a world point. For a body at
    // (0, 2, 0) hit at (1, 2, 0) the arm is (1, 0, 0), so an upward impulse of 4 also gives an
    // angular impulse of 4 about z.
    rb->applyImpulse(bt(impulse), bt(world_point) - rb->getWorldTransform().getOrigin());
    rb->activate(true);
  }
}
// False when there is no body. A body that is merely slow enough to be heading for sleep still
// counts as active.
bool Rigidbody::is_sleeping() const {
  btRigidBody* rb = rigid(*this);
  return rb && !rb->isActive();
}

namespace physics {
void make_room_for_bodies(int count, int boxes) { World::get().make_room(count, boxes); }
void make_room_for_bodies(const SceneObject& tree) {
  int count = 0, boxes = 0;
  // The lambda takes itself as a parameter because a lambda held in auto cannot name itself while
  // it recurses.
  auto walk = [&](auto&& self, const SceneObject& o) -> void {
    for (const auto& c : o.components()) {
      // Components that already have a slot are skipped, so a partly created tree asks only for
      // what is still to come: one new body with two boxes, one of them created, gives count 1 and
      // boxes 1.
      if (const auto* r = component_cast<Rigidbody>(c.get()); r && r->slot_ < 0 && !r->is_destroyed()) ++count;
      if (const auto* b = component_cast<BoxCollider>(c.get()); b && b->slot_ < 0 && !b->is_destroyed()) ++boxes;
    }
    for (const auto& child : o.children()) self(self, *child);
  };
  walk(walk, tree);
  make_room_for_bodies(count, boxes);
}
}  // namespace physics

void BoxCollider::on_create() { slot_ = World::get().add_collider(*this); }
void BoxCollider::on_destroy() {
  World::get().remove_collider(slot_);
  slot_ = -1;
}
Rigidbody* BoxCollider::attached_rigidbody() const {
  World& w = World::get();
  auto* c = w.collider(slot_);
  if (!c) return nullptr;
  // Until the box is in the world its record's body is not relied on, so the answer comes from the
  // object hierarchy instead.
  if (!c->in_world) return object().get_component_in_parent<Rigidbody>(true);
  BodyRec* b = w.body(c->body);
  return b ? b->comp : nullptr;
}

// The flag tells the world which joint to build, true for a hinge and false for a cone twist. Both
// kinds draw slots from the same call, so remove_joint() needs only the slot.
void HingeJoint::on_create() { slot_ = World::get().add_joint(*this, true); }
void HingeJoint::on_destroy() {
  World::get().remove_joint(slot_);
  slot_ = -1;
}
void ConeTwistJoint::on_create() { slot_ = World::get().add_joint(*this, false); }
void ConeTwistJoint::on_destroy() {
  World::get().remove_joint(slot_);
  slot_ = -1;
}

}  // namespace tb
