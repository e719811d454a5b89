#include "platform/physics/world.h"

#include "platform/physics/bullet_memory.h"
#include "platform/scene/generation_internal.h"
#include "platform/scene/handle.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>

namespace tb::physics_detail {

namespace {

constexpr float kMinHalfExtent = 0.001f;
constexpr std::size_t kListRoom = 16;  // a body's boxes, as most have at most
// Struck figures and props settle into sleep within a few seconds; tighter limits keep a lying
// ragdoll's small jitter awake, and the solver with it, for the rest of the level.
constexpr float kSleepLinear = 0.5f, kSleepAngular = 0.5f;  // per second
// A body that keeps within this of one spot for this long is at rest however it jitters (a
// ragdoll whose joints fight the floor peaks above the angular limit now and then, and keeps its
// whole pile awake): it sleeps at the next step its island allows.
constexpr float kRestDrift = 0.05f;       // world units
constexpr float kRestTurnCos = 0.99863f;  // cosine of half of 6 degrees
constexpr float kRestSeconds = 0.5f;
// Under the limits this long, a body sleeps (Bullet waits two seconds): a late level's settled
// debris and ragdolls would keep the solver busy that much longer after each strike.
constexpr float kSleepSeconds = 1.0f;

// Layers first, then the rules that Bullet's groups cannot say: statics never pair with statics,
// and a body's parts never pair with each other.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // A body without boxes touches nothing, but a pair would keep a kinematic one waking its
    // neighbours (the husk of a broken crate amid its pieces, say).
    if (o0->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE ||
        o1->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
      return false;
    const int b0 = o0->getUserIndex3(), b1 = o1->getUserIndex3();
    if (b0 < 0 && b1 < 0) return false;
    return b0 != b1;
  }
};

bool same(Vec3 a, Vec3 b, float eps) { return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps; }
bool same(Quat a, Quat b) { return std::abs(glm::dot(a, b)) >= 1.0f - 1e-7f; }
bool same_exactly(const Pose& a, const Pose& b) {
  return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}
bool same(const Pose& a, const Pose& b) { return same(a.position, b.position, 1e-5f) && same(a.rotation, b.rotation); }

int group_of(int layer) { return int(1u << (layer & 31)); }

unsigned contact_hooks(const SceneObject& o) {
  unsigned hooks = 0;
  for (const auto& c : o.components()) hooks |= c->type().hooks;
  return hooks & (kHookTriggerEnter | kHookCollisionEnter);
}

// A box's simulated fields as one block of bytes, as the body's are below.
constexpr std::size_t kBoxFieldBytes = 2 * sizeof(Vec3) + sizeof(bool);
static_assert(kBoxFieldBytes <= sizeof(ColliderRec::field_bytes));

std::span<const std::byte, kBoxFieldBytes> box_fields(const BoxCollider& c) {
  const auto* first = reinterpret_cast<const std::byte*>(&c.center);
  assert(first + kBoxFieldBytes == reinterpret_cast<const std::byte*>(&c.is_trigger + 1));  // a field added?
  return std::span<const std::byte, kBoxFieldBytes>(first, kBoxFieldBytes);
}

// Fields are plain members that nothing counts, so every sync compares them all: their bytes as
// copied when last applied, and only when those differ the values (a zero may change sign).
bool fields_changed(const ColliderRec& c) {
  if (!c.comp || !c.in_world) return false;
  if (std::memcmp(box_fields(*c.comp).data(), c.field_bytes.data(), kBoxFieldBytes) == 0) return c.nan_fields;
  return c.comp->is_trigger != c.trigger || c.comp->center != c.center || c.comp->size != c.size;
}

// A step visits every body, and nearly all are as they were: one compare of the simulated fields'
// bytes with the copy taken when they were last applied spares the field-by-field check.
constexpr std::size_t kBodyFieldBytes = 3 * sizeof(float) + 8 * sizeof(bool) + sizeof(CollisionDetection);
static_assert(kBodyFieldBytes <= sizeof(BodyRec::field_bytes));

// Of a size known here, the copy and the compare are a few loads, not a call.
std::span<const std::byte, kBodyFieldBytes> body_fields(const Rigidbody& c) {
  const auto* first = reinterpret_cast<const std::byte*>(&c.mass);
  assert(first + kBodyFieldBytes == reinterpret_cast<const std::byte*>(&c.collision_detection + 1));  // a field added?
  return std::span<const std::byte, kBodyFieldBytes>(first, kBodyFieldBytes);
}

bool fields_as_seen(const BodyRec& b) {
  return std::memcmp(body_fields(*b.comp).data(), b.field_bytes.data(), kBodyFieldBytes) == 0;
}

}  // namespace

Pose world_pose(const Transform& t) {
  const WorldPose& w = t.world_pose();
  return {w.position, w.rotation, w.scale};
}

// Reads the transform's pose into `pose` unless its stamp says it is unchanged since the last
// read; true when the pose read differs.
bool read_pose(const Transform& t, Pose& pose, std::uint32_t& stamp, bool& read) {
  if (read && t.stamp() == stamp) return false;
  const Pose p = world_pose(t);
  stamp = t.stamp();
  const bool changed = !read || !same_exactly(p, pose);
  read = true;
  pose = p;
  return changed;
}

btTransform bt_transform(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// The solver's per-step rows grow to the most contacts and joint rows seen; room for a busy fight
// made up front keeps that growth out of play.
struct RoomySolver : btSequentialImpulseConstraintSolver {
  static constexpr int kBodies = 256, kContacts = 1024, kJointRows = 1024;
  RoomySolver() {
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(kContacts);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(kContacts);
    m_tmpSolverNonContactConstraintPool.reserve(kJointRows);
    m_orderNonContactConstraintPool.reserve(kJointRows);
    m_tmpConstraintSizesPool.reserve(kJointRows);
  }
};

World& World::get() {
  static World* world = new World();  // never destroyed, like the engine
  if (!world->registered_) {
    world->registered_ = true;
    engine().add_subsystem(world);
  }
  return *world;
}

World::World() {
  use_bullet_pool();
  matrix.fill(0xffffffffu);
  create_world();
  reserve_contacts();
}

void World::create_world() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = make_dispatcher();
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<RoomySolver>();
  world_ = std::make_unique<StepWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  filter_ = std::make_unique<PairFilter>();
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setGravity(btVector3(0, -9.81f, 0));
  gDeactivationTime = kSleepSeconds;
  world_->setForceUpdateAllAabbs(false);  // statics are updated when they move
}

