#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <algorithm>
#include <cmath>

#include "platform/headless/driver.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace tb {
namespace {

// Records the contacts its object receives; on_enter runs after recording.
struct Recorder : Component {
  std::vector<std::string> triggers, collisions;
  std::vector<ContactPoint> points;
  Vec3 relative_velocity{0};
  // Runs after the contact is stored, so an action that destroys this object cannot lose the
  // record.
  std::function<void(BoxCollider&)> on_enter;
  void on_trigger_enter(BoxCollider& other) override {
    triggers.push_back(other.object().name());
    if (on_enter) on_enter(other);
  }
  void on_collision_enter(const Collision& c) override {
    collisions.push_back(c.object->name());
    // Points and velocity are overwritten by the latest collision, while the names above pile up.
    // The contacts are copied so that they can be read after the step.
    points.assign(c.contacts.begin(), c.contacts.end());
    relative_velocity = c.relative_velocity;
    if (on_enter) on_enter(*c.collider);
  }
};

enum class Kind { none, dynamic, kinematic };

// A box with Kind::none has no rigidbody of its own: it is static, unless a parent has a body, in
// which case it becomes part of that body.
struct BoxDesc {
  Vec3 position;
  Vec3 size{1};
  Kind body = Kind::none;
  bool trigger = false;
  int layer = 0;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    scene = &engine().open_empty_scene();
  }
  void TearDown() override { engine().reset(); }

  // The position is in world space even when a parent is given, unlike the local offsets used by
  // figure(). Everything is configured before the next step, so the simulation first meets the
  // object with its final size, kind and layer.
  SceneObject& make(const std::string& name, const BoxDesc& s, SceneObject* parent = nullptr) {
    SceneObject& o = scene->create_object(name, parent);
    o.transform().set_position(s.position);
    o.set_layer(s.layer);
    if (s.body != Kind::none) o.add_component<Rigidbody>().is_kinematic = s.body == Kind::kinematic;
    auto& c = o.add_component<BoxCollider>();
    c.size = s.size;
    c.is_trigger = s.trigger;
    o.add_component<Recorder>();
    return o;
  }
  // Needs an object that has a recorder, as the result is dereferenced unchecked. With several on
  // one object it is used for the first.
  static Recorder& rec(SceneObject& o) { return *o.get_component<Recorder>(); }
  // One unit thick and centred at -0.5, so the top face is at y = 0 and a unit box at rest has its
  // centre at 0.5.
  SceneObject& floor() { return make("Floor", {{0, -0.5f, 0}, {20, 1, 20}}); }

  // Seven bones jointed as the game's figures are, standing at the origin: hips, spine, head,
  // arms, legs (in that order).
  std::vector<Rigidbody*> figure(bool kinematic) {
    struct Bone {
      const char* name;
      // Must point to an earlier row, because the loop below looks the parent up among the bones
      // already made.
      int parent;  // index, -1: the hips
      // The bone's position is relative to its parent, and the box centre is relative to the bone.
      // The head is at 0.82 + 0.02 + 0.66 = 1.50, and its box is centred at 1.77.
      Vec3 at, box_center, box_size;
      float mass;
      bool hinge;
      Vec3 axis;
      float swing, twist;
    };
    const Bone bones[] = {
        {"Hips", -1, {0, 0.82f, 0}, {0, -0.04f, 0}, {0.63f, 0.22f, 0.38f}, 3, false, {}, 0, 0},
        {"Spine", 0, {0, 0.02f, 0}, {0, 0.34f, 0}, {0.7f, 0.64f, 0.4f}, 3, false, {0, 1, 0}, 30, 20},
        {"Head", 1, {0, 0.66f, 0}, {0, 0.27f, 0}, {0.3f, 0.3f, 0.3f}, 1, false, {0, 1, 0}, 40, 30},
        {"ArmL", 1, {-0.45f, 0.58f, 0}, {0, -0.3f, 0}, {0.2f, 0.6f, 0.2f}, 0.8f, false, {0, -1, 0}, 70, 30},
        {"ArmR", 1, {0.45f, 0.58f, 0}, {0, -0.3f, 0}, {0.2f, 0.6f, 0.2f}, 0.8f, false, {0, -1, 0}, 70, 30},
        {"LegL", 0, {-0.17f, 0, 0}, {0, -0.4f, 0}, {0.24f, 0.8f, 0.24f}, 1.2f, true, {1, 0, 0}, 0, 0},
        {"LegR", 0, {0.17f, 0, 0}, {0, -0.4f, 0}, {0.24f, 0.8f, 0.24f}, 1.2f, true, {1, 0, 0}, 0, 0},
    };
    std::vector<SceneObject*> made;
    std::vector<Rigidbody*> bodies;
    for (const Bone& b : bones) {
      SceneObject& o = scene->create_object(b.name, b.parent < 0 ? nullptr : made[std::size_t(b.parent)]);
      o.transform().set_local_position(b.at);
      auto& rb = o.add_component<Rigidbody>();
      rb.mass = b.mass;
      rb.angular_drag = 0.5f;
      rb.is_kinematic = kinematic;
      auto& box = o.add_component<BoxCollider>();
      box.center = b.box_center;
      box.size = b.box_size;
      o.add_component<Recorder>();
      // Legs get a hinge with limits, the spine, head and arms a cone joint, and the hips none, as
      // they are the root that the rest hangs from.
      if (b.parent >= 0 && b.hinge) {
        auto& j = o.add_component<HingeJoint>();
        j.connected_body = bodies[std::size_t(b.parent)];
        j.axis = b.axis;
        j.use_limits = true;
        j.min_angle = -90;
        j.max_angle = 20;
      } else if (b.parent >= 0) {
        auto& j = o.add_component<ConeTwistJoint>();
        j.connected_body = bodies[std::size_t(b.parent)];
        j.axis = b.axis;
        j.swing_span1 = j.swing_span2 = b.swing;
        j.twist_span = b.twist;
      }
      made.push_back(&o);
      // Kept in the order of the table, so bodies[0] is the hips; callers and the parent lookup
      // depend on that.
      bodies.push_back(&rb);
    }
    return bodies;
  }

  Scene* scene = nullptr;
};

// ---- contacts ----

struct ContactCase {
  const char* name;
  BoxDesc a, b;
  bool mask_out;  // layers of a and b set not to collide
  // How many enter calls each side should have received by the end of the run. Both sides are
  // counted, so a contact reported to one partner alone fails.
  int a_triggers, a_collisions, b_triggers, b_collisions;
};

