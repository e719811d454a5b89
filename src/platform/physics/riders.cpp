// Riders: kinematic bodies carried in the compound of a kinematic body above them.
#include "platform/physics/world.h"

namespace tb::physics_detail {

void World::dirty_shape(int slot) {
  BodyRec& b = bodies_[std::size_t(slot)];
  b.shape_dirty = true;
  touch_body(slot);
  if (b.host >= 0 && b.host != slot) {
    bodies_[std::size_t(b.host)].shape_dirty = true;
    touch_body(b.host);
  }
}

// A figure's bones are kinematic bodies below one another, posed by the animation every frame:
// as one compound in the broadphase they cost one bounding box and no pairs among themselves.
// A bone rides in the compound of the topmost kinematic body above it while it is kinematic,
// discrete and of that body's layer; turned dynamic it leaves and stands on its own.
void World::regroup() {
  for (const int i : write_order_) {
    BodyRec& b = bodies_[std::size_t(i)];
    if (!b.comp) continue;
    if (!same_structure_) {
      b.active = b.object->active_in_hierarchy();
      bool active;
      const SceneObject* parent = b.object->parent();
      b.parent_body = parent ? owner_body(*parent, active) : -1;
    }
    int host = i;
    const Rigidbody& c = *b.comp;
    b.grouped_kinematic = c.is_kinematic;
    b.grouped_continuous = c.collision_detection == CollisionDetection::continuous;
    if (const BodyRec* p = body(b.parent_body);
        p && b.active && p->active && c.is_kinematic && p->comp->is_kinematic &&
        c.collision_detection == CollisionDetection::discrete &&
        (b.object->layer() & 31) == (bodies_[std::size_t(p->host)].object->layer() & 31))
      host = p->host;
    if (host == b.host) continue;
    if (b.host != i && body(b.host)) {
      dirty_shape(b.host);
      // Leaving with the motion it had, as a kinematic body in the world would.
      btVector3 linear, angular;
      rider_motion(i, linear, angular);
      b.rb->setLinearVelocity(linear);
      b.rb->setAngularVelocity(angular);
    }
    b.host = host;
    dirty_shape(i);
    // Its triggers stand apart from the figure it now belongs to: new pairs under the new owner.
    for (const int ci : b.attached)
      if (ColliderRec& t = colliders_[std::size_t(ci)]; t.own) {
        t.own->setUserIndex3(host);
        if (t.own_in_world) {
          world_->removeCollisionObject(t.own.get());
          world_->addCollisionObject(t.own.get(), int(1u << (t.layer & 31)), int(matrix[t.layer]));
        }
      }
    if (host != i) {
      dirty_shape(host);
      if (b.in_world) {
        world_->removeRigidBody(b.rb.get());
        b.in_world = false;
      }
    }
    changed_ = true;
  }
}

// Within one structure riding follows from the bodies' kinematic and detection flags alone.
bool World::riding_unchanged() const {
  for (const BodyRec& b : bodies_)
    if (b.comp && (b.comp->is_kinematic != b.grouped_kinematic ||
                   (b.comp->collision_detection == CollisionDetection::continuous) != b.grouped_continuous))
      return false;
  return true;
}

// A kinematic body the step finds where the last one left it sleeps: Bullet keeps awake every
// body touching an awake kinematic one, so an idle one would keep a whole pile of debris busy.
// After every box has followed: a rider's move stirs its host.
void World::wake_kinematic() {
  for (int i = 0; i < int(bodies_.size()); ++i) {
    BodyRec& b = bodies_[std::size_t(i)];
    if (!b.comp || !b.active || !b.comp->is_kinematic) continue;
    btRigidBody& rb = *b.rb;
    if (b.host != i || !b.in_world) {
      b.stirred = false;
      continue;
    }
    if (b.stirred) {
      rb.activate(true);
    } else if (rb.getActivationState() != ISLAND_SLEEPING) {
      rb.forceActivationState(ISLAND_SLEEPING);
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    b.stirred = false;
  }
}

// Over the last step, as the step measures a kinematic body in the world.
void World::rider_motion(int slot, btVector3& linear, btVector3& angular) const {
  const BodyRec& b = bodies_[std::size_t(slot)];
  btTransformUtil::calculateVelocity(bt_transform(b.prev_start_pos, b.prev_start_rot),
                                     bt_transform(b.step_start_pos, b.step_start_rot), last_dt_, linear, angular);
}

void World::mark_stale(int slot) {
  BodyRec& b = bodies_[std::size_t(slot)];
  if (b.stale) return;
  b.stale = true;
  stale_.push_back(slot);
}

// Compounds whose boxes moved get their bounds once, however many boxes moved.
void World::refresh_stale() {
  for (const int slot : stale_) {
    BodyRec& b = bodies_[std::size_t(slot)];
    b.stale = false;
    if (!b.comp) continue;
    if (b.compound) b.compound->recalculateLocalAabb();
    if (b.in_world) {
      world_->updateSingleAabb(b.rb.get());
      b.stirred = true;
    }
  }
  stale_.clear();
}

}  // namespace tb::physics_detail