void StepWorld::predictUnconstraintMotion(btScalar dt) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(dt);
    body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
  }
}

// Only bodies with continuous detection look ahead for contacts; Bullet would predict the motion of
// every other awake body too, only to find it has no threshold.
void StepWorld::createPredictiveContacts(btScalar dt) {
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getCcdSquareMotionThreshold() != 0 && body->isActive() && !body->isStaticOrKinematicObject())
      createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, dt);
    else
      body->setHitFraction(1);
  }
}

// Only dynamic bodies move inside the step; awake triggers and kinematic bodies would have their
// unchanged bounds redone at every step.
void StepWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i)
    if (btCollisionObject* o = m_collisionObjects[i]; o->isActive() && !o->isStaticOrKinematicObject())
      updateSingleAabb(o);
}

physics::Stats World::load() const {
  physics::Stats s = stats;
  for (const BodyRec& b : bodies_)
    if (b.comp && b.in_world && !b.comp->is_kinematic) {
      ++s.dynamic;
      s.awake += b.rb->isActive();
    }
  const btBroadphasePairArray& pairs = broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    const auto* a = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    s.tested_pairs += dispatcher_->needsCollision(a, b) && pair_matters(*a, *b);
  }
  for (int m = 0; m < dispatcher_->getNumManifolds(); ++m)
    s.contacts += dispatcher_->getManifoldByIndexInternal(m)->getNumContacts();
  return s;
}

void World::reset() {
  // Scene teardown has removed every record; drop whatever a test left behind, without touching
  // transforms that may be gone.
  watches_.clear();
  free_watches_.clear();
  Transform::moved_watches().clear();
  for (int i = 0; i < int(joints_.size()); ++i)
    if (joints_[i].comp) remove_joint(i);
  for (int i = 0; i < int(colliders_.size()); ++i)
    if (colliders_[i].comp) remove_collider(i);
  for (int i = 0; i < int(bodies_.size()); ++i)
    if (bodies_[i].comp) remove_body(i);
  bodies_.clear();
  colliders_.clear();
  joints_.clear();
  free_bodies_.clear();
  free_colliders_.clear();
  free_joints_.clear();
  room_ = box_room_ = 0;
  spare_due_ = true;
  touching_.clear();
  enters_.clear();
  world_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
  create_world();
  matrix.fill(0xffffffffu);
  for (auto& n : names) n.clear();
  stats = {};
  colliders_in_world_ = 0;
  touched_colliders_.clear();
  touched_bodies_.clear();
  stirred_statics_.clear();
  stale_.clear();
  ++records_;
}

// ---- watches ----

int World::watch(Transform& t) {
  const int id = t.watch();
  if (id >= 0 && std::size_t(id) < watches_.size() && watches_[std::size_t(id)].transform == &t) return id;
  int slot;
  if (!free_watches_.empty()) {
    slot = free_watches_.back();
    free_watches_.pop_back();
  } else {
    slot = int(watches_.size());
    watches_.emplace_back();
    free_watches_.reserve(watches_.capacity());
  }
  watches_[std::size_t(slot)].transform = &t;
  t.set_watch(slot);
  return slot;
}

void World::unwatch(int id, int body, int collider) {
  if (id < 0 || std::size_t(id) >= watches_.size() || !watches_[std::size_t(id)].transform) return;
  WatchRec& w = watches_[std::size_t(id)];
  if (body >= 0 && w.body == body) w.body = -1;
  if (collider >= 0) std::erase(w.colliders, collider);
  if (w.body >= 0 || !w.colliders.empty()) return;
  w.transform->set_watch(-1);
  w.transform = nullptr;
  free_watches_.push_back(id);
}

int World::body_on(const SceneObject& o) const {
  const int id = o.transform().watch();
  if (id < 0 || std::size_t(id) >= watches_.size()) return -1;
  const WatchRec& w = watches_[std::size_t(id)];
  return w.transform == &o.transform() ? w.body : -1;
}

void World::take_moved() {
  std::vector<int>& queue = Transform::moved_watches();
  for (const int id : queue) {
    if (id < 0 || std::size_t(id) >= watches_.size()) continue;
    const WatchRec& w = watches_[std::size_t(id)];
    if (!w.transform) continue;
    w.transform->watch_taken();
    w.transform->world_pose();  // fresh again, so that its next change queues it
    if (written_only(id)) continue;
    if (w.body >= 0) touch_body(w.body);
    for (const int c : w.colliders) touch_collider(c);
  }
  queue.clear();
}

// A body the step wrote back has its pose read already, and a box on its object stands with it:
// unless something else changed since, a visit would find nothing to do.
bool World::written_only(int id) {
  const WatchRec& w = watches_[std::size_t(id)];
  if (w.body < 0 || !same_structure_) return false;
  const BodyRec& b = bodies_[std::size_t(w.body)];
  if (!b.comp || !b.read || b.stamp != w.transform->stamp() || b.shape_dirty || !b.in_world || b.host != w.body ||
      !b.active || b.comp->is_kinematic != b.was_kinematic || !fields_as_seen(b))
    return false;
  const int layer = b.object->layer() & 31;
  for (const int ci : w.colliders) {
    const ColliderRec& c = colliders_[std::size_t(ci)];
    if (!c.comp || !c.in_world || !c.active || !c.comp->enabled() || !c.read || c.body != w.body ||
        c.owner != w.body || !c.on_body || c.own || c.comp->is_trigger != c.trigger || c.comp->center != c.center ||
        c.comp->size != c.size || !same(b.pose.scale, c.scale, 1e-6f) || layer != c.layer)
      return false;
  }
  for (const int ci : w.colliders) {
    ColliderRec& c = colliders_[std::size_t(ci)];
    c.pose = b.pose;
    c.stamp = b.stamp;
  }
  return true;
}

void World::touch_collider(int slot) {
  ColliderRec& c = colliders_[std::size_t(slot)];
  if (c.touched || !c.comp) return;
  c.touched = true;
  touched_colliders_.push_back(slot);
}

void World::touch_body(int slot) {
  BodyRec& b = bodies_[std::size_t(slot)];
  if (b.touched || !b.comp) return;
  b.touched = true;
  touched_bodies_.push_back(slot);
}