TEST_F(PhysicsTest, ContactTable) {
  // The rows show two rules: a pair reports as a trigger if either box is one, and a pair in which
  // neither side has a body reports nothing.
  const ContactCase cases[] = {
      {"body falls on static box", {{0, 2, 0}, {1, 1, 1}, Kind::dynamic}, {{0, -0.5f, 0}, {20, 1, 20}}, false, 0, 1, 0, 1},
      {"trigger against kinematic", {{0, 0, 0}, {1, 1, 1}, Kind::kinematic}, {{0.5f, 0, 0}, {1, 1, 1}, Kind::none, true}, false, 1, 0, 1, 0},
      {"both triggers", {{0, 0, 0}, {1, 1, 1}, Kind::kinematic, true}, {{0.5f, 0, 0}, {1, 1, 1}, Kind::none, true}, false, 1, 0, 1, 0},
      {"body falls through a static trigger", {{0, 2, 0}, {1, 1, 1}, Kind::dynamic}, {{0, 0, 0}, {3, 1, 3}, Kind::none, true}, false, 1, 0, 1, 0},
      {"kinematic against static", {{0, 0, 0}, {1, 1, 1}, Kind::kinematic}, {{0.5f, 0, 0}, {1, 1, 1}}, false, 0, 1, 0, 1},
      {"two statics never report", {{0, 0, 0}, {1, 1, 1}}, {{0.5f, 0, 0}, {1, 1, 1}, Kind::none, true}, false, 0, 0, 0, 0},
      {"masked-out layers", {{0, 2, 0}, {1, 1, 1}, Kind::dynamic, false, 3}, {{0, -0.5f, 0}, {20, 1, 20}, Kind::none, false, 4}, true, 0, 0, 0, 0},
      {"masked-out trigger", {{0, 0, 0}, {1, 1, 1}, Kind::kinematic, false, 3}, {{0.5f, 0, 0}, {1, 1, 1}, Kind::none, true, 4}, true, 0, 0, 0, 0},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine().reset();
    // The fixture's scene pointer must be renewed after the reset, because make() creates its
    // objects through it.
    scene = &engine().open_empty_scene();
    if (c.mask_out) physics::set_layers_collide(c.a.layer, c.b.layer, false);
    SceneObject& a = make("A", c.a);
    SceneObject& b = make("B", c.b);
    headless::step_seconds(1.5f);
    EXPECT_EQ(int(rec(a).triggers.size()), c.a_triggers);
    EXPECT_EQ(int(rec(a).collisions.size()), c.a_collisions);
    EXPECT_EQ(int(rec(b).triggers.size()), c.b_triggers);
    EXPECT_EQ(int(rec(b).collisions.size()), c.b_collisions);
    if (c.mask_out && c.a.body == Kind::dynamic) {
      // Zero contacts would also be counted if the body had merely stayed in the air. The slab
      // spans y from -1 to 0, so a centre below -1 shows that the body went through it.
      EXPECT_LT(a.transform().position().y, -1.0f) << "should fall through";
    }
  }
}

TEST_F(PhysicsTest, CollisionCarriesPointsNormalAndVelocity) {
  SceneObject& body = make("Body", {{0, 1.5f, 0}, {1, 1, 1}, Kind::dynamic});
  SceneObject& ground = floor();
  headless::step_seconds(1.5f);
  ASSERT_EQ(rec(body).collisions.size(), 1u);
  ASSERT_FALSE(rec(body).points.empty());
  // Asserted to be non-empty just above, since front() on an empty vector is undefined.
  const ContactPoint& p = rec(body).points.front();
  EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
  EXPECT_NEAR(p.normal.y, 1.0f, 0.01f) << "normal points at the receiver";
  // The velocity is the one at impact. Read after the body had settled it would be near zero.
  EXPECT_LT(rec(body).relative_velocity.y, -1.0f) << "falling towards the floor";
  ASSERT_FALSE(rec(ground).points.empty());
  // The two sides see the same contact with opposite normals: up for the body, down for the floor.
  EXPECT_NEAR(rec(ground).points.front().normal.y, -1.0f, 0.01f);
  EXPECT_NEAR(body.transform().position().y, 0.5f, 0.03f) << "rests on the floor";
}

// Moves its object along +z before every step, a little faster each time.
struct Pusher : Component {
  float speed = 1;
  Vec3 last{0};  // the move made before the latest step
  void on_physics_step() override {
    speed += 0.5f;
    last = {0, 0, speed * engine().clock().fixed_step};
    transform().translate(last, Space::world);
  }
};

// A kinematic body's velocity in a contact is its move before that step, whether it stands on its
// own or rides in the body above it.
TEST_F(PhysicsTest, AKinematicBodysContactCarriesItsLastMove) {
  for (const bool riding : {false, true}) {
    SCOPED_TRACE(riding ? "riding" : "on its own");
    engine().reset();
    scene = &engine().open_empty_scene();
    SceneObject& wall = make("Wall", {{0, 0, 5.5f}, {4, 4, 1}});
    SceneObject* root = &make("Root", {{0, 0, riding ? -2.0f : 0.0f}, {0.2f, 0.2f, 0.2f}, Kind::kinematic});
    SceneObject& mover = riding ? make("Mover", {{0, 0, 0}, {1, 1, 1}, Kind::kinematic}, root) : *root;
    Pusher& pusher = root->add_component<Pusher>();
    Vec3 expected{0};
    rec(mover).on_enter = [&](BoxCollider&) { expected = pusher.last / engine().clock().fixed_step; };
    for (int f = 0; f < 120 && rec(mover).collisions.empty(); ++f) headless::step();
    ASSERT_EQ(rec(mover).collisions, std::vector<std::string>{"Wall"});
    EXPECT_GT(expected.z, 2.0f) << "it sped up on the way";
    EXPECT_NEAR(rec(mover).relative_velocity.z, expected.z, 1e-3f);
    EXPECT_NEAR(rec(wall).relative_velocity.z, -expected.z, 1e-3f);
  }
}

TEST_F(PhysicsTest, EnterOncePerContactAndAgainAfterSeparating) {
  SceneObject& body = make("Body", {{0, 1, 0}, {1, 1, 1}, Kind::dynamic});
  floor();
  headless::step_seconds(3);  // long enough to fall asleep on the floor
  // Lying on the floor, and falling asleep there, must not raise a second enter.
  EXPECT_EQ(rec(body).collisions.size(), 1u);
  // The body may be asleep by now, so the move has to wake it for the second fall to happen.
  body.transform().set_position({0, 3, 0});  // teleport through the transform
  headless::step_seconds(3);
  EXPECT_EQ(rec(body).collisions.size(), 2u);
  body.set_active(false);
  // The body has to be out of the world for a step or more, so that its old contact has ended
  // before it returns.
  headless::step(2);
  body.set_active(true);
  headless::step(2);
  EXPECT_EQ(rec(body).collisions.size(), 3u) << "coming back into the world is a new contact";
}

TEST_F(PhysicsTest, FlagChangesOnAnOverlappingPairRaiseTheNewKind) {
  SceneObject& mover = make("Mover", {{0, 0, 0}, {1, 1, 1}, Kind::kinematic});
  SceneObject& zone = make("Zone", {{0.5f, 0, 0}, {1, 1, 1}, Kind::none, true});
  rec(mover).set_enabled(false);  // contacts reach disabled components too
  auto& zc = *zone.get_component<BoxCollider>();
  headless::step(3);
  EXPECT_EQ(rec(mover).triggers.size(), 1u);
  // The boxes do not move here; the change of flag by itself ends the trigger contact and begins a
  // collision. Over the whole test the mover's triggers go 1, 2, 3 while its collisions stay at 1.
  zc.is_trigger = false;
  headless::step(3);
  EXPECT_EQ(rec(mover).collisions.size(), 1u);
  EXPECT_EQ(rec(zone).collisions.size(), 1u);
  zc.is_trigger = true;
  headless::step(3);
  EXPECT_EQ(rec(mover).triggers.size(), 2u);
  // Switching the collider off ends the overlap, so switching it on again counts as a new enter.
  zc.set_enabled(false);
  headless::step(3);
  zc.set_enabled(true);
  headless::step(3);
  EXPECT_EQ(rec(mover).triggers.size(), 3u);
  EXPECT_EQ(rec(mover).collisions.size(), 1u);
}

