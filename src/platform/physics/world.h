#pragma once
// Internal: the Bullet world behind physics.h and the records that tie components to it.
// Records live in arrays addressed by slot; components keep their slot index.
#include <array>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics.h"

namespace tb::physics_detail {

struct Pose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1};
};

Pose world_pose(const Transform& t);  // one walk up the chain
inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat quat(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }
btTransform bt_transform(Vec3 p, Quat q);

// Bullet's world, less the work it spends on sleeping bodies: their velocities are zero and their
// transforms already integrated, yet every step would damp and predict each of them again (a late
// level keeps two hundred settled pieces and ragdolls). Nor does it redo the bounds of what the
// sync places: statics, triggers and kinematic bodies get theirs when they move.
class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void updateAabbs() override;

 protected:
  void predictUnconstraintMotion(btScalar dt) override;
  void createPredictiveContacts(btScalar dt) override;
};

// userIndex of a Bullet object says which record it belongs to.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

struct ColliderRec {
  BoxCollider* comp = nullptr;
  std::uint64_t uid = 0;          // never reused, keys contact pairs
  bool in_world = false;
  int body = -1;                  // owner while in the world
  int child = -1;                 // index in the owner's solid list
  bool trigger = false;           // as simulated
  int layer = 0;
  Vec3 center{0}, size{1}, scale{1};
  std::array<std::byte, 25> field_bytes{};  // the component's field bytes as applied (box_fields)
  bool nan_fields = false;        // a NaN among them: compared as values they never stand as applied
  std::unique_ptr<btBoxShape> box;
  std::unique_ptr<btCollisionObject> own;  // statics and triggers
  bool own_in_world = false;
  Pose pose;                      // of its object at the last sync
  std::uint32_t stamp = 0;        // of its transform when pose was read
  bool read = false;              // pose has been read at all
  int owner = -1;                 // owner body and whether it counted as active, at the last sync
  bool active = false;
  bool moved = true;              // its pose changed since its world transform last followed it
  int watch = -1;                 // of its transform
  bool touched = false;           // listed for this sync
  bool on_body = false;           // on its body's own object: its place in the compound is fixed
  unsigned listens = 0;           // contact hooks of the components its enters reach, at the last change of structure
  Vec3 local_position{0};         // its place in the compound, as last set
  Quat local_rotation{1, 0, 0, 0};
};

struct BodyRec {
  Rigidbody* comp = nullptr;
  SceneObject* object = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<int> attached;      // colliders that belong to it (solids and triggers)
  std::vector<int> solids;        // colliders making the shape, in child order
  float min_half = 0.5f;          // smallest half extent of its boxes (continuous detection)
  bool in_world = false;
  bool shape_dirty = true;
  bool has_written = false;       // a pose was written back to the transform
  Pose written;                   // what was written
  Vec3 step_start_pos{0};         // pose after the previous step, for sweeps
  Quat step_start_rot{1, 0, 0, 0};
  Vec3 prev_start_pos{0};         // and after the one before (kinematic): a rider's motion
  Quat prev_start_rot{1, 0, 0, 0};
  Vec3 pre_velocity{0};           // a dynamic body's before this step, for relative velocities
  // Fields as applied to Bullet, and the component's field bytes as last seen (body_fields).
  float mass = -1, drag = -1, angular_drag = -1;
  std::array<std::byte, 32> field_bytes{};
  int flags = -1;                 // kinematic, gravity, freezes, continuous packed
  int layer = -1;
  Pose pose;                      // of its object at the last sync
  std::uint32_t stamp = 0;        // of its transform when pose was read
  bool read = false;              // pose has been read at all
  bool active = false;            // its object was active in the hierarchy then
  bool was_kinematic = false;     // at the last sync
  bool stirred = true;            // kinematic and moved (or new) since the last step: awake for the next
  bool placed = true;             // its btRigidBody stands at its pose (a rider's is placed when read)
  Vec3 rest_position{0};          // where it has kept to, dynamic and awake, and for how long
  Quat rest_rotation{1, 0, 0, 0};
  float rest_time = 0;
  bool at_rest = false;           // its sleeping limits are lifted
  int watch = -1;                 // of its object's transform
  bool touched = false;           // listed for this sync
  // A kinematic body below a kinematic body of its layer rides in that one's compound (a figure's
  // bones in their root's): its own btRigidBody leaves the world until it turns dynamic.
  int parent_body = -1;           // the body above its object, at the last change of structure
  int host = -1;                  // whose compound holds its boxes: its own slot unless it rides
  bool carries = false;           // its compound holds boxes of riders
  bool stale = false;             // listed to have its compound's bounds and its box in the broadphase redone
  bool grouped_kinematic = false; // what decided its riding at the last regroup
  bool grouped_continuous = false;
};

