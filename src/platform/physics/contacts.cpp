// Contacts: gathered from Bullet's manifolds once the step is done, dispatched after that, so no
// game code runs inside the solver and callbacks may change the world freely.
#include <algorithm>

#include "platform/physics/world.h"

namespace tb::physics_detail {

namespace {

constexpr float kTouchDistance = 0.01f;  // points closer than this count as touching

struct PairDispatcher : btCollisionDispatcher {
  PairDispatcher(btCollisionConfiguration* config, const World& world) : btCollisionDispatcher(config), world(world) {}
  const World& world;
};

}  // namespace

std::unique_ptr<btCollisionDispatcher> World::make_dispatcher() {
  auto d = std::make_unique<PairDispatcher>(config_.get(), *this);
  d->setNearCallback(&World::near_pair);
  return d;
}

// A pair that does not matter keeps no manifold: its points would read as touching for as long as
// it stayed so, and a later change that makes it matter would raise no enter.
void World::near_pair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const World& w = static_cast<PairDispatcher&>(dispatcher).world;
  if (!w.pair_matters(*static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                      *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject))) {
    if (pair.m_algorithm) {
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The solver needs a pair's points when both sides respond and one is dynamic; otherwise only the
// enters do, so a pair whose components have no hook for its kind is never tested (an animated
// figure over the floor, debris passing a bare trigger).
bool World::pair_matters(const btCollisionObject& a, const btCollisionObject& b) const {
  const bool respond = a.hasContactResponse() && b.hasContactResponse();
  if (respond && !(a.isStaticOrKinematicObject() && b.isStaticOrKinematicObject())) return true;
  return (listens(a) | listens(b)) & (respond ? kHookCollisionEnter : kHookTriggerEnter);
}

unsigned World::listens(const btCollisionObject& o) const {
  const std::size_t s = std::size_t(o.getUserIndex2());
  if (o.getUserIndex() == kColliderObject) return colliders_[s].listens;
  unsigned hooks = 0;
  for (const int c : bodies_[s].solids) hooks |= colliders_[std::size_t(c)].listens;
  return hooks;
}

// Reserves room up front so ordinary steps need not allocate. These are not limits: the vectors
// still grow beyond them.
void World::reserve_contacts() {
  constexpr std::size_t kPairs = 512;
  touching_.reserve(kPairs);
  touching_next_.reserve(kPairs);
  touches_.reserve(kPairs);
  sweep_hits_.reserve(64);
  enters_.reserve(128);
  points_.reserve(4 * kPairs);
  flipped_.reserve(64);
  receivers_.reserve(64);
  stirred_statics_.reserve(64);
}

void World::gather() {
  touches_.clear();
  const int manifolds = dispatcher_->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* man = dispatcher_->getManifoldByIndexInternal(m);
    const int n = man->getNumContacts();
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = man->getContactPoint(j);
      if (pt.getDistance() > kTouchDistance) continue;
      int s0, s1;
      if (!resolve(man->getBody0(), pt.m_index0, s0) || !resolve(man->getBody1(), pt.m_index1, s1) || s0 == s1) continue;
      const ColliderRec &c0 = colliders_[s0], &c1 = colliders_[s1];
      const bool flip = c0.uid > c1.uid;
      const PairKey key{flip ? c1.uid : c0.uid, flip ? c0.uid : c1.uid, c0.trigger || c1.trigger};
      touches_.push_back({key, flip ? s1 : s0, flip ? s0 : s1, man, -1, flip});
      break;  // one manifold is one pair of boxes
    }
  }
  for (int h = 0; h < int(sweep_hits_.size()); ++h) {
    const SweepHit& s = sweep_hits_[h];
    const ColliderRec &c0 = colliders_[s.collider], &c1 = colliders_[s.other];
    const bool flip = c0.uid > c1.uid;
    const PairKey key{flip ? c1.uid : c0.uid, flip ? c0.uid : c1.uid, false};
    touches_.push_back({key, flip ? s.other : s.collider, flip ? s.collider : s.other, nullptr, h, flip});
  }
  std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
    const PairKey &a = x.key, &b = y.key;  // spelled out: the sort is most of the gathering
    return a.a != b.a ? a.a < b.a : a.b != b.b ? a.b < b.b : a.trigger < b.trigger;
  });

  touching_next_.clear();
  enters_.clear();
  points_.clear();
  auto old = touching_.begin();
  for (std::size_t i = 0; i < touches_.size();) {
    const PairKey key = touches_[i].key;
    std::size_t end = i + 1;
    while (end < touches_.size() && touches_[end].key == key) ++end;
    touching_next_.push_back(key);
    while (old != touching_.end() && *old < key) ++old;
    const bool is_new = old == touching_.end() || !(*old == key);
    if (is_new) {
      const Touch& t = touches_[i];
      const ColliderRec &ca = colliders_[t.ca], &cb = colliders_[t.cb];
      Enter e;
      e.key = key;
      e.ca.reset(ca.comp);
      e.cb.reset(cb.comp);
      const BodyRec* ba = body(ca.body);
      const BodyRec* bb = body(cb.body);
      e.ba.reset(ba ? ba->comp : nullptr);
      e.bb.reset(bb ? bb->comp : nullptr);
      e.rel_velocity = (ba ? velocity_before_step(*ba) : Vec3(0)) - (bb ? velocity_before_step(*bb) : Vec3(0));
      e.first_point = int(points_.size());
      for (std::size_t k = i; k < end; ++k) {
        const Touch& tk = touches_[k];
        const float sign = tk.flip ? -1.0f : 1.0f;  // Bullet's normal points at body0
        if (!tk.manifold) {
          const SweepHit& s = sweep_hits_[tk.sweep];
          points_.push_back({s.point, s.normal * sign, 0.0f});
          continue;
        }
        for (int j = 0; j < tk.manifold->getNumContacts(); ++j) {
          const btManifoldPoint& pt = tk.manifold->getContactPoint(j);
          if (pt.getDistance() > kTouchDistance) continue;
          const Vec3 p = (vec(pt.getPositionWorldOnA()) + vec(pt.getPositionWorldOnB())) * 0.5f;
          points_.push_back({p, vec(pt.m_normalWorldOnB) * sign, pt.getDistance()});
        }
      }
      e.point_count = int(points_.size()) - e.first_point;
      enters_.push_back(e);
    }
    i = end;
  }
  touching_.swap(touching_next_);
  stats.touching_pairs = int(touching_.size());
  stats.enters = int(enters_.size());
  stats.colliders = colliders_in_world_;
}