// Listeners of one kind of enter each: a pair is tested only for the hook of its own kind.
struct HearsTriggers : Component {
  int heard = 0;
  void on_trigger_enter(BoxCollider&) override { ++heard; }
};
struct HearsCollisions : Component {
  int heard = 0;
  void on_collision_enter(const Collision&) override { ++heard; }
};

// A pair whose points the solver does not need (no dynamic side, or a trigger) is tested only when
// a component told of its enters has the hook for them: on either box's object, or on the body's
// object above a box.
TEST_F(PhysicsTest, PairsNothingPushesAreTestedOnlyWhenSomeoneHears) {
  enum Where { nobody, on_a, on_a_body, on_b };
  struct Case {
    const char* name;
    Kind a_kind;
    bool b_trigger;
    Where where;
    bool hears_triggers;  // else collisions
    bool tested;
  };
  const Case cases[] = {
      {"kinematic on a static box, nobody hears", Kind::kinematic, false, nobody, false, false},
      {"kinematic on a static box the box hears", Kind::kinematic, false, on_b, false, true},
      {"kinematic on a static box its body hears", Kind::kinematic, false, on_a_body, false, true},
      {"kinematic in a trigger that hears collisions only", Kind::kinematic, true, on_b, false, false},
      {"kinematic in a trigger that hears it", Kind::kinematic, true, on_b, true, true},
      {"kinematic that hears triggers, in a trigger", Kind::kinematic, true, on_a, true, true},
      {"body falling through a bare trigger", Kind::dynamic, true, nobody, false, false},
      {"body on a static box, nobody hears", Kind::dynamic, false, nobody, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().reset();
    scene = &engine().open_empty_scene();
    SceneObject& a = scene->create_object("A");
    a.transform().set_position({0, c.a_kind == Kind::dynamic ? 1.5f : 0.4f, 0});
    a.add_component<Rigidbody>().is_kinematic = c.a_kind == Kind::kinematic;
    SceneObject& a_box = scene->create_object("ABox", &a);
    a_box.add_component<BoxCollider>();
    SceneObject& b = scene->create_object("B");
    b.transform().set_position({0, -0.5f, 0});
    auto& bc = b.add_component<BoxCollider>();
    bc.size = {4, 1, 4};
    bc.is_trigger = c.b_trigger;
    SceneObject* listener = c.where == on_a ? &a_box : c.where == on_a_body ? &a : c.where == on_b ? &b : nullptr;
    int* heard = nullptr;
    if (listener && c.hears_triggers) heard = &listener->add_component<HearsTriggers>().heard;
    if (listener && !c.hears_triggers) heard = &listener->add_component<HearsCollisions>().heard;
    int most_tested = 0;
    for (int f = 0; f < 60; ++f) {
      if (c.a_kind == Kind::kinematic) a.transform().set_position({f % 2 * 0.01f, 0.4f, 0});  // awake
      headless::step();
      most_tested = std::max(most_tested, physics::stats().tested_pairs);
    }
    EXPECT_EQ(most_tested, c.tested ? 1 : 0);
    if (heard) EXPECT_EQ(*heard, c.tested ? 1 : 0);
    if (c.a_kind == Kind::dynamic) EXPECT_EQ(a.transform().position().y > 0, !c.b_trigger);
  }
}

// An untested pair touches nothing: a listener that comes (or comes back) while its boxes overlap
// hears of it as a new contact.
TEST_F(PhysicsTest, AListenerThatComesBackHearsAPairThatStillTouches) {
  SceneObject& a = make("A", {{0, 0, 0}, {1, 1, 1}, Kind::kinematic});
  a.remove_component(rec(a));
  SceneObject& b = scene->create_object("B");
  b.transform().set_position({0.5f, 0, 0});
  b.add_component<BoxCollider>();
  auto nudge = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      a.transform().set_position({f % 2 * 0.01f, 0, 0});
      headless::step();
    }
  };
  nudge(3);
  auto& first = b.add_component<HearsCollisions>();
  nudge(3);
  EXPECT_EQ(first.heard, 1);
  b.remove_component(first);
  nudge(3);
  auto& back = b.add_component<HearsCollisions>();
  nudge(3);
  EXPECT_EQ(back.heard, 1);
}

// Callbacks that tear the world apart must leave the rest of the dispatch and later steps sound.
TEST_F(PhysicsTest, CallbacksMayDestroyDeactivateOrReparent) {
  const std::vector<std::pair<const char*, std::function<void(SceneObject& self, BoxCollider& other)>>> actions = {
      {"destroy the other now", [](SceneObject&, BoxCollider& o) { destroy_now(o.object()); }},
      {"deactivate the other", [](SceneObject&, BoxCollider& o) { o.object().set_active(false); }},
      {"destroy itself now", [](SceneObject& s, BoxCollider&) { destroy_now(s); }},
      {"reparent under the other", [](SceneObject& s, BoxCollider& o) { s.transform().set_parent(&o.transform()); }},
  };
  for (const auto& [name, action] : actions) {
    SCOPED_TRACE(name);
    engine().reset();
    scene = &engine().open_empty_scene();
    SceneObject& body = make("Body", {{0, 1, 0}, {1, 1, 1}, Kind::dynamic});
    SceneObject& ground = floor();
    // An action may destroy either object, after which body and ground dangle. These references
    // test false once their object is gone, so the checks below go through them.
    ObjectRef body_ref(&body), ground_ref(&ground);
    // A named copy, because before C++20 a lambda cannot capture a structured binding. The
    // callback then owns its action.
    auto fn = action;
    rec(body).on_enter = [&body, fn](BoxCollider& other) { fn(body, other); };
    // This one has no on_enter and just records, which shows whether delivery goes on after the
    // first receiver's action.
    body.add_component<Recorder>();  // a second receiver on the same object
    headless::step_seconds(1);
    // A second run, because damage done during a callback may show only in later steps.
    headless::step_seconds(1);
    // Applies to the case that switches the ground off: the body's callback did that first, so the
    // ground's own recorder must not be told afterwards.
    if (Recorder* r = ground_ref ? ground_ref->get_component<Recorder>() : nullptr; r && !ground_ref->active_self()) {
      EXPECT_TRUE(r->collisions.empty());
    }
    // Holds just for the reparenting case, where both objects survive and stay active. The second
    // recorder must still have had its one enter, and being moved under the floor must not add
    // another.
    if (body_ref && ground_ref && ground_ref->active_self()) {
      EXPECT_EQ(body_ref->get_components<Recorder>()[1]->collisions.size(), 1u);
    }
  }
}

// ---- continuous detection ----