// ---- records ----

int World::add_body(Rigidbody& c) {
  ++records_;
  int slot;
  if (!free_bodies_.empty()) {
    slot = free_bodies_.back();
    free_bodies_.pop_back();
  } else {
    slot = int(bodies_.size());
    bodies_.emplace_back();
    free_bodies_.reserve(bodies_.capacity());  // a removal in play finds room to free its slot
  }
  BodyRec& b = bodies_[slot];
  std::vector<int> solids = std::move(b.solids), attached = std::move(b.attached);
  b = BodyRec{};
  give_lists(b, std::move(solids), std::move(attached));
  b.comp = &c;
  b.object = &c.object();
  b.host = slot;
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &empty_shape_);
  b.rb = std::make_unique<btRigidBody>(info);
  b.rb->setUserIndex(kBodyObject);
  b.rb->setUserIndex2(slot);
  b.rb->setUserIndex3(slot);
  b.rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
  const Pose p = world_pose(c.transform());
  b.rb->setWorldTransform(bt_transform(p.position, p.rotation));
  b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
  b.step_start_pos = b.prev_start_pos = p.position;
  b.step_start_rot = b.prev_start_rot = p.rotation;
  b.watch = watch(c.transform());
  if (int& on = watches_[std::size_t(b.watch)].body; on < 0) on = slot;  // a second body on one object stays unseen
  apply_body_fields(b);
  return slot;
}

// A slot keeps its lists when it is freed; a new slot takes lists made ahead. A figure's bone that
// rides in its root's compound gets a shape of its own only when the figure falls, in play: the
// room keeps that from allocating.
void World::give_lists(BodyRec& b, std::vector<int>&& solids, std::vector<int>&& attached) {
  auto fit = [&](std::vector<int>& into, std::vector<int>&& kept) {
    if (kept.capacity() < kListRoom && !spare_lists_.empty()) {
      kept = std::move(spare_lists_.back());
      spare_lists_.pop_back();
    }
    kept.clear();
    kept.reserve(kListRoom);
    into = std::move(kept);
  };
  fit(b.solids, std::move(solids));
  fit(b.attached, std::move(attached));
}

// Room for bodies that come in play (a breakable's pieces, armour that falls): the records, their
// lists and the lists the sync keeps per body, so that adding them allocates nothing. The room
// lasts until the scene closes.
void World::make_room(int bodies, int boxes) {
  room_ += std::max(bodies, 0);
  box_room_ += std::max(boxes, 0);
  colliders_.reserve(colliders_.size() + std::size_t(box_room_));
  free_colliders_.reserve(colliders_.capacity());
  touched_colliders_.reserve(colliders_.capacity());
  // A body or box on an object of its own watches a new transform: free watch slots with room for
  // a box each, as a slot freed in play keeps.
  while (free_watches_.size() < std::size_t(room_ + box_room_)) {
    free_watches_.push_back(int(watches_.size()));
    watches_.emplace_back().colliders.reserve(2);
  }
  const std::size_t most = bodies_.size() + std::size_t(room_);
  bodies_.reserve(most);
  free_bodies_.reserve(most);
  touched_bodies_.reserve(most);
  write_order_.reserve(most);
  depths_.reserve(most);
  stale_.reserve(most);
  retired_.reserve(std::size_t(room_));
  free_watches_.reserve(watches_.capacity());
  while (spare_lists_.size() < 2 * std::size_t(room_)) {
    spare_lists_.emplace_back();
    spare_lists_.back().reserve(kListRoom);
  }
}

void World::scene_closing(Scene&) {
  room_ = box_room_ = 0;
  spare_due_ = true;
}

void World::remove_body(int slot) {
  BodyRec* b = body(slot);
  if (!b) return;
  ++records_;
  for (int i = 0; i < int(joints_.size()); ++i) {
    JointRec& j = joints_[i];
    if (j.constraint && (j.body_a == slot || j.body_b == slot)) {
      world_->removeConstraint(j.constraint.get());
      j.constraint.reset();
    }
  }
  // Its colliders find their new owner (an ancestor's body, or none) at the next sync; its riders
  // stand on their own until then.
  std::vector<int> attached = std::move(b->attached);  // moved, not copied: its room stays with the slot
  b->attached.clear();
  for (int ci : attached) remove_from_world(colliders_[ci]);
  attached.clear();
  b->attached = std::move(attached);
  if (b->host != slot) dirty_shape(b->host);
  for (int i = 0; i < int(bodies_.size()); ++i)
    if (i != slot && bodies_[i].comp && bodies_[i].host == slot) {
      bodies_[i].host = i;
      dirty_shape(i);
    }
  std::erase(stale_, slot);
  if (b->in_world) world_->removeRigidBody(b->rb.get());
  unwatch(b->watch, slot, -1);
  b->rb.reset();
  b->compound.reset();
  b->comp = nullptr;
  free_bodies_.push_back(slot);
}

int World::add_collider(BoxCollider& c) {
  ++records_;
  int slot;
  if (!free_colliders_.empty()) {
    slot = free_colliders_.back();
    free_colliders_.pop_back();
  } else {
    slot = int(colliders_.size());
    colliders_.emplace_back();
    free_colliders_.reserve(colliders_.capacity());  // a removal in play finds room to free its slot
  }
  ColliderRec& r = colliders_[slot];
  r = ColliderRec{};
  r.comp = &c;
  r.uid = next_uid_++;
  r.watch = watch(c.transform());
  watches_[std::size_t(r.watch)].colliders.push_back(slot);
  return slot;
}

void World::remove_collider(int slot) {
  ColliderRec* c = collider(slot);
  if (!c) return;
  ++records_;
  const int owner = c->in_world ? c->body : -1;
  remove_from_world(*c);
  // The body's shape (or its host's) points at this box: rebuild it before the box goes.
  if (BodyRec* b = body(owner)) {
    if (const int h = b->host; h != owner && bodies_[h].shape_dirty) rebuild_body(h);
    if (b->shape_dirty) rebuild_body(owner);
  }
  unwatch(c->watch, -1, slot);
  c->box.reset();
  c->comp = nullptr;
  free_colliders_.push_back(slot);
  retired_.clear();
}

