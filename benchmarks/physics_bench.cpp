// Our physics step against the same bodies stepped directly in Bullet, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace {

using Clock = std::chrono::steady_clock;
// Both sides get this same value as the length of a step, so ours and raw Bullet advance the pile
// by equal time.
constexpr float kStep = 0.02f;
constexpr int kBoxes = 200;
// At 0.02 s a step, one pile lives for 300 * 0.02 = 6 simulated seconds.
constexpr int kCycle = 300;  // steps before the pile is rebuilt: fall, settle, sleep

struct BoxPlace {
  tb::Vec3 position, size;
  float mass;  // 0: static
  bool trigger;
};

// 200 falling boxes in a loose grid, a floor, four trigger zones across the floor.
std::vector<BoxPlace> pile() {
  // The floor is centred at -0.5 and 1 high, so its top lies at y = 0. The triggers stand on it
  // from y = 0 to 2, centred at x = -12, -4, 4 and 12, with gaps of 2 between them.
  std::vector<BoxPlace> out;
  out.push_back({{0, -0.5f, 0}, {60, 1, 60}, 0, false});
  for (int i = 0; i < 4; ++i) out.push_back({{-12.0f + 8.0f * i, 1, 0}, {6, 2, 30}, 0, true});
  for (int i = 0; i < kBoxes; ++i) {
    // Two layers of 10 by 10. Box 137 has x = 7, z = 3, y = 1 and starts at (7.5, 2.65, -4.5). The
    // spacing exceeds the box size, so no two boxes overlap at the start.
    const int x = i % 10, z = (i / 10) % 10, y = i / 100;
    out.push_back({{-13.5f + 3.0f * x, 1.0f + 1.6f * y + 0.05f * (x % 3), -13.5f + 3.0f * z}, {1, 1, 1}, 1, false});
  }
  return out;
}

// ---- raw Bullet ----

struct RawWorld {
  // Declaration order matters: the world keeps pointers to the four members above it, so it is
  // built after them and destroyed before them.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  // Declared after the shapes so that the objects, which point at them, are freed first. The
  // virtual destructor of btCollisionObject lets this list own rigid bodies too.
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  explicit RawWorld(const std::vector<BoxPlace>& places) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet then skips the bounding boxes of inactive objects, so a sleeping pile costs less than
    // with the default.
    world.setForceUpdateAllAabbs(false);
    for (const BoxPlace& p : places) {
      // btBoxShape takes half extents, while the places hold full sizes.
      auto shape = std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
      const btTransform t(btQuaternion::getIdentity(), btVector3(p.position.x, p.position.y, p.position.z));
      if (p.mass > 0) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(p.mass, inertia);
        auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(p.mass, nullptr, shape.get(), inertia));
        // There is no motion state to supply the pose, so it is set here, before the world
        // computes the body's first bounding box on adding it.
        body->setWorldTransform(t);
        body->setSleepingThresholds(0.1f, 0.1f);
        // Bullet scales angular velocity by (1 - damping)^dt, so this value gives a decay of
        // exp(-0.05 * dt), about 0.999 for one step. Linear motion is undamped.
        body->setDamping(0, 1 - std::exp(-0.05f));
        world.addRigidBody(body.get());
        objects.push_back(std::move(body));
      } else {
        // A plain collision object is static by default, so zero mass needs no rigid body.
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(shape.get());
        obj->setWorldTransform(t);
        if (p.trigger) {
          obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
          // Bullet skips a pair when both objects are inactive. Keeping the trigger active means a
          // box asleep inside it is still tested.
          obj->forceActivationState(DISABLE_DEACTIVATION);
        }
        world.addCollisionObject(obj.get());
        objects.push_back(std::move(obj));
      }
      // Moving the owner leaves the shape at the same address, which the object already holds.
      shapes.push_back(std::move(shape));
    }
  }
  ~RawWorld() {
    // The members are freed before the world, whose own destructor visits the objects still
    // registered. Without this loop it would touch freed memory.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) world.removeCollisionObject(it->get());
  }
  // With zero substeps allowed, Bullet takes one step of exactly the given time and accumulates no
  // remainder.
  void step() { world.stepSimulation(kStep, 0, kStep); }
};

// ---- ours ----

struct Counter : tb::Component {
  int enters = 0;
  void on_trigger_enter(tb::BoxCollider&) override { ++enters; }
  void on_collision_enter(const tb::Collision& c) override { enters += int(c.contacts.size() > 0); }
};