TEST_F(PhysicsTest, FastWeaponNeverPassesThroughAThinWall) {
  // The offsets shift where the steps land relative to the wall. At one unit a step the boxes
  // overlap while the weapon's centre is between 5.65 and 6.35. Starting at 0.41 gives 5.41 and
  // then 6.41, so testing positions alone would miss the wall.
  for (float offset : {0.0f, 0.17f, 0.41f, 0.77f, 1.03f}) {
    SCOPED_TRACE(offset);
    engine().reset();
    scene = &engine().open_empty_scene();
    SceneObject& wall = make("Wall", {{0, 0, 6}, {4, 4, 0.2f}});
    SceneObject& weapon = make("Weapon", {{0, 0, offset}, {0.15f, 0.15f, 0.5f}, Kind::dynamic});
    auto& rb = *weapon.get_component<Rigidbody>();
    // Without gravity the weapon keeps to the z axis and meets the wall squarely.
    rb.use_gravity = false;
    rb.collision_detection = CollisionDetection::continuous;
    rb.set_velocity({0, 0, 60});
    for (int f = 0; f < 30; ++f) {
      headless::step();
      // Checked in each frame, so that passing through and coming back later would be noticed too.
      ASSERT_LT(weapon.transform().position().z, 6.0f) << "frame " << f;
    }
    EXPECT_EQ(rec(weapon).collisions.size(), 1u);
    EXPECT_EQ(rec(wall).collisions.size(), 1u);
  }
}

TEST_F(PhysicsTest, WeaponMovedByItsTransformReportsTheWallOnTheWay) {
  SceneObject& wall = make("Wall", {{0, 0, 6}, {4, 4, 0.2f}});
  // Sampled at z = 5.5 and 6.5 it never overlaps the wall; only the sweep between can see it.
  SceneObject& weapon = make("Weapon", {{0, 0, 0.5f}, {0.15f, 0.15f, 0.5f}, Kind::kinematic});
  weapon.get_component<Rigidbody>()->collision_detection = CollisionDetection::continuous;
  for (int f = 0; f < 12; ++f) {
    weapon.transform().translate({0, 0, 1.0f}, Space::world);  // 60 units/s at 60 frames/s
    headless::step();
  }
  // The wall does not stop a kinematic body: twelve moves of 1 unit take it from 0.5 to 12.5. What
  // matters is that crossing the wall is reported, and reported once.
  EXPECT_GT(weapon.transform().position().z, 7.0f);
  ASSERT_EQ(rec(weapon).collisions.size(), 1u);
  EXPECT_EQ(rec(wall).collisions.size(), 1u);
  EXPECT_NEAR(rec(weapon).points.front().normal.z, -1.0f, 0.01f);
}

// ---- queries ----

TEST_F(PhysicsTest, RaycastAndOverlapMasks) {
  make("Trigger", {{0, 0, 3}, {1, 1, 1}, Kind::none, true, 2});
  make("Box", {{0, 0, 5}, {1, 1, 1}, Kind::none, false, 1});
  SceneObject& body = make("Body", {{0, 0, 8}, {1, 1, 1}, Kind::kinematic, false, 3});
  // It has no rigidbody of its own, so it belongs to the parent's body while keeping its own layer
  // and collider.
  SceneObject& part = make("Part", {{0, 0, 10}, {1, 1, 1}, Kind::none, false, 4}, &body);  // compound child

  struct RayCase {
    std::uint32_t mask;
    bool ignore_triggers;
    float max_distance;
    const char* hit;  // nullptr: no hit
    float distance;
  };
  // Unit boxes have their near faces half a unit before their centres, at 2.5, 4.5, 7.5 and 9.5.
  // The first row stops at the trigger, the second passes it to reach the box, and the last is too
  // short at 2.
  const RayCase rays[] = {
      {kAllLayers, false, 100, "Trigger", 2.5f},
      {kAllLayers, true, 100, "Box", 4.5f},
      {physics::layer_mask({3}), false, 100, "Body", 7.5f},
      {physics::layer_mask({4}), false, 100, "Part", 9.5f},
      {0, false, 100, nullptr, 0},
      {kAllLayers, false, 2, nullptr, 0},
  };
  for (const RayCase& r : rays) {
    SCOPED_TRACE(r.hit ? r.hit : "none");
    RaycastHit hit;
    const bool got = physics::raycast({0, 0, 0}, {0, 0, 1}, r.max_distance, r.mask, hit, r.ignore_triggers);
    ASSERT_EQ(got, r.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object()->name(), r.hit);
    EXPECT_NEAR(hit.distance, r.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, r.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  }
  RaycastHit hit;
  ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, 100, physics::layer_mask({4}), hit));
  // For a compound the hit names both levels: the body that moves, and the box that was struck.
  EXPECT_EQ(hit.rigidbody, body.get_component<Rigidbody>());
  EXPECT_EQ(hit.collider, part.get_component<BoxCollider>());

  struct SphereCase {
    Vec3 center;
    float radius;
    std::uint32_t mask;
    bool ignore_triggers;
    std::vector<std::string> names;
  };
  // From z = 4 the trigger's far face at 3.5 and the box's near face at 4.5 are both 0.5 away, so
  // radius 0.6 reaches both and 0.4 neither. The last sphere lies wholly inside a box, which
  // counts as an overlap.
  const SphereCase spheres[] = {
      {{0, 0, 4}, 0.6f, kAllLayers, false, {"Trigger", "Box"}},
      {{0, 0, 4}, 0.6f, physics::layer_mask({1}), false, {"Box"}},
      {{0, 0, 4}, 0.6f, kAllLayers, true, {"Box"}},
      {{0, 0, 4}, 0.4f, kAllLayers, false, {}},
      {{0, 0, 10}, 0.1f, kAllLayers, false, {"Part"}},
  };
  for (const SphereCase& s : spheres) {
    auto found = physics::overlap_sphere(s.center, s.radius, s.mask, s.ignore_triggers);
    std::vector<std::string> names;
    for (BoxCollider* c : found) names.push_back(c->object().name());
    // Both lists are sorted, so the order in which the query finds the boxes does not matter.
    std::sort(names.begin(), names.end());
    auto want = s.names;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want) << "sphere at z " << s.center.z << " radius " << s.radius;
  }
}

// Rays meet boxes at their true faces, turned or not, and pass out of a box they start in.
TEST_F(PhysicsTest, RaysMeetTurnedBoxesAndLeaveTheOneTheyStartIn) {
  SceneObject& turned = make("Turned", {{0, 0, 5}});
  turned.transform().set_rotation(math::euler({0, 45, 0}));
  make("Far", {{0, 0, 9}});
  struct Case {
    Vec3 origin;
    const char* hit;
    float distance;
  };
  // Turned by 45 degrees, a unit box reaches sqrt(0.5), about 0.707, along z, so its edge is met
  // at 4.293. A ray 0.3 to the side meets the slanted face 0.3 later, at 4.593. At x = 2 the ray
  // passes both boxes.
  const Case cases[] = {
      {{0, 0, 0}, "Turned", 5 - std::sqrt(0.5f)},  // onto the edge between two faces
      {{0.3f, 0, 0}, "Turned", 5 - std::sqrt(0.5f) + 0.3f},
      {{0, 0, 5}, "Far", 3.5f},  // from inside the turned box
      {{2, 0, 0}, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit ? c.hit : "none");
    RaycastHit hit;
    const bool got = physics::raycast(c.origin, {0, 0, 1}, 100, kAllLayers, hit);
    ASSERT_EQ(got, c.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object()->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-4f);
    // The turned faces have a normal z of about -0.707 and the straight one -1, so -0.5 accepts
    // both but rejects a far face.
    EXPECT_LT(hit.normal.z, -0.5f) << "the face turned towards the ray";
  }
}