int World::add_joint(Component& c, bool hinge) {
  ++records_;
  int slot;
  if (!free_joints_.empty()) {
    slot = free_joints_.back();
    free_joints_.pop_back();
  } else {
    slot = int(joints_.size());
    joints_.emplace_back();
    free_joints_.reserve(joints_.capacity());  // a removal in play finds room to free its slot
  }
  JointRec& j = joints_[slot];
  j = JointRec{};
  j.comp = &c;
  j.hinge = hinge;
  return slot;
}

void World::remove_joint(int slot) {
  if (slot < 0 || std::size_t(slot) >= joints_.size() || !joints_[slot].comp) return;
  ++records_;
  JointRec& j = joints_[slot];
  if (j.constraint) world_->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.comp = nullptr;
  free_joints_.push_back(slot);
}

void World::remove_from_world(ColliderRec& c) {
  if (c.own) {
    std::erase(stirred_statics_, c.own.get());
    if (c.own_in_world) world_->removeCollisionObject(c.own.get());
    c.own.reset();
    c.own_in_world = false;
  }
  if (BodyRec* b = body(c.body)) {
    std::erase(b->attached, int(&c - colliders_.data()));
    if (!c.trigger) dirty_shape(c.body);
  }
  if (c.box) retired_.push_back(std::move(c.box));  // a body shape may still point at it
  colliders_in_world_ -= c.in_world;
  c.in_world = false;
  c.body = -1;
  c.child = -1;
}

void World::matrix_changed() {
  for (ColliderRec& c : colliders_)
    if (c.own && c.own_in_world) {
      world_->removeCollisionObject(c.own.get());
      world_->addCollisionObject(c.own.get(), group_of(c.layer), int(matrix[c.layer]));
    }
  for (BodyRec& b : bodies_)
    if (b.comp && b.in_world) {
      world_->removeRigidBody(b.rb.get());
      world_->addRigidBody(b.rb.get(), group_of(b.layer), int(matrix[b.layer]));
      b.stirred = true;  // pairs that may now collide are met at the next step
    }
}

// ---- sync before a step ----

int World::owner_body(const SceneObject& o, bool& active) const {
  int found = -1;
  active = true;
  for (const SceneObject* p = &o; p; p = p->parent()) {
    if (!p->active_self() || p->is_destroyed()) {
      active = false;
      return -1;
    }
    if (found < 0) found = body_on(*p);
  }
  return found;
}

void World::sync_for_query() {
  force_fields_ = true;
  sync(false);
}

void World::sync_for_shapes() {
  if (!unchanged()) sync(false);
}

// Nothing moved and the structure stands since the last sync (colliders' fields wait for the step).
bool World::unchanged() const {
  return Transform::moved_watches().empty() && generation::structure() == synced_structure_ &&
         records_ == synced_records_;
}

void World::sync(bool before_step) {
  same_structure_ = generation::structure() == synced_structure_ && records_ == synced_records_;
  changed_ = false;
  const bool every_body = !same_structure_ || before_step || force_fields_;
  force_fields_ = false;
  if (!same_structure_) order_write_back();
  if (every_body && !(same_structure_ && riding_unchanged())) regroup();
  take_moved();
  if (same_structure_) {
    if (before_step)
      for (int i = 0; i < int(colliders_.size()); ++i)
        if (fields_changed(colliders_[std::size_t(i)])) touch_collider(i);
    // In slot order, as a full walk goes: the order of broadphase updates decides pair order.
    std::sort(touched_colliders_.begin(), touched_colliders_.end());
    for (std::size_t k = 0; k < touched_colliders_.size(); ++k) sync_collider(touched_colliders_[k]);
  } else {
    for (int i = 0; i < int(colliders_.size()); ++i) sync_collider(i);
  }
  // Bodies' fields are plain members too, and take effect at the step: a step walks every body,
  // a query only those that moved (what it sees is shapes and poses).
  if (every_body) {
    for (int i = 0; i < int(bodies_.size()); ++i) {
      // Most bodies are idle: no call for them.
      BodyRec& b = bodies_[std::size_t(i)];
      if (idle(b, i)) {
        if (before_step) step_start(b, i);
        continue;
      }
      if (still_rider(b, i)) continue;
      sync_body(i, before_step);
    }
  } else {
    for (std::size_t k = 0; k < touched_bodies_.size(); ++k)  // a rebuild may touch more
      if (const int slot = touched_bodies_[k]; !rides(slot) || bodies_[std::size_t(slot)].shape_dirty)
        sync_body(slot, false);
  }
  follow_transforms();
  refresh_stale();
  if (before_step) wake_kinematic();
  // A joint only follows its bodies' presence, which moves with changed_ or the structure.
  if (changed_ || !same_structure_ || (before_step && links_changed())) sync_joints();
  for (const int i : touched_colliders_) colliders_[std::size_t(i)].touched = false;
  for (const int i : touched_bodies_) bodies_[std::size_t(i)].touched = false;
  touched_colliders_.clear();
  touched_bodies_.clear();
  retired_.clear();
  synced_structure_ = generation::structure();
  synced_records_ = records_;
}

// Own objects (statics, triggers) and compound children follow their transforms. Only what moved
// is visited: a box whose pose stands as it was read stands where its object or compound put it,
// as a rebuild places what it builds. A body's boxes sit at or below its object, so whatever moves
// the body (its transform, or the step writing it back) moves them too. When the tree changed or
// something was rebuilt, what moved is not all listed.
void World::follow_transforms() {
  if (!same_structure_ || changed_) {
    for (ColliderRec& c : colliders_)
      if (c.moved) follow(c);
    return;
  }
  for (const int i : touched_colliders_) {
    ColliderRec& c = colliders_[std::size_t(i)];
    if (c.moved) follow(c);
  }
}

