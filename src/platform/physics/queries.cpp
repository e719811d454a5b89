// Ray casts and overlap tests against the world as the transforms stand now.
#include <algorithm>

#include "platform/physics/world.h"

namespace tb::physics {

using namespace physics_detail;

namespace {

// Layers and trigger skipping are decided per collider: a compound's boxes keep their own layers.
bool wanted(const BoxCollider& c, std::uint32_t mask, bool ignore_triggers) {
  if (ignore_triggers && c.is_trigger) return false;
  return (mask >> (c.object().layer() & 31)) & 1u;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(World& w, std::uint32_t mask, bool ignore_triggers) : w(w), mask(mask), ignore_triggers(ignore_triggers) {}
  World& w;
  std::uint32_t mask;
  bool ignore_triggers;
  int slot = -1;
  btVector3 normal;
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    int s;
    BoxCollider* c = w.resolve(r.m_collisionObject, index, s);
    if (!c || !wanted(*c, mask, ignore_triggers)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    slot = s;
    normal = normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(World& w, const btCollisionObject* probe, std::uint32_t mask, bool ignore_triggers,
                  std::vector<BoxCollider*>& out)
      : w(w), probe(probe), mask(mask), ignore_triggers(ignore_triggers), out(out) {}
  World& w;
  const btCollisionObject* probe;
  std::uint32_t mask;
  bool ignore_triggers;
  std::vector<BoxCollider*>& out;
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int index_a,
                           const btCollisionObjectWrapper* b, int, int index_b) override {
    if (cp.getDistance() > 0) return 0;
    const bool a_is_probe = a->getCollisionObject() == probe;
    int s;
    BoxCollider* c = w.resolve(a_is_probe ? b->getCollisionObject() : a->getCollisionObject(), a_is_probe ? index_b : index_a, s);
    if (c && wanted(*c, mask, ignore_triggers) && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return 0;
  }
};

}  // namespace

bool raycast(Vec3 origin, Vec3 direction, float max_distance, std::uint32_t layer_mask, RaycastHit& hit,
             bool ignore_triggers) {
  hit = RaycastHit{};
  const Vec3 dir = math::normalized(direction);
  if (dir == Vec3(0) || !(max_distance > 0)) return false;
  World& w = World::get();
  w.sync_for_shapes();
  const Vec3 to = origin + dir * std::min(max_distance, 1e6f);
  RayCallback cb(w, layer_mask, ignore_triggers);
  w.bullet().rayTest(bt(origin), bt(to), cb);
  if (cb.slot < 0) return false;
  if (ColliderRec* c = w.collider(cb.slot)) {
    hit.collider = c->comp;
    BodyRec* b = w.body(c->body);
    hit.rigidbody = b ? b->comp : nullptr;
  }
  hit.distance = cb.m_closestHitFraction * glm::length(to - origin);
  hit.point = origin + dir * hit.distance;
  hit.normal = math::normalized(vec(cb.normal));
  return hit.collider != nullptr;
}

std::vector<BoxCollider*> overlap_sphere(Vec3 center, float radius, std::uint32_t layer_mask, bool ignore_triggers) {
  std::vector<BoxCollider*> out;
  if (!(radius > 0)) return out;
  World& w = World::get();
  w.sync_for_shapes();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  OverlapCallback cb(w, &probe, layer_mask, ignore_triggers, out);
  w.bullet().contactTest(&probe, cb);
  return out;
}

void set_gravity(Vec3 g) {
  World& w = World::get();
  w.bullet().setGravity(bt(g));
  w.gravity_changed();
}

Vec3 gravity() { return vec(World::get().bullet().getGravity()); }

std::vector<BoxCollider*> colliders_in_children(SceneObject& object, bool include_inactive) {
  auto all = object.get_components_in_children<BoxCollider>(include_inactive);
  if (!include_inactive) std::erase_if(all, [](BoxCollider* c) { return !c->enabled(); });
  return all;
}

Stats stats() { return World::get().stats; }

}  // namespace tb::physics