TEST_F(PhysicsTest, DeactivatedObjectsLeaveTheWorldAndReturn) {
  SceneObject& box = make("Box", {{0, 0, 5}, {1, 1, 1}});
  RaycastHit hit;
  EXPECT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10, kAllLayers, hit));
  // There is no step between these changes and the queries, so the query itself has to take them
  // in.
  box.set_active(false);
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10, kAllLayers, hit));
  box.set_active(true);
  box.transform().set_position({0, 0, 7});
  ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f) << "statics follow their transform";
  destroy_now(box);
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10, kAllLayers, hit));
}

// A query sees every move made since the one before it, however the move reached the collider:
// through an ancestor, twice over before anyone read the pose, after another reader refreshed it,
// or back to where it stood.
TEST_F(PhysicsTest, QueriesSeeEveryMoveSinceTheLastOne) {
  SceneObject& rig = scene->create_object("Rig");
  SceneObject& arm = scene->create_object("Arm", &rig);
  // Box hangs two levels below the rig, and Part is a box inside Body's compound. The rows can
  // thus move a collider through an ancestor, through its body, or on its own.
  SceneObject& box = make("Box", {{0, 0, 5}}, &arm);
  SceneObject& body = make("Body", {{3, 0, 5}, {1, 1, 1}, Kind::kinematic, false, 1}, &rig);
  SceneObject& part = make("Part", {{3, 0, 7}, {1, 1, 1}, Kind::none, false, 2}, &body);
  struct Step {
    const char* what;
    std::function<void()> act;
    Vec3 origin;
    std::uint32_t mask;
    const char* hit;  // nullptr: nothing
    float distance;
  };
  // The rows run in order on one world and build on each other. With the rig at 1 and the arm at
  // 1, Box stands at 7 and is hit at 6.5; putting just the arm back gives 5.5. With the rig at -1,
  // Part at local z 4 stands at 5 - 1 + 4 = 8 and is hit at 7.5.
  const Step steps[] = {
      {"as built", [] {}, {0, 0, 0}, kAllLayers, "Box", 4.5f},
      {"the grandparent moves", [&] { rig.transform().set_position({0, 0, 2}); }, {0, 0, 0}, kAllLayers, "Box", 6.5f},
      {"twice, unread between", [&] {
         rig.transform().set_position({0, 0, 1});
         arm.transform().set_local_position({0, 0, 1});
       }, {0, 0, 0}, kAllLayers, "Box", 6.5f},
      {"read by another, then moved", [&] {
         (void)box.transform().position();
         arm.transform().set_local_position({0, 0, 0});
       }, {0, 0, 0}, kAllLayers, "Box", 5.5f},
      {"back where it was", [&] {
         rig.transform().set_position({0, 0, 0});
         arm.transform().set_local_position({0, 0, 0});
       }, {0, 0, 0}, kAllLayers, "Box", 4.5f},
      {"a kinematic body carried", [&] { rig.transform().set_position({0, 0, -1}); }, {3, 0, 0}, physics::layer_mask({1}), "Body", 3.5f},
      {"a part of it moved alone", [&] { part.transform().set_local_position({0, 0, 4}); }, {3, 0, 0}, physics::layer_mask({2}), "Part", 7.5f},
      {"the part turned away", [&] { part.transform().set_local_position({5, 0, 4}); }, {3, 0, 0}, physics::layer_mask({2}), nullptr, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    RaycastHit hit;
    const bool got = physics::raycast(step.origin, {0, 0, 1}, 100, step.mask, hit);
    // No step runs between act() and the ray, so a pose cached by the previous query would show
    // here as a wrong distance.
    ASSERT_EQ(got, step.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object()->name(), step.hit);
    EXPECT_NEAR(hit.distance, step.distance, 1e-3f);
  }
}

// A box's new centre or size, written while nothing else changes, is taken up by the next step; a
// body's own box too.
TEST_F(PhysicsTest, ABoxsNewCentreOrSizeTakesEffectAtTheNextStep) {
  struct Case {
    const char* what;
    Kind body;
    Vec3 center, size;
    float distance;  // from z = 0 along +z, after the step
  };
  const Case cases[] = {
      {"grown", Kind::none, {0, 0, 0}, {1, 1, 3}, 3.5f},
      {"moved off its object", Kind::none, {0, 0, -1}, {1, 1, 1}, 3.5f},
      {"on a kinematic body, both", Kind::kinematic, {0, 0, 1}, {1, 1, 2}, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& box = make("Box", {{0, 0, 5}, {1, 1, 1}, c.body});
    headless::step(2);
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, 20, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    auto& collider = *box.get_component<BoxCollider>();
    collider.center = c.center;
    collider.size = c.size;
    headless::step();
    ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, 20, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    destroy_now(box);
  }
}

// A falling body carries its boxes: a ray finds its trigger where the step left it, or where code
// then put it.
TEST_F(PhysicsTest, QueriesFindAFallingBodysBoxesWhereTheyStand) {
  struct Case {
    const char* what;
    bool trigger;
    bool moved_after;  // by code, after the step wrote it back
  };
  for (const Case& c : {Case{"its trigger", true, false}, Case{"its solid box, moved by code", false, true},
                        Case{"its trigger, moved by code", true, true}}) {
    SCOPED_TRACE(c.what);
    SceneObject& body = make("Body", {{0, 10, 0}, {1, 1, 1}, Kind::dynamic, c.trigger});
    headless::step_seconds(0.5f);
    if (c.moved_after) body.transform().set_position(body.transform().position() + Vec3(0, -2, 0));
    const float top = body.transform().position().y + 0.5f;
    ASSERT_LT(top, 9.5f) << "it fell";
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast({0, 20, 0}, {0, -1, 0}, 30, kAllLayers, hit));
    EXPECT_EQ(hit.object(), &body);
    EXPECT_NEAR(hit.distance, 20 - top, 1e-3f);
    destroy_now(body);
  }
}

// ---- bodies ----

TEST_F(PhysicsTest, CollidersBelowANewBodyJoinItAndTellTheBodyObject) {
  SceneObject& root = scene->create_object("Root");
  root.transform().set_position({0, 2, 0});
  // The root is created without make(), so it needs its recorder added by hand. It has no
  // collider, and anything it records comes from its parts.
  root.add_component<Recorder>();
  SceneObject& a = make("PartA", {{-0.6f, 2, 0}, {1, 1, 1}}, &root);
  SceneObject& b = make("PartB", {{0.6f, 2, 0}, {1, 1, 1}}, &root);
  floor();
  headless::step_seconds(0.5f);
  EXPECT_NEAR(root.transform().position().y, 2.0f, 1e-5f) << "static until a body arrives";
  // The body arrives after its colliders are already in the world as statics; they have to leave
  // that role and join it.
  auto& rb = root.add_component<Rigidbody>();
  headless::step_seconds(2);
  EXPECT_EQ(a.get_component<BoxCollider>()->attached_rigidbody(), &rb);
  EXPECT_NEAR(root.transform().position().y, 0.5f, 0.05f) << "both parts rest on the floor";
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
  // Each part touches the floor once. The root hears of both contacts, while a part's own recorder
  // hears of its own.
  EXPECT_EQ(rec(root).collisions.size(), 2u) << "each part's contact reaches the body object";
  EXPECT_EQ(rec(a).collisions.size(), 1u);
}

// A body whose shape and kind change in one step must be in the simulation once, and leave it
// whole when it goes: a ragdoll bone turned physical as a blast takes its figure's collider.
TEST_F(PhysicsTest, ABodyChangingShapeAndKindAtOnceIsSimulatedOnce) {
  floor();
  headless::step(2);  // the floor joins at the first step's sync, and counts from the second
  const int before = physics::stats().simulated;
  ASSERT_EQ(before, 1);
  SceneObject& bone = make("Bone", {{0, 2, 0}, {0.3f, 0.3f, 0.3f}, Kind::kinematic});
  headless::step();
  EXPECT_EQ(physics::stats().simulated, before + 1);
  make("Part", {{0, 2.3f, 0}, {0.2f, 0.2f, 0.2f}}, &bone);  // the shape changes ...
  bone.get_component<Rigidbody>()->is_kinematic = false;   // ... and so does its kind
  headless::step();
  // The new box has no body of its own, so it adds nothing to the count. A bone entered twice
  // would give before + 2.
  EXPECT_EQ(physics::stats().simulated, before + 1);
  destroy_now(bone);
  headless::step();
  // A bone entered twice but removed once would leave the count one too high.
  EXPECT_EQ(physics::stats().simulated, before);
}

TEST_F(PhysicsTest, FreezesAndGravityFlag) {
  SceneObject& o = make("Body", {{0, 2, 0}, {1, 1, 1}, Kind::dynamic});
  auto& rb = *o.get_component<Rigidbody>();
  rb.freeze_position_y = true;
  // The frozen axis has to swallow both the upward 5 and gravity, while x moves freely and covers
  // 1 unit in the second.
  rb.set_velocity({1, 5, 0});
  headless::step_seconds(1);
  EXPECT_NEAR(o.transform().position().y, 2.0f, 1e-4f);
  EXPECT_NEAR(o.transform().position().x, 1.0f, 0.05f);
  rb.freeze_position_y = false;
  rb.use_gravity = false;
  // Clearing the velocity leaves gravity as the one thing that could move the body, and the flag
  // has just turned that off.
  rb.set_velocity({0, 0, 0});
  headless::step_seconds(1);
  EXPECT_NEAR(o.transform().position().y, 2.0f, 1e-3f);
  // The impulse along z acts half a unit to the side of the centre, so it gives both a push and a
  // turn about y.
  rb.add_impulse_at_point({0, 0, 1}, o.transform().position() + Vec3(0.5f, 0, 0));
  headless::step();
  EXPECT_GT(rb.velocity().z, 0.5f);
  EXPECT_GT(glm::length(rb.angular_velocity()), 0.5f) << "an off-centre impulse spins the body";
}

// A field written between two steps, with no other call on the body, takes effect at the next one.
TEST_F(PhysicsTest, FieldWritesTakeEffectAtTheNextStep) {
  struct Case {
    const char* name;
    std::function<void(Rigidbody&)> setup, change;
    std::function<void(Rigidbody&, SceneObject&, Vec3 at)> check;  // at: where the body was when the field changed
  };
  const Case cases[] = {
      {"use_gravity", nullptr, [](Rigidbody& rb) { rb.use_gravity = false; },
       [](Rigidbody& rb, SceneObject&, Vec3) { EXPECT_GT(rb.velocity().y, -0.5f); }},
      {"freeze_position_y", nullptr, [](Rigidbody& rb) { rb.freeze_position_y = true; },
       [](Rigidbody&, SceneObject& o, Vec3 at) { EXPECT_NEAR(o.transform().position().y, at.y, 1e-3f); }},
      {"is_kinematic", nullptr, [](Rigidbody& rb) { rb.is_kinematic = true; },
       [](Rigidbody&, SceneObject& o, Vec3 at) { EXPECT_NEAR(o.transform().position().y, at.y, 1e-3f); }},
      {"drag", [](Rigidbody& rb) { rb.use_gravity = false, rb.set_velocity({1, 0, 0}); },
       [](Rigidbody& rb) { rb.drag = 20; }, [](Rigidbody& rb, SceneObject&, Vec3) { EXPECT_LT(rb.velocity().x, 0.01f); }},
      {"angular_drag", [](Rigidbody& rb) { rb.use_gravity = false, rb.set_angular_velocity({0, 3, 0}); },
       [](Rigidbody& rb) { rb.angular_drag = 20; },
       [](Rigidbody& rb, SceneObject&, Vec3) { EXPECT_LT(glm::length(rb.angular_velocity()), 0.05f); }},
      {"freeze_rotation_z", [](Rigidbody& rb) { rb.use_gravity = false, rb.set_angular_velocity({0, 3, 3}); },
       [](Rigidbody& rb) { rb.freeze_rotation_z = true; },
       [](Rigidbody& rb, SceneObject&, Vec3) {
         EXPECT_NEAR(rb.angular_velocity().z, 0.0f, 1e-4f);
         EXPECT_GT(rb.angular_velocity().y, 1.0f);
       }},
      // Without its sweep the box steps over the wall.
      {"collision_detection", [](Rigidbody& rb) { rb.use_gravity = false, rb.set_velocity({0, 0, 60}); },
       [](Rigidbody& rb) { rb.collision_detection = CollisionDetection::continuous; },
       [](Rigidbody&, SceneObject& o, Vec3) { EXPECT_LT(o.transform().position().z, 6.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().reset();
    scene = &engine().open_empty_scene();
    make("Wall", {{0, 10, 6}, {4, 4, 0.2f}});
    SceneObject& o = make("Body", {{0, 10, 0.41f}, {0.15f, 0.15f, 0.5f}, Kind::dynamic});
    auto& rb = *o.get_component<Rigidbody>();
    if (c.setup) c.setup(rb);
    headless::step(2);
    const Vec3 at = o.transform().position();
    c.change(rb);
    headless::step(30);
    c.check(rb, o, at);
  }
}

TEST_F(PhysicsTest, JointsHoldTheirAnchors) {
  SceneObject& upper = make("Upper", {{1, 5, 0}, {0.2f, 0.2f, 0.2f}, Kind::dynamic});
  auto& hinge = upper.add_component<HingeJoint>();
  // No connected body is set, so the hinge holds to a fixed point in the world: (1, 5, 0) plus the
  // anchor is (0, 5, 0), 1 unit from the box.
  hinge.anchor = {-1, 0, 0};
  hinge.axis = {0, 0, 1};
  SceneObject& lower = make("Lower", {{2, 5, 0}, {0.2f, 0.2f, 0.2f}, Kind::dynamic});
  auto& cone = lower.add_component<ConeTwistJoint>();
  cone.connected_body = upper.get_component<Rigidbody>();
  // The joint sits at x = 1.5, midway between the boxes and 0.5 from each. A bend there shortens
  // the straight distance between them, so its tolerance is wider than the hinge's.
  cone.anchor = {-0.5f, 0, 0};
  float min_y = 10;
  for (int f = 0; f < 120; ++f) {
    headless::step();
    EXPECT_NEAR(glm::length(upper.transform().position() - Vec3(0, 5, 0)), 1.0f, 0.05f) << "frame " << f;
    EXPECT_NEAR(glm::length(lower.transform().position() - upper.transform().position()), 1.0f, 0.15f) << "frame " << f;
    EXPECT_NEAR(upper.transform().position().z, 0.0f, 0.01f) << "the hinge swings in its plane";
    min_y = std::min(min_y, lower.transform().position().y);
  }
  // Hanging straight down, the lower box would be near 5 - 2 = 3, so falling below 3.5 shows that
  // the joints let the chain swing and did not lock it.
  EXPECT_LT(min_y, 3.5f) << "the chain swings down";
}

// A falling body carried by a falling parent falls once, whichever body joined the world first.
// A kinematic body left standing rests, so what lies against it may rest too (a broken crate's
// empty husk amid its pieces kept them all awake); it still meets whatever comes to it.
TEST_F(PhysicsTest, RestingKinematicBodiesLetNeighboursSleepAndStillMeetWhatComes) {
  floor();
  SceneObject& post = make("Post", {{0, 0.5f, 0}, {1, 1, 1}, Kind::kinematic});
  SceneObject& husk = scene->create_object("Husk");
  husk.transform().set_position({3, 0.5f, 0});
  husk.add_component<Rigidbody>().is_kinematic = true;  // no boxes
  // Its left face is at x = 0.5, exactly where the post's right face is, so the two touch without
  // overlapping. Piece is centred on the husk, which has no box to touch it with.
  SceneObject& leaning = make("Leaning", {{1.0f, 0.5f, 0}, {1, 1, 1}, Kind::dynamic});
  SceneObject& piece = make("Piece", {{3, 0.5f, 0}, {1, 1, 1}, Kind::dynamic});
  for (int frame = 0; frame < 240; ++frame) {
    husk.transform().set_position({3, 0.5f + 0.1f * float(frame % 2), 0});  // carried, or shaken
    headless::step();
  }
  EXPECT_TRUE(leaning.get_component<Rigidbody>()->is_sleeping()) << "beside a kinematic body at rest";
  EXPECT_TRUE(piece.get_component<Rigidbody>()->is_sleeping()) << "around a moving kinematic body with no boxes";
  // Moving the post by 0.2 pushes it into the sleeping box, which has to wake although nothing
  // acted on it directly.
  post.transform().set_position({0.2f, 0.5f, 0});
  headless::step_seconds(0.05f);
  EXPECT_FALSE(leaning.get_component<Rigidbody>()->is_sleeping()) << "pushed when the post moves";

  struct Case {
    const char* what;
    BoxDesc comer;
    Vec3 to;
    bool trigger_enter;
  };
  // Rest spans y from 0.5 to 1.5. A box brought to 1.95 starts at 1.45, overlapping by 0.05; the
  // trigger at 1.7 overlaps by 0.5 - 0.3 + 0.1 = 0.3. The dynamic one is set back to its start at
  // 4 and falls from there.
  const Case cases[] = {
      {"a static moved onto it", {{0, 6, 8}}, {0, 1.95f, 8}, false},
      {"a body falling onto it", {{0, 4, 8}, {1, 1, 1}, Kind::dynamic}, {0, 4, 8}, false},
      {"a trigger placed on it", {{0, 6, 8}, {1, 1, 1}, Kind::none, true}, {0, 1.7f, 8}, true},
      {"another kinematic body moved onto it", {{0, 6, 8}, {1, 1, 1}, Kind::kinematic}, {0, 1.95f, 8}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& rest = make("Rest", {{0, 1, 8}, {1, 1, 1}, Kind::kinematic});  // clear of the floor
    // Gives the kinematic body time to come to rest before anything approaches, since the resting
    // state is what is under test.
    headless::step_seconds(1);
    SceneObject& comer = make("Comer", c.comer);
    headless::step_seconds(0.2f);
    comer.transform().set_position(c.to);
    headless::step_seconds(1);
    EXPECT_EQ(rec(rest).triggers.size(), c.trigger_enter ? 1u : 0u);
    EXPECT_EQ(rec(rest).collisions.size(), c.trigger_enter ? 0u : 1u);
    // The cases share this world, so both boxes have to go before the next pair is made in the
    // same place.
    destroy_now(rest);
    destroy_now(comer);
  }
}

// A struck figure's ragdoll, shaped as the game's figures are, comes to rest and sleeps: lying
// propped on its legs, its joints keep it twitching above the sleeping limits for good, and a
// ragdoll that never sleeps keeps the solver busy to the end of the level.
TEST_F(PhysicsTest, AFigureShapedRagdollFallsAsleep) {
  floor();
  const std::vector<Rigidbody*> bodies = figure(false);
  headless::step();
  bodies[0]->add_impulse(Vec3(0, 25, 30));  // struck: up and back
  // A negative value means not yet asleep, so the first check below tells a figure that stays
  // awake from one that is merely slow.
  float asleep_after = -1;
  for (int f = 1; f <= 60 * 15 && asleep_after < 0; ++f) {
    headless::step();
    bool all = true;
    // All seven have to be asleep in the same frame; one twitching bone keeps the loop going, up
    // to 900 frames.
    for (Rigidbody* b : bodies) all = all && b->is_sleeping();
    if (all) asleep_after = float(f) / 60;
  }
  EXPECT_GT(asleep_after, 0) << "still awake after 15 s";
  EXPECT_LT(asleep_after, 8);
}

// While its bones are kinematic a figure is one object to the simulation, yet rays and contacts
// still name the bone struck, and its bones never touch each other; turned dynamic, the bones
// stand on their own and their joints keep the frames of the rest pose, not of the pose at the
// moment they turned.
TEST_F(PhysicsTest, AKinematicFigureIsOneObjectThatTellsItsBonesApart) {
  floor();
  const std::vector<Rigidbody*> bones = figure(true);
  auto bone = [&](const char* name) -> SceneObject& {
    for (Rigidbody* b : bones)
      if (b->object().name() == name) return b->object();
    // A misspelt name ends the test here with that name as the message, since the lambda has to
    // return a reference.
    throw std::runtime_error(name);
  };
  // Placed in world space inside the right arm's box and parented to that bone. It has no
  // rigidbody, but as a trigger it is simulated as an object apart from the figure.
  SceneObject& grip = make("Grip", {{0.45f, 1.2f, 0}, {0.3f, 0.3f, 0.3f}, Kind::none, true}, &bone("ArmR"));
  headless::step_seconds(0.05f);
  EXPECT_EQ(physics::stats().simulated, 3) << "the floor, the figure and the trigger in its hand";
  // This counts rigidbodies, not simulated objects: the seven bones keep theirs, while the floor
  // and the grip have none.
  EXPECT_EQ(physics::stats().bodies, 7);

  // Rays along +z at each bone's box; the left arm is then raised sideways, and the rays follow it.
  struct Ray {
    const char* bone;  // "" when nothing is hit
    Vec3 from;
  };
  // A failed ASSERT returns from this lambda alone, so the other rays are still tried. The lambda
  // has to return void for ASSERT to compile.
  auto check = [](const Ray& r) {
    SCOPED_TRACE(std::string(r.bone) + " at y " + std::to_string(r.from.y));
    RaycastHit hit;
    const bool hits = physics::raycast(r.from, {0, 0, 1}, 10, kAllLayers, hit);
    // An empty name means that no hit is expected.
    ASSERT_EQ(hits, *r.bone != 0);
    if (!hits) return;
    EXPECT_EQ(hit.object()->name(), r.bone);
    ASSERT_NE(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.rigidbody->object().name(), r.bone);
  };
  for (const Ray& r : {Ray{"Head", {0, 1.77f, -5}}, Ray{"Spine", {0, 1.2f, -5}}, Ray{"ArmL", {-0.45f, 1.1f, -5}},
                       Ray{"LegR", {0.17f, 0.4f, -5}}})
    check(r);
  // Turning by -90 degrees about z swings the arm from pointing down to pointing along -x. Its box
  // centre moves from (-0.45, 1.12) to (-0.75, 1.42), where the first ray now aims; the second
  // goes through the space it left. No step runs before the rays.
  bone("ArmL").transform().set_local_rotation(math::angle_axis(-90, {0, 0, 1}));
  for (const Ray& r : {Ray{"ArmL", {-0.75f, 1.42f, -5}}, Ray{"", {-0.45f, 1.1f, -5}}}) check(r);

  // Its bottom starts at 2.4, above the top of the head at 1.92, so the head is the first thing it
  // meets.
  SceneObject& drop = make("Drop", {{0, 2.5f, 0}, {0.2f, 0.2f, 0.2f}, Kind::dynamic});
  headless::step_seconds(1);
  EXPECT_EQ(rec(bone("Head")).collisions, std::vector<std::string>{"Drop"});
  // Just the first entry is checked, because the box may slide off the head and then land on
  // something else.
  EXPECT_EQ(rec(drop).collisions.front(), "Head");
  EXPECT_TRUE(rec(bone("Spine")).collisions.empty()) << "the arms lie against it, and the head's rider box";
  EXPECT_TRUE(rec(grip).triggers.empty()) << "the hand's trigger against its own arm and the spine";

  for (Rigidbody* b : bones) {
    b->is_kinematic = false;
    // Without gravity the figure does not collapse, so the change in the arm's angle below comes
    // from the joints.
    b->use_gravity = false;
  }
  headless::step_seconds(0.05f);
  EXPECT_EQ(physics::stats().simulated, 10) << "the floor, the drop, the trigger and seven bones";
  headless::step_seconds(2);
  // The arm swings at most 70 degrees off the spine's axis in the rest frame; raised to 90 when it
  // turned, its joint pulls it back.
  const Vec3 arm = bone("ArmL").transform().rotation() * Vec3(0, -1, 0);
  const Vec3 spine = bone("Spine").transform().rotation() * Vec3(0, -1, 0);
  // The 80 leaves 10 degrees of slack over the joint's limit of 70. The clamp keeps rounding from
  // pushing the dot product past 1, where acos gives NaN and the comparison would fail.
  EXPECT_LT(glm::degrees(std::acos(std::clamp(glm::dot(arm, spine), -1.0f, 1.0f))), 80.0f);

  for (Rigidbody* b : bones) b->is_kinematic = true;
  headless::step_seconds(0.05f);
  // The floor, the drop, the trigger and the figure: the seven bones have merged back into one
  // object.
  EXPECT_EQ(physics::stats().simulated, 4) << "one figure again";
}

// A bone's joint linked anew is framed where the bone stands, though the figure moved it while it
// rode: turned dynamic, the arm keeps its place on the hips instead of being pulled to an old one.
TEST_F(PhysicsTest, ABoneLinkedAnewAfterItsFigureMovedIsFramedWhereItStands) {
  const std::vector<Rigidbody*> bones = figure(true);
  Transform& hips = bones[0]->transform();
  SceneObject& arm = bones[3]->object();
  headless::step_seconds(0.05f);
  hips.set_position({5, 0.82f, 0});
  headless::step_seconds(0.05f);
  arm.get_component<ConeTwistJoint>()->connected_body = bones[0];
  headless::step_seconds(0.05f);
  const Vec3 on_hips = arm.transform().position() - hips.position();
  for (Rigidbody* b : bones) {
    b->is_kinematic = false;
    b->use_gravity = false;
  }
  headless::step_seconds(0.5f);
  EXPECT_LT(glm::distance(arm.transform().position() - hips.position(), on_hips), 0.05f);
}

TEST_F(PhysicsTest, NestedBodiesFallTogether) {
  SceneObject& parent = make("Parent", {{0, 10, 0}});
  SceneObject& child = make("Child", {{0, 13, 0}, {1, 1, 1}, Kind::dynamic}, &parent);
  headless::step();
  // The child is already in the simulation when its parent gets a body, so the parent joins
  // second.
  parent.add_component<Rigidbody>();
  headless::step_seconds(0.5f);
  const float fallen = 10 - parent.transform().position().y;
  EXPECT_GT(fallen, 0.5f);
  // The gap starts at 13 - 10 = 3. If the child took on its parent's fall on top of its own, the
  // gap would shrink.
  EXPECT_NEAR(child.transform().position().y - parent.transform().position().y, 3.0f, 0.02f);
}

// ---- layers ----

TEST_F(PhysicsTest, LayerFile) {
  std::string error;
  ASSERT_TRUE(physics::load_layers(std::string(TB_SOURCE_DIR) + "/content/physics/layers.json", &error)) << error;
  EXPECT_EQ(physics::layer_name(9), "Weapon");
  const std::string path = ::testing::TempDir() + "tb_layers.json";
  struct FileCase {
    const char* text;
    bool ok;
  };
  // The good row mixes names and plain numbers. The bad ones have a layer beyond 31, an undefined
  // name, a pair with one member, an unknown key and text that is not JSON.
  const FileCase files[] = {
      {R"({"names": {"3": "A", "4": "B"}, "ignore": [["A", "B"], [3, 31]]})", true},
      {R"({"names": {"32": "X"}})", false},
      {R"({"ignore": [["Nope", 1]]})", false},
      {R"({"ignore": [[1]]})", false},
      {R"({"ignored": []})", false},
      {"not json", false},
  };
  for (const FileCase& f : files) {
    SCOPED_TRACE(f.text);
    // Without this the pairs ignored by the first row would carry over and spoil the bad rows,
    // which expect these layers to collide.
    physics::reset_layers();
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load_layers opens the file.
    std::ofstream(path) << f.text;
    EXPECT_EQ(physics::load_layers(path, &error), f.ok);
    EXPECT_EQ(physics::layers_collide(3, 4), !f.ok);
    // The file says [3, 31] and the question is put the other way round, so a rule must hold in
    // both directions. A failed load must leave the pair colliding.
    EXPECT_EQ(physics::layers_collide(31, 3), !f.ok);
    EXPECT_TRUE(physics::layers_collide(3, 3));
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tb