void World::follow(ColliderRec& c) {
  if (!c.comp || !c.in_world) return;
  c.moved = false;
  if (c.own) {
    const btTransform t = bt_transform(c.pose.position + c.pose.rotation * (c.pose.scale * c.center), c.pose.rotation);
    if (!(c.own->getWorldTransform() == t)) {
      c.own->setWorldTransform(t);
      c.own->setInterpolationWorldTransform(t);
      if (c.own_in_world) world_->updateSingleAabb(c.own.get());
      // A moved static is awake for the next step, so it meets resting kinematic bodies.
      if (c.body < 0 && c.own->getActivationState() == ISLAND_SLEEPING) {
        c.own->setActivationState(ACTIVE_TAG);
        stirred_statics_.push_back(c.own.get());
      }
    }
  } else if (c.body >= 0 && c.child >= 0) {
    const int h = host_of(c.body);
    BodyRec& b = bodies_[std::size_t(h)];
    if (!b.compound || (c.on_body && h == c.body)) return;
    // Rounding of the poses' round trips is no move.
    Vec3 p;
    Quat q;
    place_in_body(b, c, p, q);
    if (!same(p, c.local_position, 1e-6f) || !same(q, c.local_rotation)) {
      c.local_position = p;
      c.local_rotation = q;
      b.compound->updateChildTransform(c.child, bt_transform(p, q), false);
      mark_stale(h);
    }
  }
}

// Where a box sits in its body's frame, from the two poses: no matrix inverse, no matrix to
// quaternion.
void World::place_in_body(const BodyRec& b, const ColliderRec& c, Vec3& position, Quat& rotation) const {
  if (c.on_body && &bodies_[std::size_t(c.body)] == &b) {
    position = c.pose.scale * c.center;
    rotation = Quat(1, 0, 0, 0);
    return;
  }
  const Quat inv = glm::conjugate(b.pose.rotation);
  position = inv * (c.pose.position + c.pose.rotation * (c.pose.scale * c.center) - b.pose.position);
  rotation = glm::normalize(inv * c.pose.rotation);
}

void World::sync_collider(int i) {
  ColliderRec& c = colliders_[std::size_t(i)];
  if (!c.comp) return;
  BoxCollider& comp = *c.comp;
  if (!same_structure_) {
    c.owner = owner_body(comp.object(), c.active);
    const SceneObject* body_object = c.owner >= 0 ? bodies_[std::size_t(c.owner)].object : nullptr;
    c.listens = contact_hooks(comp.object()) | (body_object && body_object != &comp.object() ? contact_hooks(*body_object) : 0);
  }
  const int owner = c.owner;
  if (!c.active || !comp.enabled()) {
    if (c.in_world) {
      remove_from_world(c);
      c.uid = next_uid_++;  // coming back raises fresh enters
      changed_ = true;
    }
    return;
  }
  if (read_pose(comp.transform(), c.pose, c.stamp, c.read)) c.moved = true;
  const int layer = (owner >= 0 ? bodies_[owner].object->layer() : comp.object().layer()) & 31;
  if (c.in_world && owner == c.body && comp.is_trigger == c.trigger && comp.center == c.center &&
      comp.size == c.size && same(c.pose.scale, c.scale, 1e-6f) && layer == c.layer)
    return;
  changed_ = true;
  c.moved = true;
  remove_from_world(c);
  c.trigger = comp.is_trigger;
  c.center = comp.center;
  c.size = comp.size;
  std::memcpy(c.field_bytes.data(), box_fields(comp).data(), kBoxFieldBytes);
  c.nan_fields = glm::any(glm::isnan(c.center)) || glm::any(glm::isnan(c.size));
  c.scale = c.pose.scale;
  c.layer = layer;
  const Vec3 half = glm::max(glm::abs(c.size * c.scale) * 0.5f, Vec3(kMinHalfExtent));
  c.box = std::make_unique<btBoxShape>(bt(half));
  c.box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
  c.in_world = true;
  ++colliders_in_world_;
  c.body = owner;
  c.on_body = owner >= 0 && &comp.object() == bodies_[std::size_t(owner)].object;
  if (BodyRec* b = body(owner)) {
    b->attached.push_back(i);
    if (!c.trigger) dirty_shape(owner);
  }
  if (c.trigger || owner < 0) rebuild_collider_object(c, i);
}

void World::rebuild_collider_object(ColliderRec& c, int slot) {
  c.own = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.own;
  o.setCollisionShape(c.box.get());
  o.setUserIndex(kColliderObject);
  o.setUserIndex2(slot);
  o.setUserIndex3(c.body >= 0 ? host_of(c.body) : -1);  // a trigger on a figure's bone meets none of the figure
  int flags = c.body >= 0 ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // Triggers stay awake so a body resting inside one still counts as inside.
  o.forceActivationState(c.trigger || c.body >= 0 ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  const btTransform t = bt_transform(c.pose.position + c.pose.rotation * (c.pose.scale * c.center), c.pose.rotation);
  o.setWorldTransform(t);
  o.setInterpolationWorldTransform(t);
  world_->addCollisionObject(&o, group_of(c.layer), int(matrix[c.layer]));
  c.own_in_world = true;
  wake_around(o);
}

// Dynamic bodies wake; kinematic ones stay awake for the next step, so a box that appears on a
// resting one is met.
void World::wake_around(const btCollisionObject& obj) {
  struct Waker : btBroadphaseAabbCallback {
    World* w;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o->getInternalType() != btCollisionObject::CO_RIGID_BODY || o->isStaticObject()) return true;
      if (!o->isKinematicObject())
        o->activate();
      else if (BodyRec* b = w->body(o->getUserIndex2()))
        b->stirred = true;
      return true;
    }
  } waker;
  waker.w = this;
  btVector3 lo, hi;
  obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
  broadphase_->aabbTest(lo, hi, waker);
}

void World::rebuild_body(int slot) {
  BodyRec& b = bodies_[slot];
  btRigidBody& rb = *b.rb;
  // Out of the world while its shape changes: a field change in the same pass (kinematic, layer)
  // must not put it back on its own, or it would be in twice and outlive its removal there.
  const bool in_world = b.in_world;
  if (in_world) world_->removeRigidBody(&rb);
  b.in_world = false;
  b.solids.clear();
  b.compound.reset();
  b.carries = false;
  btCollisionShape* shape = &empty_shape_;
  if (b.host == slot) {
    for (int ci : b.attached)
      if (!colliders_[ci].trigger) b.solids.push_back(ci);
    for (int i = 0; i < int(bodies_.size()); ++i) {
      const BodyRec& r = bodies_[std::size_t(i)];
      if (i == slot || !r.comp || r.host != slot) continue;
      b.carries = true;
      for (int ci : r.attached)
        if (!colliders_[ci].trigger) b.solids.push_back(ci);
    }
  }
  if (b.solids.size() == 1 && &colliders_[b.solids[0]].comp->object() == b.object &&
      colliders_[b.solids[0]].center == Vec3(0)) {
    shape = colliders_[b.solids[0]].box.get();
    colliders_[b.solids[0]].child = 0;
  } else if (!b.solids.empty()) {
    // A figure's few boxes move at every pose: testing them one by one beats keeping a tree of them.
    b.compound = std::make_unique<btCompoundShape>(!b.carries, int(b.solids.size()));
    for (std::size_t k = 0; k < b.solids.size(); ++k) {
      ColliderRec& c = colliders_[b.solids[k]];
      place_in_body(b, c, c.local_position, c.local_rotation);  // boxes below follow once the body's pose is read
      b.compound->addChildShape(bt_transform(c.local_position, c.local_rotation), c.box.get());
      c.child = int(k);
    }
    shape = b.compound.get();
  }
  rb.setCollisionShape(shape);
  b.shape_dirty = false;
  b.mass = -1;  // inertia follows the shape
  apply_body_fields(b);
  b.in_world = in_world;
  if (in_world) {
    world_->addRigidBody(&rb, group_of(b.layer), int(matrix[b.layer]));
    rb.activate(true);
  }
}