void build_ours(const std::vector<BoxPlace>& places) {
  tb::engine().reset();
  tb::Scene& scene = tb::engine().open_empty_scene("Bench");
  for (const BoxPlace& p : places) {
    tb::SceneObject& o = scene.create_object("Box");
    o.transform().set_position(p.position);
    // Places without mass get no Rigidbody, matching the static objects on the raw side.
    if (p.mass > 0) o.add_component<tb::Rigidbody>().mass = p.mass;
    auto& c = o.add_component<tb::BoxCollider>();
    c.size = p.size;
    c.is_trigger = p.trigger;
    o.add_component<Counter>();
  }
  // Run here so that the cost of creation stays out of the first timed step.
  tb::engine().frame(0);  // creation and start hooks, no step
}

void BM_PhysicsStep200(benchmark::State& state) {
  const auto places = pile();
  double ours = 0, raw = 0;
  long steps = 0;
  int touching = 0;
  std::unique_ptr<RawWorld> baseline;
  // Starting at the end of a cycle makes the first iteration build both worlds.
  int phase = kCycle;
  for (auto _ : state) {
    // Rebuilding happens before the clock is read, so it enters neither total. Both piles restart
    // together and stay in the same phase.
    if (phase == kCycle) {
      build_ours(places);
      baseline = std::make_unique<RawWorld>(places);
      phase = 0;
    }
    ++phase;
    auto t0 = Clock::now();
    tb::engine().frame(kStep);  // exactly one fixed step, hooks and contacts included
    auto t1 = Clock::now();
    baseline->step();
    auto t2 = Clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count();
    ours += a;
    raw += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(a);
    touching += tb::physics::stats().touching_pairs;
    ++steps;
  }
  state.counters["ours_us"] = ours / double(steps) * 1e6;
  state.counters["raw_us"] = raw / double(steps) * 1e6;
  state.counters["ratio_vs_raw"] = ours / raw;
  state.counters["pairs"] = double(touching) / double(steps);
  baseline.reset();
  tb::engine().reset();
}
// 900 iterations are three whole cycles, so falling, settling and sleeping keep equal weight in
// the averages.
BENCHMARK(BM_PhysicsStep200)->UseManualTime()->Iterations(3 * kCycle)->Unit(benchmark::kMicrosecond);

}  // namespace

// A level-shaped world stepped directly in Bullet: floor, walls and props as statics, about forty
// bodies (ragdoll parts held kinematic, loose props and breakables), two route triggers. A whole
// headless frame of a level is compared against this later; returns seconds per step, averaged.
double tb_bench_raw_level_step_seconds(int steps) {
  std::vector<BoxPlace> places;
  places.push_back({{0, -0.5f, 20}, {12, 1, 60}, 0, false});
  // Walls alternate sides every 8 units of z: -5.5 at z = 5, 5.5 at z = 13, and so on to z = 45.
  for (int i = 0; i < 6; ++i) places.push_back({{i % 2 ? 5.5f : -5.5f, 2, 5.0f + 8.0f * i}, {1, 4, 8}, 0, false});
  for (int i = 0; i < 2; ++i) places.push_back({{0, 1, 10.0f + 20.0f * i}, {10, 2, 1}, 0, true});
  // Rows of five, 4 apart in z: body 13 lands at (1.5, 1.3, 16).
  for (int i = 0; i < 24; ++i)  // opponents: torso, head and legs as small bodies
    places.push_back({{-3.0f + 1.5f * (i % 5), 0.6f + 0.7f * (i % 3), 8.0f + 4.0f * (i / 5)}, {0.5f, 0.6f, 0.3f}, 1, false});
  for (int i = 0; i < 16; ++i)  // props
    places.push_back({{-4.0f + 0.6f * (i % 8), 0.3f, 14.0f + 6.0f * (i / 8)}, {0.4f, 0.4f, 0.4f}, 0.5f, false});
  RawWorld w(places);
  // The world is already built here, so only stepping is timed. The division below needs steps to
  // be above zero.
  const auto t0 = Clock::now();
  for (int i = 0; i < steps; ++i) w.step();
  return std::chrono::duration<double>(Clock::now() - t0).count() / steps;
}

namespace {
void BM_PhysicsRawLevelStep(benchmark::State& state) {
  double total = 0;
  long n = 0;
  for (auto _ : state) {
    const double s = tb_bench_raw_level_step_seconds(kCycle);
    // The helper returns seconds per step, so multiplying by the step count gives back the time of
    // the whole run.
    state.SetIterationTime(s * kCycle);
    total += s;
    ++n;
  }
  state.counters["raw_step_us"] = total / double(n) * 1e6;
}
BENCHMARK(BM_PhysicsRawLevelStep)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
}  // namespace
