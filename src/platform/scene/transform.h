#pragma once
// Transform: position, rotation and scale of an object relative to its parent, and the
// hierarchy operations (reparent keeping or not keeping the world pose).
// Notes: axes and Euler conventions as in math.h. World values are composed from the chain of
//        parents and kept until this transform or an ancestor changes. Every change moves
//        generation::poses().
//        Watching serves the one module that mirrors world poses (physics): a transform given a
//        watch id appends it to moved_watches() the first time its world pose may change after
//        the watcher last took it (watch_taken, then a read of the pose), so the watcher visits
//        only what moved. Copies are not watched.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/math/math.h"
#include "platform/scene/component.h"
#include "platform/scene/generation_internal.h"

namespace tb {

enum class Space { self, world };

// A world pose composed down the chain: position, rotation and the product of scales.
struct WorldPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
};

class Transform : public Component {
 public:
  // Local pose. Writing the value already held is no move.
  Vec3 local_position() const { return position_; }
  void set_local_position(Vec3 p) { replace(position_, p); }
  Quat local_rotation() const { return rotation_; }
  void set_local_rotation(Quat q) { replace(rotation_, glm::normalize(q)); }
  Vec3 local_euler_angles() const { return math::euler_angles(rotation_); }
  void set_local_euler_angles(Vec3 e) { replace(rotation_, math::euler(e)); }
  Vec3 local_scale() const { return scale_; }
  void set_local_scale(Vec3 s) { replace(scale_, s); }

  // World pose.
  Vec3 position() const;
  void set_position(Vec3 p);
  Quat rotation() const;
  void set_rotation(Quat q);
  Vec3 euler_angles() const { return math::euler_angles(rotation()); }
  void set_euler_angles(Vec3 e) { set_rotation(math::euler(e)); }
  Vec3 lossy_scale() const;                        // product of scales down the chain
  Mat4 local_to_world() const;
  Mat4 world_to_local() const;
  const WorldPose& world_pose() const;             // cached; valid until a pose in the chain changes
  std::uint32_t stamp() const { return stamp_; }   // moves whenever the world pose may have changed

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 up() const { return rotation() * math::kUp; }
  Vec3 right() const { return rotation() * math::kRight; }

  void look_at(Vec3 target, Vec3 up = math::kUp);   // forward points at target
  void rotate(Vec3 euler_degrees, Space space = Space::self);
  void rotate_around_axis(Vec3 axis, float degrees, Space space = Space::self);
  void translate(Vec3 delta, Space space = Space::self);  // self: in local axes
  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;

  // Hierarchy.
  Transform* parent() const;                                  // null at a root
  void set_parent(Transform* parent, bool keep_world_pose = true);  // appended as last child
  std::size_t child_count() const;
  Transform& child(std::size_t index) const;                 // fault when out of range
  Transform* find(std::string_view path) const;              // child by name path, or null
  Transform& root() const;
  bool is_child_of(const Transform& other) const;             // other is self or an ancestor
  void set_sibling_index(int index);
  void parent_changed() const;                      // the scene graph moved it: world values are stale

  // Watching.
  void set_watch(int id) const {                    // -1: not watched
    watch_.id = id;
    watch_.queued = false;
  }
  int watch() const { return watch_.id; }
  void watch_taken() const { watch_.queued = false; }  // read the pose next, or later moves go unseen
  static std::vector<int>& moved_watches();         // ids queued since the watcher last drained them

 private:
  const WorldPose& refreshed() const;  // the kept world pose, composed again if stale
  const Mat4& matrix() const;          // the kept local-to-world matrix, likewise
  const Mat4& inverse() const;         // the kept world-to-local matrix, likewise
  void moved() const {
    ++stamp_;
    generation::pose_changed();
    parent_changed();
  }
  // Bits, not ==: a zero changing sign is a change, so what is kept always equals what was set.
  template <class V> void replace(V& held, const V& value) {
    if (std::memcmp(&held, &value, sizeof(V)) == 0) return;
    held = value;
    moved();
  }

  Vec3 position_{0};
  Quat rotation_{1, 0, 0, 0};
  Vec3 scale_{1};
  mutable WorldPose world_;
  mutable Mat4 matrix_{1};
  mutable Mat4 inverse_{1};
  // A transform with both stale has only such descendants: a change stops its walk there. The
  // inverse is stale whenever the matrix is.
  mutable bool pose_stale_ = true;
  mutable bool matrix_stale_ = true;
  mutable bool inverse_stale_ = true;
  mutable std::uint32_t stamp_ = 0;
  struct Watch {
    int id = -1;
    bool queued = false;
    Watch() = default;
    Watch(const Watch&) {}  // a copy is a new transform: nobody watches it yet
    Watch& operator=(const Watch&) { return *this; }
  };
  mutable Watch watch_;
};

}  // namespace tb