// Tells both sides of each pair, the second with normals and relative velocity negated. The spans
// point into points_, so that vector must not change until the loop ends.
void World::dispatch() {
  for (std::size_t i = 0; i < enters_.size(); ++i) {
    const Enter e = enters_[i];
    const std::span<const ContactPoint> pa(points_.data() + e.first_point, std::size_t(e.point_count));
    deliver(e.ca.get(), e.ba.get(), e.cb, e.bb.get(), e.key.trigger, e.rel_velocity, pa);
    flipped_.assign(pa.begin(), pa.end());
    for (ContactPoint& p : flipped_) p.normal = -p.normal;
    deliver(e.cb.get(), e.bb.get(), e.ca, e.ba.get(), e.key.trigger, -e.rel_velocity, flipped_);
  }
}

// Every component of the receiving collider's object, then of its body's object when that is another.
void World::deliver(BoxCollider* self, Rigidbody* self_body, const Ref<BoxCollider>& other_ref, Rigidbody* other_body,
                    bool trigger, Vec3 rel_velocity, std::span<const ContactPoint> points) {
  // The first delivery may have destroyed a collider, in which case the second one ends here.
  BoxCollider* other = other_ref.get();
  if (!self || !other) return;
  SceneObject& so = self->object();
  if (!so.active_in_hierarchy()) return;
  std::vector<Ref<Component>> receivers;
  receivers.swap(receivers_);  // keeps its capacity between calls
  receivers.clear();
  // The receivers are copied before any callback runs, so adding or removing components cannot
  // disturb the loop.
  for (const auto& c : so.components()) receivers.emplace_back(c.get());
  // Skipped when the body shares the collider's object, or its components would be told twice.
  if (self_body && &self_body->object() != &so)
    for (const auto& c : self_body->object().components()) receivers.emplace_back(c.get());
  const Ref<Rigidbody> other_body_ref(other_body);
  for (const Ref<Component>& ref : receivers) {
    Component* c = ref.get();
    // Read again for each receiver because the previous callback may have destroyed it. No later
    // receiver could be told about it either, so the loop ends.
    other = other_ref.get();
    if (!other) break;
    if (!c || !c->object().active_in_hierarchy()) continue;
    if (trigger) {
      contain(c, "trigger enter", [&] { c->on_trigger_enter(*other); });
    } else {
      Collision col;
      col.collider = other;
      col.object = &other->object();
      col.transform = &other->transform();
      col.rigidbody = other_body_ref.get();
      col.this_collider = self;
      col.relative_velocity = rel_velocity;
      col.contacts = points;
      contain(c, "collision enter", [&] { c->on_collision_enter(col); });
    }
  }
  receivers.clear();
  receivers_.swap(receivers);
}

}  // namespace tb::physics_detail