struct JointRec {
  Component* comp = nullptr;      // HingeJoint or ConeTwistJoint
  bool hinge = true;
  std::unique_ptr<btTypedConstraint> constraint;
  int body_a = -1, body_b = -1;   // bodies it was built between (-1 b: the world)
  Rigidbody* own = nullptr;       // the body on its object and its activity, at the last sync
  bool active = false;
  // Frames are fixed when both bodies first meet (riding counts), so a figure's joints keep their
  // rest frames however often its bones ride and split.
  bool framed = false;
  int framed_a = -1, framed_b = -1;
  btTransform frame_a = btTransform::getIdentity(), frame_b = btTransform::getIdentity();
  Rigidbody* other = nullptr;     // connected_body at the last sync
};

// A pair touching after a step; a, b are collider uids with a < b.
struct PairKey {
  std::uint64_t a, b;
  bool trigger;
  auto operator<=>(const PairKey&) const = default;
};

struct Enter {
  PairKey key;
  Ref<BoxCollider> ca, cb;
  Ref<Rigidbody> ba, bb;
  Vec3 rel_velocity;              // a minus b
  int first_point, point_count;   // in the point buffer, normals towards a
};

class World : public Subsystem {
 public:
  static World& get();  // registers with the engine on first use

  int add_body(Rigidbody& c);
  void remove_body(int slot);
  void make_room(int bodies, int boxes);  // the next that many new records allocate nothing
  int add_collider(BoxCollider& c);
  void remove_collider(int slot);
  int add_joint(Component& c, bool hinge);
  void remove_joint(int slot);

  BodyRec* body(int slot) { return slot >= 0 && std::size_t(slot) < bodies_.size() && bodies_[slot].comp ? &bodies_[slot] : nullptr; }
  ColliderRec* collider(int slot) { return slot >= 0 && std::size_t(slot) < colliders_.size() && colliders_[slot].comp ? &colliders_[slot] : nullptr; }
  btDiscreteDynamicsWorld& bullet() { return *world_; }
  // Each sync visits what moved since the last one (the transforms' watch queue) and what changed
  // kind; only a change of structure or of the records walks everything.
  void sync_for_query();   // before velocity and impulse calls: shapes, poses, body fields and riders
  void sync_for_shapes();  // before ray and overlap queries: body fields wait for the step
  // The collider a Bullet object (and compound child index) stands for; slot -1 when none.
  BoxCollider* resolve(const btCollisionObject* obj, int index, int& slot) const;
  bool rides(int slot) const { return bodies_[std::size_t(slot)].host != slot; }
  void rider_motion(int slot, btVector3& linear, btVector3& angular) const;  // its velocities

  // Subsystem.
  void physics_step(float dt) override;
  void reset() override;
  void scene_closing(Scene& scene) override;

  // Layers.
  std::array<std::uint32_t, 32> matrix;
  std::array<std::string, 32> names;
  void matrix_changed();     // every object re-enters the broadphase with the new masks

  physics::Stats stats;
  physics::Stats load() const;  // stats with the counts of the last step's work
  double step_seconds = 0;      // wall time inside Bullet's step, summed since the process began

 private:
  World();
  void create_world();
  void sync(bool before_step);
  bool unchanged() const;
  void take_moved();              // the watch queue, as records touched
  bool written_only(int watch);   // moved by the write-back alone: its records already stand there
  void touch_collider(int slot);
  void touch_body(int slot);
  void regroup();                 // who rides in whose compound
  bool riding_unchanged() const;  // nothing regroup reads changed since it last ran
  void dirty_shape(int slot);     // the body's shape, and its host's
  int host_of(int slot) const { return bodies_[std::size_t(slot)].host; }
  void mark_stale(int slot);
  void refresh_stale();
  void wake_kinematic();
  int watch(Transform& t);        // t's watch id, shared by its records
  int body_on(const SceneObject& o) const;  // the first body added on o still there, or -1
  void give_lists(BodyRec& b, std::vector<int>&& solids, std::vector<int>&& attached);
  void unwatch(int id, int body, int collider);
  void order_write_back();
  void sync_collider(int slot);
  bool idle(const BodyRec& b, int slot) const;  // only its motion before the step to note
  void sync_body(int slot, bool before_step);
  void place(BodyRec& b);         // a rider's btRigidBody to its pose, before anything reads it
  bool still_rider(const BodyRec& b, int slot) const;
  void step_start(BodyRec& b, int slot);  // a dynamic velocity before the step, sweeps
  Vec3 velocity_before_step(const BodyRec& b) const;  // once the step is written back
  void sync_joints();
  bool links_changed() const;     // a joint's connected body is another than at the last sync
  void follow(ColliderRec& c);
  void place_in_body(const BodyRec& b, const ColliderRec& c, Vec3& position, Quat& rotation) const;
  void follow_transforms();
  void rebuild_body(int slot);
  void rebuild_collider_object(ColliderRec& c, int slot);
  void remove_from_world(ColliderRec& c);
  void apply_body_fields(BodyRec& b);
  void sweep_moved(BodyRec& b, const Pose& to, int slot);
  void wake_around(const btCollisionObject& obj);
  void write_back();
  void settle(BodyRec& b, Vec3 p, Quat q);
  void reserve_contacts();  // room for a busy level, so that contacts (and the statics they stir) never grow in play
  void gather();
  void dispatch();
  int owner_body(const SceneObject& o, bool& active) const;
  std::unique_ptr<btCollisionDispatcher> make_dispatcher();
  static void near_pair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  bool pair_matters(const btCollisionObject& a, const btCollisionObject& b) const;
  unsigned listens(const btCollisionObject& o) const;
  void deliver(BoxCollider* self, Rigidbody* self_body, const Ref<BoxCollider>& other_ref, Rigidbody* other_body,
               bool trigger, Vec3 rel_velocity, std::span<const ContactPoint> points);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  btEmptyShape empty_shape_;