void World::apply_body_fields(BodyRec& b) {
  const Rigidbody& c = *b.comp;
  std::memcpy(b.field_bytes.data(), body_fields(c).data(), kBodyFieldBytes);
  const int flags = int(c.is_kinematic) | int(c.use_gravity) << 1 | int(c.freeze_position_x) << 2 |
                    int(c.freeze_position_y) << 3 | int(c.freeze_position_z) << 4 | int(c.freeze_rotation_x) << 5 |
                    int(c.freeze_rotation_y) << 6 | int(c.freeze_rotation_z) << 7 |
                    int(c.collision_detection == CollisionDetection::continuous) << 8;
  const int layer = b.object->layer() & 31;
  if (flags == b.flags && c.mass == b.mass && c.drag == b.drag && c.angular_drag == b.angular_drag && layer == b.layer)
    return;
  btRigidBody& rb = *b.rb;
  const bool was_in = b.in_world;
  const bool requeue = was_in && ((flags & 1) != (b.flags & 1) || layer != b.layer);
  if (requeue) world_->removeRigidBody(&rb);
  b.flags = flags;
  b.mass = c.mass;
  b.drag = c.drag;
  b.angular_drag = c.angular_drag;
  b.layer = layer;
  int cf = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (c.is_kinematic) {
    rb.setMassProps(0, btVector3(0, 0, 0));
    rb.setCollisionFlags(cf | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.forceActivationState(ACTIVE_TAG);
    b.stirred = true;
  } else {
    const float mass = std::max(c.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
    rb.setMassProps(mass, inertia);
    rb.setCollisionFlags(cf);
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
  }
  rb.updateInertiaTensor();
  rb.setFlags(c.use_gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
  rb.setGravity(c.use_gravity && !c.is_kinematic ? world_->getGravity() : btVector3(0, 0, 0));
  rb.setDamping(std::clamp(1 - std::exp(-c.drag), 0.0f, 1.0f), std::clamp(1 - std::exp(-c.angular_drag), 0.0f, 1.0f));
  rb.setLinearFactor(btVector3(!c.freeze_position_x, !c.freeze_position_y, !c.freeze_position_z));
  rb.setAngularFactor(btVector3(!c.freeze_rotation_x, !c.freeze_rotation_y, !c.freeze_rotation_z));
  rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
  rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
  float min_half = 0.5f;
  for (int ci : b.solids) {
    const btVector3 h = colliders_[ci].box->getHalfExtentsWithMargin();
    min_half = std::min({min_half, h.x(), h.y(), h.z()});
  }
  b.min_half = min_half;
  if (flags & (1 << 8)) {
    rb.setCcdMotionThreshold(min_half * 0.5f);
    rb.setCcdSweptSphereRadius(min_half * 0.8f);
  } else {
    rb.setCcdMotionThreshold(0);
    rb.setCcdSweptSphereRadius(0);
  }
  if (requeue) world_->addRigidBody(&rb, group_of(b.layer), int(matrix[b.layer]));
}

// In the world on its own, unmoved, of the same kind and with the fields it had, in the same
// structure: nothing to do but note its motion before the step.
bool World::idle(const BodyRec& b, int slot) const {
  return same_structure_ && b.comp && b.active && !b.shape_dirty && !b.touched && b.host == slot && b.in_world &&
         b.comp->is_kinematic == b.was_kinematic && fields_as_seen(b);
}

// Riding and unmoved: nothing to note before the step (a rider is kinematic and discrete, so its
// motion is all it has, and that is read back after the step).
bool World::still_rider(const BodyRec& b, int slot) const {
  return same_structure_ && b.comp && b.active && !b.shape_dirty && b.host != slot && b.read &&
         b.object->transform().stamp() == b.stamp;
}

// A body not touched has an unmoved transform: it stays where the last sync or step put it.
void World::sync_body(int i, bool before_step) {
  BodyRec& b = bodies_[std::size_t(i)];
  if (!b.comp) return;
  btRigidBody& rb = *b.rb;
  if (!b.active) {
    if (b.in_world) {
      world_->removeRigidBody(&rb);
      b.in_world = false;
      changed_ = true;
    }
    return;
  }
  const bool rides = b.host != i;
  if (same_structure_ && !b.shape_dirty) {
    if (idle(b, i)) {
      if (before_step) step_start(b, i);
      return;
    }
    // Unmoved and of the same kind: only its fields have changed (its layer cannot).
    if (!b.touched && !rides && b.in_world && b.comp->is_kinematic == b.was_kinematic) {
      apply_body_fields(b);
      if (before_step) step_start(b, i);
      return;
    }
    // An unmoved rider: its fields wait until it stands on its own (what decides riding is read
    // by regroup itself).
    if (rides && b.read && b.object->transform().stamp() == b.stamp) {
      if (before_step) step_start(b, i);
      return;
    }
    // A moved rider: its btRigidBody is out of the world, so it is placed only once it is read.
    if (rides && b.read && b.comp->is_kinematic && b.was_kinematic) {
      if (!fields_as_seen(b)) {
        place(b);
        apply_body_fields(b);
      }
      const Vec3 from_position = b.pose.position;
      const Quat from_rotation = b.pose.rotation;
      if (read_pose(b.object->transform(), b.pose, b.stamp, b.read) &&
          (b.pose.position != from_position || b.pose.rotation != from_rotation)) {
        b.placed = false;
        b.stirred = true;
        bodies_[std::size_t(b.host)].stirred = true;  // its box moved in the host's compound
      }
      if (before_step) step_start(b, i);
      return;
    }
  }
  place(b);
  // The pose first: a rebuilt compound places its boxes, and so its inertia, in the body's frame.
  // A rider is visited by the step only (queries see its boxes), so it reads its pose itself.
  const bool pose_moved = (b.touched || !same_structure_ || rides || !b.in_world) &&
                          read_pose(b.object->transform(), b.pose, b.stamp, b.read);
  if (b.shape_dirty) {
    rebuild_body(i);  // applies the fields itself
    changed_ = true;
  } else if (!same_structure_ || !fields_as_seen(b)) {
    apply_body_fields(b);
  }
  const Pose p = b.pose;
  const bool was_in = b.in_world;
  const bool kinematic = b.comp->is_kinematic;
  const bool check = pose_moved || !was_in || kinematic != b.was_kinematic;
  b.was_kinematic = kinematic;
  const btTransform t = check ? bt_transform(p.position, p.rotation) : btTransform();
  if (!b.in_world && !rides) {
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    world_->addRigidBody(&rb, group_of(b.layer), int(matrix[b.layer]));
    rb.activate(true);
    b.in_world = true;
    b.stirred = true;
    b.written = p;
    b.has_written = true;
    b.step_start_pos = b.prev_start_pos = p.position;
    b.step_start_rot = b.prev_start_rot = p.rotation;
    changed_ = true;
  }
  const bool moved =
      check && (kinematic ? !(rb.getWorldTransform() == t) : !b.has_written || !same(p, b.written));
  if (moved) {
    rb.setWorldTransform(t);
    b.stirred = true;
    if (!kinematic) {
      rb.setInterpolationWorldTransform(t);
      rb.activate(true);
      b.written = p;
      b.has_written = true;
    }
    if (rides)
      bodies_[std::size_t(b.host)].stirred = true;  // its box moved in the host's compound
    else if (b.carries)
      mark_stale(i);  // once its riders' boxes have followed too
    else if (b.in_world)
      world_->updateSingleAabb(&rb);
  }
  if (before_step) step_start(b, i);
}

void World::place(BodyRec& b) {
  if (b.placed) return;
  b.rb->setWorldTransform(bt_transform(b.pose.position, b.pose.rotation));
  b.placed = true;
}

void World::step_start(BodyRec& b, int slot) {
  const Vec3 p = b.pose.position;
  if (!b.comp->is_kinematic) b.pre_velocity = vec(b.rb->getLinearVelocity());
  if ((b.flags & (1 << 8)) && glm::length(p - b.step_start_pos) > b.min_half) sweep_moved(b, b.pose, slot);
}

// A kinematic body's is its move over the step, as its poses after this step and the one before say.
Vec3 World::velocity_before_step(const BodyRec& b) const {
  if (!b.comp->is_kinematic) return b.pre_velocity;
  return (b.step_start_pos - b.prev_start_pos) / std::max(last_dt_, 1e-6f);
}

// A body moved by code a long way since the last step: the first solid on the way is a contact.
void World::sweep_moved(BodyRec& b, const Pose& to, int slot) {
  struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    Sweep(int self, const btVector3& a, const btVector3& z) : ClosestConvexResultCallback(a, z), self(self) {}
    int self;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
      const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      return o->getUserIndex3() != self && o->hasContactResponse();
    }
  };
  const btTransform from_body = bt_transform(b.step_start_pos, b.step_start_rot);
  const btTransform to_body = bt_transform(to.position, to.rotation);
  for (int ci : b.solids) {
    ColliderRec& c = colliders_[ci];
    btTransform local = btTransform::getIdentity();
    if (b.compound && c.child >= 0) local = b.compound->getChildTransform(c.child);
    const btTransform from = from_body * local, dest = to_body * local;
    Sweep cb(slot, from.getOrigin(), dest.getOrigin());
    cb.m_collisionFilterGroup = group_of(b.layer);
    cb.m_collisionFilterMask = int(matrix[b.layer]);
    world_->convexSweepTest(c.box.get(), from, dest, cb);
    if (!cb.hasHit()) continue;
    int other = -1;
    resolve(cb.m_hitCollisionObject, -1, other);
    if (other < 0) continue;
    Vec3 normal = math::normalized(vec(cb.m_hitNormalWorld));
    if (glm::dot(normal, vec(dest.getOrigin() - from.getOrigin())) > 0) normal = -normal;  // against the motion
    sweep_hits_.push_back({slot, ci, other, vec(cb.m_hitPointWorld), normal});
  }
}

namespace {

// What both kinds of joint say of their link, whichever kind the record holds.
struct JointLink {
  Rigidbody* connected;
  Vec3 anchor, axis;  // in the own object's local space
};

JointLink link_of(const JointRec& j) {
  if (j.hinge) {
    const auto& h = static_cast<const HingeJoint&>(*j.comp);
    return {h.connected_body.get(), h.anchor, h.axis};
  }
  const auto& k = static_cast<const ConeTwistJoint&>(*j.comp);
  return {k.connected_body.get(), k.anchor, k.axis};
}

}  // namespace

bool World::links_changed() const {
  for (const JointRec& j : joints_)
    if (j.comp && j.other != link_of(j).connected) return true;
  return false;
}

void World::sync_joints() {
  for (JointRec& j : joints_) {
    if (!j.comp) continue;
    Component& comp = *j.comp;
    if (!same_structure_) {
      j.active = comp.object().active_in_hierarchy();
      j.own = comp.object().get_component<Rigidbody>();
    }
    const bool active = j.active;
    Rigidbody* own = j.own;
    const JointLink link = link_of(j);
    Rigidbody* other = link.connected;
    j.other = other;
    BodyRec* a = own ? body(own->slot_) : nullptr;
    BodyRec* bb = other ? body(other->slot_) : nullptr;
    const int ia = a ? own->slot_ : -1, ib = bb ? other->slot_ : -1;
    const auto rides = [&](const BodyRec* r, int slot) { return r && r->active && r->host != slot; };
    const auto present = [&](const BodyRec* r, int slot) { return r && (r->in_world || rides(r, slot)); };
    const bool met = active && present(a, ia) && (!other || present(bb, ib));
    const bool want = active && a && a->in_world && (!other || (bb && bb->in_world));
    if (j.constraint && (!want || ia != j.body_a || ib != j.body_b)) {
      world_->removeConstraint(j.constraint.get());
      j.constraint.reset();
    }
    if (!met || ia != j.framed_a || ib != j.framed_b) j.framed = false;
    if (met && !j.framed) {
      place(*a);
      if (bb) place(*bb);
      const Pose pa = world_pose(own->transform());
      const Vec3 anchor = link.anchor * pa.scale;
      const Vec3 axis = math::normalized(link.axis) == Vec3(0) ? math::kRight : math::normalized(link.axis);
      // Frame in A: origin at the anchor, x along the axis; Bullet hinges turn about its z axis.
      j.frame_a = bt_transform(anchor, Quat(math::kRight, axis));
      if (j.hinge) j.frame_a = j.frame_a * btTransform(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
      if (bb) j.frame_b = bb->rb->getWorldTransform().inverse() * (a->rb->getWorldTransform() * j.frame_a);
      j.framed = true;
      j.framed_a = ia;
      j.framed_b = ib;
    }
    if (!want || j.constraint) continue;
    if (j.hinge) {
      auto& h = static_cast<HingeJoint&>(comp);
      std::unique_ptr<btHingeConstraint> c;
      if (bb)
        c = std::make_unique<btHingeConstraint>(*a->rb, *bb->rb, j.frame_a, j.frame_b);
      else
        c = std::make_unique<btHingeConstraint>(*a->rb, j.frame_a);
      if (h.use_limits) c->setLimit(h.min_angle * math::kDegToRad, h.max_angle * math::kDegToRad);
      j.constraint = std::move(c);
    } else {
      auto& k = static_cast<ConeTwistJoint&>(comp);
      std::unique_ptr<btConeTwistConstraint> c;
      if (bb)
        c = std::make_unique<btConeTwistConstraint>(*a->rb, *bb->rb, j.frame_a, j.frame_b);
      else
        c = std::make_unique<btConeTwistConstraint>(*a->rb, j.frame_a);
      c->setLimit(k.swing_span1 * math::kDegToRad, k.swing_span2 * math::kDegToRad, k.twist_span * math::kDegToRad);
      j.constraint = std::move(c);
    }
    j.body_a = ia;
    j.body_b = ib;
    world_->addConstraint(j.constraint.get(), true);
  }
}

// ---- the step ----

void World::physics_step(float dt) {
  last_dt_ = dt;
  sweep_hits_.clear();
  sync(true);
  const auto t0 = std::chrono::steady_clock::now();
  world_->stepSimulation(dt, 0, dt);
  step_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (btCollisionObject* o : stirred_statics_) o->setActivationState(ISLAND_SLEEPING);
  stirred_statics_.clear();
  write_back();
  gather();
  dispatch();
  // Once a scene has built what it starts with (a step adds and removes no record), Bullet's
  // spare blocks are made, so that play beyond the loading takes none from the heap.
  if (spare_due_ && records_ == spare_records_) {
    spare_due_ = false;
    keep_spare_bullet_blocks();
    keep_spare_handles();  // and the pieces and effects that join in play find object handles
  }
  spare_records_ = records_;
}

// Parents go before their children: writing a parent moves the children it carries, so a child
// written first would no longer stand where its body does and be teleported at the next sync.
void World::order_write_back() {
  write_order_.clear();
  for (int i = 0; i < int(bodies_.size()); ++i)
    if (bodies_[i].comp) write_order_.push_back(i);
  const auto depth = [&](int slot) {
    int d = 0;
    for (const SceneObject* p = bodies_[slot].object->parent(); p; p = p->parent()) ++d;
    return d;
  };
  depths_.resize(bodies_.size());
  for (int i : write_order_) depths_[i] = depth(i);
  std::sort(write_order_.begin(), write_order_.end(),
            [&](int a, int b) { return depths_[a] != depths_[b] ? depths_[a] < depths_[b] : a < b; });
}

// Bullet sleeps a body whose speeds stay under its limits; one that stays put while it jitters
// is let count as still (limits lifted) until it leaves its spot.
void World::settle(BodyRec& b, Vec3 p, Quat q) {
  btRigidBody& rb = *b.rb;
  if (glm::distance(p, b.rest_position) > kRestDrift || std::abs(glm::dot(q, b.rest_rotation)) < kRestTurnCos) {
    b.rest_position = p;
    b.rest_rotation = q;
    b.rest_time = 0;
    if (b.at_rest) rb.setSleepingThresholds(kSleepLinear, kSleepAngular);
    b.at_rest = false;
    return;
  }
  b.rest_time += last_dt_;
  if (b.at_rest || b.rest_time < kRestSeconds) return;
  b.at_rest = true;
  rb.setSleepingThresholds(BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  rb.setDeactivationTime(gDeactivationTime + last_dt_);
}

void World::write_back() {
  int in_world = 0;
  for (int slot : write_order_) {
    BodyRec& b = bodies_[slot];
    if (!b.comp || (!b.in_world && b.host == slot)) continue;  // riders count as in the world
    ++in_world;
    if (b.comp->is_kinematic) {  // the step leaves it where the sync put it
      b.prev_start_pos = b.step_start_pos;
      b.prev_start_rot = b.step_start_rot;
      b.step_start_pos = b.pose.position;
      b.step_start_rot = b.pose.rotation;
      continue;
    }
    const btTransform& t = b.rb->getWorldTransform();
    const Vec3 p = vec(t.getOrigin());
    if (!b.rb->isActive() && p == b.step_start_pos) continue;  // asleep where it was
    const Quat q = quat(t.getRotation());
    b.step_start_pos = p;
    b.step_start_rot = q;
    if (!b.rb->isActive()) continue;
    settle(b, p, q);
    Transform& tr = b.object->transform();
    tr.set_position(p);
    tr.set_rotation(q);
    b.written = world_pose(tr);  // as the transform reads it back, so an untouched one compares equal
    b.has_written = true;
    b.pose = b.written;  // and the next sync need not read it again
    b.stamp = tr.stamp();
    b.read = true;
  }
  stats.bodies = in_world;
  stats.simulated = world_->getNumCollisionObjects();
}

}  // namespace tb::physics_detail
