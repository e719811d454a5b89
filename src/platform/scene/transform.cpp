/*
 * Composes world values lazily from local ones and carries out moves within the hierarchy. A pose
 * write ends in moved(), which marks the kept pose, matrix and inverse stale down the subtree and
 * queues watched transforms. The next read recomposes what it needs, refreshing the parent first.
 * Reparenting captures the world pose, transfers ownership, marks values stale, optionally
 * restores the pose, and runs activation hooks last.
 */
#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/scene/lifecycle_internal.h"
#include "platform/scene/scene_graph.h"
#include "platform/scene/scene_object.h"

namespace tb {

std::vector<int>& Transform::moved_watches() {
  static std::vector<int>* queue = new std::vector<int>();  // never destroyed, like the engine
  return *queue;
}

Mat4 Transform::local_to_world() const { return matrix(); }

Mat4 Transform::world_to_local() const { return inverse(); }

const WorldPose& Transform::world_pose() const { return refreshed(); }

// The kept values are composed from the parent's kept ones in the same order as a walk up the
// chain, so they equal fresh ones to the bit. Pose and matrix are kept apart: most readers of
// the pose never ask for the matrix.
const WorldPose& Transform::refreshed() const {
  if (!pose_stale_) return world_;
  if (const Transform* p = parent()) {
    // Refreshing the parent first clears its flag too, so a fresh transform never sits below one
    // with both flags stale. parent_changed() relies on that to stop early.
    const WorldPose& pp = p->refreshed();
    // The offset is scaled, rotated, then shifted: under an unrotated parent at x = 10 with scale
    // 2, a local x of 1 lands at 12.
    world_.position = pp.position + pp.rotation * (pp.scale * position_);
    world_.rotation = glm::normalize(pp.rotation * rotation_);
    world_.scale = pp.scale * scale_;
  } else {
    world_ = {position_, rotation_, scale_};
  }
  pose_stale_ = false;
  return world_;
}

const Mat4& Transform::matrix() const {
  if (!matrix_stale_) return matrix_;
  const Mat4 local = math::trs(position_, rotation_, scale_);
  const Transform* p = parent();
  matrix_ = p ? p->matrix() * local : local;
  matrix_stale_ = false;
  return matrix_;
}

// Kept for the writes of world positions under it: bodies written back under a still parent
// invert its matrix once, not once per write.
const Mat4& Transform::inverse() const {
  if (!inverse_stale_) return inverse_;
  // matrix() freshens the matrix on the way, so a fresh inverse implies a fresh matrix.
  inverse_ = glm::inverse(matrix());
  inverse_stale_ = false;
  return inverse_;
}

// A transform already stale was queued when it turned stale (or nobody has read it since it was
// watched), so the walk may stop there.
void Transform::parent_changed() const {
  // Both flags must be stale to stop: a reader may have refreshed only the pose or only the
  // matrix, and descendants may then be fresh as well.
  if (pose_stale_ && matrix_stale_) return;
  pose_stale_ = matrix_stale_ = inverse_stale_ = true;
  // moved() has already added one, so a single write can advance the stamp by two. Compare stamps
  // for change, not as a count of moves.
  ++stamp_;
  // The queued flag keeps an id from being appended again until watch_taken() or set_watch()
  // clears it.
  if (watch_.id >= 0 && !watch_.queued) {
    watch_.queued = true;
    moved_watches().push_back(watch_.id);
  }
  for (const auto& child : object().children()) child->transform().parent_changed();
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  // Uses the parent's matrix, the one set_position() inverts, so writing and reading a position
  // agree up to rounding even where rotated, uneven scales cause shear.
  return p ? Vec3(p->matrix() * Vec4(position_, 1.0f)) : position_;
}

void Transform::set_position(Vec3 world) {
  const Transform* p = parent();
  position_ = p ? Vec3(p->inverse() * Vec4(world, 1.0f)) : world;
  moved();
}

Quat Transform::rotation() const { return refreshed().rotation; }

void Transform::set_rotation(Quat world) {
  const Transform* p = parent();
  // Takes the parent's rotation out on the left: about one shared axis, world 90 under a parent at
  // 30 stores 60. Normalizing keeps rounding from building up.
  rotation_ = glm::normalize(p ? glm::inverse(p->refreshed().rotation) * world : world);
  moved();
}

Vec3 Transform::lossy_scale() const { return refreshed().scale; }

void Transform::look_at(Vec3 target, Vec3 up) {
  const Vec3 d = target - position();
  // Compares squared length, so a target within about 1e-6 units gives no usable direction and the
  // rotation stays.
  if (glm::dot(d, d) < 1e-12f) return;
  set_rotation(math::look_rotation(d, up));
}

void Transform::rotate(Vec3 euler_degrees, Space space) {
  const Quat q = math::euler(euler_degrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::self) {
    rotation_ = glm::normalize(rotation_ * q);
    moved();
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::rotate_around_axis(Vec3 axis, float degrees, Space space) {
  const Quat q = math::angle_axis(degrees, axis);
  if (space == Space::self) {
    rotation_ = glm::normalize(rotation_ * q);
    moved();
  } else {
    set_rotation(q * rotation());
  }
}

void Transform::translate(Vec3 delta, Space space) {
  // Self space applies rotation but no scale: a delta of length 1 moves one world unit even on a
  // scaled object.
  set_position(position() + (space == Space::self ? rotation() * delta : delta));
}

Vec3 Transform::transform_point(Vec3 local) const { return Vec3(local_to_world() * Vec4(local, 1.0f)); }
Vec3 Transform::inverse_transform_point(Vec3 world) const { return Vec3(world_to_local() * Vec4(world, 1.0f)); }

Transform* Transform::parent() const {
  SceneObject* p = object().parent();
  return p ? &p->transform() : nullptr;
}

void Transform::set_parent(Transform* new_parent, bool keep_world_pose) {
  SceneObject& self = object();
  if (!new_parent && !self.scene()) {
    if (!self.parent()) return;  // already a root template
    raise_fault("a template object cannot become a root of its own");
  }
  // is_child_of() counts the transform itself, so parenting to itself faults too.
  if (new_parent && new_parent->is_child_of(*this))
    raise_fault("cannot parent '" + self.path() + "' under its own descendant");
  // Read before the detach, since these values depend on the old parent.
  const Vec3 pos = position();
  const Quat rot = rotation();
  const Vec3 scale = lossy_scale();
  Scene* target_scene = new_parent ? new_parent->object().scene() : self.scene();
  const bool was_active = self.active_in_hierarchy();
  const bool scene_live = self.scene() && self.scene()->is_live();
  // A move within the scene keeps what its lookups hold; only their order may change.
  const bool within = self.scene() && target_scene == self.scene();

  // Until it is placed below, this local is the sole owner. One branch must take it: without a new
  // parent, the check at the top has ensured a scene.
  std::unique_ptr<SceneObject> owned = Lifecycle::detach(self, within);
  if (new_parent) {
    Lifecycle::add_child(new_parent->object(), std::move(owned), within);
  } else if (target_scene) {
    target_scene->roots_.push_back(std::move(owned));
  }
  if (target_scene != self.scene()) Lifecycle::set_scene(self, target_scene);
  within ? generation::order_changed() : generation::tree_changed();
  // Needed even when the world pose is not kept, because the values were composed from the old
  // ancestors.
  parent_changed();
  if (keep_world_pose) {
    set_position(pos);
    set_rotation(rot);
    const Transform* p = parent();
    const Vec3 ps = p ? p->lossy_scale() : Vec3(1);
    // A world scale of 6 under a parent scale of 2 stores 3. On an axis where the parent is 0, the
    // world value is stored undivided.
    scale_ = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                  ps.z != 0 ? scale.z / ps.z : scale.z);
    moved();
  }
  // Hooks wait until place and pose are final, and run only if the move flipped the active state.
  const bool now_active = self.active_in_hierarchy();
  if (scene_live && was_active != now_active) {
    if (now_active)
      Lifecycle::activate(self);
    else
      Lifecycle::deactivate(self);
  }
}

std::size_t Transform::child_count() const { return object().child_count(); }
Transform& Transform::child(std::size_t index) const { return object().child(index).transform(); }

Transform* Transform::find(std::string_view path) const {
  SceneObject* o = object().find_child(path);
  return o ? &o->transform() : nullptr;
}

Transform& Transform::root() const {
  const Transform* t = this;
  while (const Transform* p = t->parent()) t = p;
  return const_cast<Transform&>(*t);
}

bool Transform::is_child_of(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &other) return true;
  return false;
}

void Transform::set_sibling_index(int index) {
  SceneObject& self = object();
  auto& list = self.parent() ? self.parent()->children_ : self.scene()->roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &self; });
  if (it == list.end()) return;
  auto owned = std::move(*it);
  list.erase(it);
  // Clamped after the erase, so the index counts among the others and size() means last. In A, B,
  // C, moving A to 2 or to 9 gives B, C, A.
  index = std::clamp(index, 0, int(list.size()));
  list.insert(list.begin() + index, std::move(owned));
  generation::order_changed();
}

}  // namespace tb