  std::vector<BodyRec> bodies_;
  std::vector<ColliderRec> colliders_;
  std::vector<JointRec> joints_;
  std::vector<int> free_bodies_, free_colliders_, free_joints_;
  // Room made ahead for records to come in play: lists for new slots, and how many may come.
  std::vector<std::vector<int>> spare_lists_;
  int room_ = 0, box_room_ = 0;
  std::uint64_t next_uid_ = 1;
  // Transforms the records follow, by watch id: a transform with a body and a box has one entry.
  struct WatchRec {
    Transform* transform = nullptr;  // null: free
    int body = -1;
    std::vector<int> colliders;
  };
  std::vector<WatchRec> watches_;
  std::vector<int> free_watches_;
  std::vector<int> touched_colliders_, touched_bodies_;
  int colliders_in_world_ = 0;    // kept as they come and go, for the stats
  std::vector<int> stale_;        // hosts whose boxes moved in their compound
  bool force_fields_ = false;     // the next sync walks every body (velocity and impulse calls)
  std::vector<btCollisionObject*> stirred_statics_;  // statics moved since the last step, awake for it
  // The structure and the records the last sync saw; while both hold, owners and activity do too.
  std::uint64_t synced_structure_ = 0, synced_records_ = ~0ull;
  std::uint64_t records_ = 0;     // records added or removed
  bool same_structure_ = false;   // the tree and the records are as at the last sync
  std::vector<int> write_order_;  // body slots, parents before children
  std::vector<int> depths_;       // of each body's object in its tree, while ordering
  bool changed_ = false;          // this sync rebuilt or moved something
  std::vector<std::unique_ptr<btCollisionShape>> retired_;  // freed once no shape points at them
  bool registered_ = false;
  bool spare_due_ = true;  // Bullet's spare blocks are still to be made for this scene
  std::uint64_t spare_records_ = ~0ull;  // records_ at the end of the last step

  // Contacts.
  std::vector<PairKey> touching_, touching_next_;
  struct Touch {
    PairKey key;
    int ca, cb;                    // collider slots, a side first
    const btPersistentManifold* manifold;  // null: a sweep hit
    int sweep;                     // index in sweep_hits_
    bool flip;                     // manifold body0 (or the sweeping side) is the b side
  };
  std::vector<Touch> touches_;
  std::vector<Enter> enters_;
  std::vector<ContactPoint> points_, flipped_;
  std::vector<Ref<Component>> receivers_;
  struct SweepHit {
    int body;                      // sweeping body
    int collider;                  // its collider that hit
    int other;                     // collider hit
    Vec3 point, normal;            // normal towards the sweeping side
  };
  std::vector<SweepHit> sweep_hits_;
  float last_dt_ = 0.02f;
};

// Inline: the gathering asks twice for every touching manifold.
inline BoxCollider* World::resolve(const btCollisionObject* obj, int index, int& slot) const {
  slot = -1;
  if (!obj) return nullptr;
  const int s = obj->getUserIndex2();
  if (obj->getUserIndex() == kColliderObject) {
    if (s >= 0 && std::size_t(s) < colliders_.size() && colliders_[s].comp) slot = s;
  } else if (obj->getUserIndex() == kBodyObject) {
    if (s < 0 || std::size_t(s) >= bodies_.size() || !bodies_[s].comp) return nullptr;
    const BodyRec& b = bodies_[s];
    if (b.compound) {
      if (index >= 0 && std::size_t(index) < b.solids.size()) slot = b.solids[index];
    } else if (!b.solids.empty()) {
      slot = b.solids[0];
    }
  }
  return slot >= 0 ? colliders_[slot].comp : nullptr;
}

}  // namespace tb::physics_detail
