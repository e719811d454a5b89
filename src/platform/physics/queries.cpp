// Ray casts and overlap tests against the world as the transforms stand now.
#include <algorithm>

#include "platform/physics/world.h"

namespace tb::physics {

using namespace physics_detail;

namespace {

// Layers and trigger skipping are decided per collider: a compound's boxes keep their own layers.
bool wanted(const BoxCollider& c, std::uint32_t mask, bool ignore_triggers) {
  if (ignore_triggers && c.is_trigger) return false;
  // The & 31 keeps the shift within the mask's 32 bits: layer 3 passes with mask 8, since 8 >> 3
  // leaves bit 0 set.
  return (mask >> (c.object().layer() & 31)) & 1u;
}

// Every shape in the world is a box or a compound of boxes, so a ray meets them by the slab
// test: exact, and far cheaper than the general convex cast. A ray that starts inside a box does
// not hit that box.
struct BoxRay : btBroadphaseRayCallback {
  BoxRay(World& w, const btVector3& from, const btVector3& to, std::uint32_t mask, bool ignore_triggers)
      : w(w), from(from), to(to), mask(mask), ignore_triggers(ignore_triggers) {
    // The two points must differ, as a zero length cannot be normalised; raycast turns away a zero
    // direction and a length that is not positive.
    const btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // The ray's full length. It stays so after a hit, so farther boxes still reach test, which
    // drops them by fraction.
    m_lambda_max = dir.dot(to - from);
  }
  World& w;
  btVector3 from, to;
  std::uint32_t mask;
  bool ignore_triggers;
  float fraction = 1;  // of the way from `from` to `to`, of the nearest hit so far
  int slot = -1;
  btVector3 normal{0, 0, 0};

  bool process(const btBroadphaseProxy* proxy) override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      // A lone box has no child index, so -1 goes to resolve; a compound's child passes its own,
      // which tells its collider apart from its siblings.
      test(obj, -1, obj->getWorldTransform(), static_cast<const btBoxShape&>(*shape));
    } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto& compound = static_cast<const btCompoundShape&>(*shape);
      for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (compound.getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE)
          test(obj, i, obj->getWorldTransform() * compound.getChildTransform(i),
               static_cast<const btBoxShape&>(*compound.getChildShape(i)));
    }
    // Boxes come in the tree's order, not by distance, so the search goes on after a hit.
    return true;
  }

  // Works in the box's own frame, where its faces line up with the axes. d is left unnormalised,
  // so a and b are fractions of the whole ray and compare across boxes. With half 1 at the origin
  // and a ray from x = -5 to 5, a is 0.4 and b is 0.6: it enters at 0.4.
  void test(const btCollisionObject* obj, int index, const btTransform& t, const btBoxShape& box) {
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btTransform inv = t.inverse();
    const btVector3 o = inv(from), d = inv.getBasis() * (to - from);
    // leave starts at the best hit so far: after a hit at 0.3, a box entered at 0.4 fails enter >
    // leave.
    float enter = 0, leave = fraction;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      // Parallel to these two faces: dividing would blow up, and the ray is between them all along
      // or never.
      if (std::abs(d[i]) < 1e-12f) {
        if (std::abs(o[i]) > half[i]) return;
        continue;
      }
      float a = (-half[i] - o[i]) / d[i], b = (half[i] - o[i]) / d[i];
      if (a > b) std::swap(a, b);
      if (a > enter) {
        enter = a;
        axis = i;
      }
      leave = std::min(leave, b);
      // A box behind the start ends here too: its b is negative, below enter's 0.
      if (enter > leave) return;
    }
    if (axis < 0) return;  // starts inside
    int s;
    BoxCollider* c = w.resolve(obj, index, s);
    // Filtered before fraction shrinks, or an unwanted box would hide a wanted one behind it.
    if (!c || !wanted(*c, mask, ignore_triggers)) return;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    fraction = enter;
    slot = s;
    normal = t.getBasis() * n;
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
  // Bullet's own group and mask test is bypassed; wanted decides by layer for each collider.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int index_a,
                           const btCollisionObjectWrapper* b, int, int index_b) override {
    if (cp.getDistance() > 0) return 0;
    // The probe may be either side of the pair, so the other side is found by comparing.
    const bool a_is_probe = a->getCollisionObject() == probe;
    int s;
    BoxCollider* c = w.resolve(a_is_probe ? b->getCollisionObject() : a->getCollisionObject(), a_is_probe ? index_b : index_a, s);
    // One box can report several points, and two calls must not list it twice.
    if (c && wanted(*c, mask, ignore_triggers) && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return 0;
  }
};

}  // namespace

bool raycast(Vec3 origin, Vec3 direction, float max_distance, std::uint32_t layer_mask, RaycastHit& hit,
             bool ignore_triggers) {
  hit = RaycastHit{};
  const Vec3 dir = math::normalized(direction);
  // Written as a negation so that a NaN distance is refused as well.
  if (dir == Vec3(0) || !(max_distance > 0)) return false;
  World& w = World::get();
  w.sync_for_shapes();
  // The cap keeps an infinite max_distance from giving an end point that is not finite.
  const Vec3 to = origin + dir * std::min(max_distance, 1e6f);
  BoxRay cb(w, bt(origin), bt(to), layer_mask, ignore_triggers);
  w.bullet().getBroadphase()->rayTest(bt(origin), bt(to), cb);
  if (cb.slot < 0) return false;
  if (ColliderRec* c = w.collider(cb.slot)) {
    hit.collider = c->comp;
    // The body is the collider's owner, not the host whose compound carries it, so a hit on a
    // figure's bone names the bone's Rigidbody.
    BodyRec* b = w.body(c->body);
    hit.rigidbody = b ? b->comp : nullptr;
  }
  hit.distance = cb.fraction * glm::length(to - origin);
  hit.point = origin + dir * hit.distance;
  hit.normal = math::normalized(vec(cb.normal));
  return hit.collider != nullptr;
}

std::vector<BoxCollider*> overlap_sphere(Vec3 center, float radius, std::uint32_t layer_mask, bool ignore_triggers) {
  std::vector<BoxCollider*> out;
  overlap_sphere(center, radius, out, layer_mask, ignore_triggers);
  return out;
}

void overlap_sphere(Vec3 center, float radius, std::vector<BoxCollider*>& out, std::uint32_t layer_mask,
                    bool ignore_triggers) {
  // Cleared before the radius check, so a refused radius leaves an empty list, not old results.
  out.clear();
  if (!(radius > 0)) return;
  World& w = World::get();
  w.sync_for_shapes();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
  OverlapCallback cb(w, &probe, layer_mask, ignore_triggers, out);
  w.bullet().contactTest(&probe, cb);
}


Vec3 gravity() { return vec(World::get().bullet().getGravity()); }

std::vector<BoxCollider*> colliders_in_children(SceneObject& object, bool include_inactive) {
  std::vector<BoxCollider*> all;
  colliders_in_children(object, all, include_inactive);
  return all;
}

void colliders_in_children(SceneObject& object, std::vector<BoxCollider*>& out, bool include_inactive) {
  object.get_components_in_children<BoxCollider>(out, include_inactive);
  if (!include_inactive) std::erase_if(out, [](BoxCollider* c) { return !c->enabled(); });
}

// Walks the bodies, pairs and manifolds at each call, without a sync first.
Stats stats() { return World::get().load(); }

}  // namespace tb::physics
