/*
 * Plays the throwing weapon through its whole cycle, one headless frame at a time: launch, flight
 * out, turn back, catch and settling in the hand. Most tests build a WeaponRig, step two frames,
 * then start a throw either by scripted input, which goes through the animation's event, or by
 * calling InitiateMovement directly. From there they watch the weapon's move, pullBack and
 * movementLocked flags and turn frame counts into seconds or distances. The last test reads the
 * animator files in the content folder instead and needs no rig.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/scene/type_builder.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "../helpers/weapon_fixture.h"
#include "state_out.h"

using namespace tb;
using tb::testing::step_until;
using tb::testing::tap;
using tb::testing::WeaponRig;

namespace {

// The engine is global state, so it is reset both before and after each test. Tests that loop over
// cases also reset it for each case, before building a new rig. The sandbox is a member, so it is
// built before SetUp and outlives TearDown.
class WeaponTest : public ::testing::Test {
 protected:
  void SetUp() override { engine().reset(); }
  void TearDown() override { engine().reset(); }
  tb::testing::PrefsSandbox prefs;
};

TEST_F(WeaponTest, DragAndReleaseThrowsAtTheEventFliesOutTurnsBackAndIsCaught) {
  WeaponRig rig(9);
  headless::step(2);
  const Vec3 hand = rig.hand->position();
  input::script().press({540, 600}).drag_to({560, 640}, 5).release();
  // Seven frames carry the script through its release but end short of the launch event, so the
  // gap between release and launch can be checked.
  headless::step(7);
  // Released: the throw plays, the weapon is still in the hand until "ThrowWeapon".
  EXPECT_EQ(rig.animator->current_state_name(), "throw");
  EXPECT_FALSE(rig.weapon->move);
  EXPECT_FALSE(rig.weapon->movementLocked);

  // step_until gives the number of frames it took. Checking for more than 0 makes the test stop
  // here if the launch doesn't come within 60 frames.
  ASSERT_GT(step_until([&] { return rig.weapon->move; }, 60), 0);
  EXPECT_TRUE(rig.follower->is_paused()) << "PauseMovementOfFPS comes before the launch";
  EXPECT_TRUE(rig.weapon->movementLocked);
  EXPECT_FALSE(rig.weapon->pullBack);
  EXPECT_TRUE(rig.trail->active_self());
  EXPECT_TRUE(rig.blur->enabled());
  EXPECT_TRUE(rig.carryFollow->enabled());
  EXPECT_FALSE(rig.wobble->enabled());
  EXPECT_FALSE(rig.weapon->object().get_component<BoxCollider>()->is_trigger);
  EXPECT_EQ(app::weapon_state()["state"], "out");
  const Vec3 goal = rig.weapon->tar;

  // 9 units at 4.5 per second: about 2 s out, turning back on the aim point.
  const int out = step_until([&] { return rig.weapon->pullBack; });
  // 9 / 4.5 = 2 s, or 120 frames of 1/60 s; the tolerance allows three frames either way.
  EXPECT_NEAR(out * headless::kFrameTime, 2.0f, 0.05f);
  EXPECT_LT(math::distance(rig.weapon_pos(), goal), 0.001f);
  EXPECT_TRUE(rig.weapon->move);
  EXPECT_TRUE(rig.weapon->movementLocked);
  EXPECT_FALSE(rig.blur->enabled());
  // Turning back flips the sign of the spin, so one turn leaves it negative.
  EXPECT_LT(rig.weapon->weaponRotationSpeed, 0);
  EXPECT_TRUE(TimeManager::Instance()->normalize);
  EXPECT_EQ(app::weapon_state()["state"], "returning");

  // About 1.13 s back at 8 per second.
  const int back = step_until([&] { return !rig.weapon->move; });
  EXPECT_NEAR(back * headless::kFrameTime, 9.0f / 8.0f, 0.05f);
  // The catch recoil already shakes the figure (and the hand) by up to 0.05 this frame.
  EXPECT_LT(math::distance(rig.weapon_pos(), hand), 0.06f);
  EXPECT_TRUE(rig.weapon->movementLocked) << "settling: locked until the catch recoil ends";
  EXPECT_FALSE(rig.trail->active_self());
  EXPECT_FALSE(rig.carryFollow->enabled());
  EXPECT_TRUE(rig.wobble->enabled());
  EXPECT_TRUE(rig.weapon->object().get_component<BoxCollider>()->is_trigger);
  EXPECT_EQ(rig.weapon->transform().parent(), rig.weapon->weaponHolder.get());
  EXPECT_FLOAT_EQ(rig.weapon->transform().local_scale().x, 1.0f);
  EXPECT_EQ(app::weapon_state()["state"], "in_hand");

  // Settling takes about 0.2 s, or 12 frames. Counting starts at the catch frame, where move is
  // already false but the lock still holds.
  const int seated = step_until([&] { return !rig.weapon->movementLocked; }, 30);
  EXPECT_NEAR(seated * headless::kFrameTime, 0.2f, 0.04f);
  EXPECT_EQ(rig.weapon->transform().local_position(), rig.hand->local_position());
}

// The hand waits open while the weapon is out and closes on it as it comes in, not before.
TEST_F(WeaponTest, TheCatchPlaysAsTheWeaponArrives) {
  WeaponRig rig(9);
  headless::step(2);
  input::script().press({540, 600}).release();
  ASSERT_GT(step_until([&] { return rig.weapon->move; }, 60), 0);
  double catch_at = -1;
  // The time limit keeps a weapon that never comes home from hanging the test; a normal flight
  // ends after little more than three seconds.
  while (rig.weapon->move && time::now() < 10) {
    headless::step(1);
    const std::string state = rig.animator->current_state_name();
    // Only the first frame of the catch is recorded. Up to then the hand may only be finishing the
    // throw or waiting.
    if (state == "catch" && catch_at < 0) catch_at = time::now();
    if (catch_at < 0) EXPECT_TRUE(state == "throw" || state == "wait") << state;
  }
  ASSERT_GT(catch_at, 0);
  // 2.8 units out at 8 a second: the catch starts about 0.35 s before the weapon is home.
  EXPECT_NEAR(time::now() - catch_at, 2.8 / 8, 0.05);
  headless::step_seconds(0.8f);
  EXPECT_EQ(rig.animator->current_state_name(), "idle");
}

TEST_F(WeaponTest, TurnsBackAtTheAimPointOrTheRangeLimit) {
  struct Case {
    float aim;
    float turn_distance;  // from the hand when it turns back
  };
  // The range limit is 12: an aim point at 5 is reached and turns the weapon there, while one at
  // 20 is never reached and the limit turns it.
  const Case cases[] = {{5, 5}, {20, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aim);
    engine().reset();
    WeaponRig rig(c.aim);
    headless::step(2);
    // Launching directly skips the input and the throw animation, so the flight alone is measured.
    rig.weapon->InitiateMovement();
    float last = 0;
    ASSERT_GT(step_until([&] {
      // Updated only while the weapon is still going out, so it ends as the distance one frame
      // before the turn. With the aim at 20 it must not exceed 12, which together with the
      // distance at the turn shows that the first frame past the limit turned it.
      if (!rig.weapon->pullBack) last = math::distance(rig.hand->position(), rig.weapon_pos());
      return rig.weapon->pullBack;
    }), 0);
    const float at_turn = math::distance(rig.hand->position(), rig.weapon_pos());
    if (c.aim <= rig.weapon->maxDistance) {
      EXPECT_NEAR(at_turn, c.turn_distance, 1e-3f);
    } else {
      // The first frame beyond the limit, one step of 4.5/60 at most past it.
      EXPECT_GT(at_turn, c.turn_distance);
      EXPECT_LE(last, c.turn_distance);
      EXPECT_LT(at_turn - c.turn_distance, 4.5f / 60 + 1e-3f);
    }
    EXPECT_GT(step_until([&] { return !rig.weapon->move; }), 0);
  }
}

TEST_F(WeaponTest, ReleasesThatMustNotThrow) {
  struct Case {
    const char* name;
    void (*prepare)(WeaponRig&);
  };
  const Case cases[] = {
      {"locked", [](WeaponRig& r) { r.weapon->movementLocked = true; }},
      {"walking", [](WeaponRig& r) { r.walker->move = true; }},
      {"weapon out", [](WeaponRig& r) { r.weapon->InitiateMovement(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().reset();
    WeaponRig rig(9);
    headless::step(2);
    c.prepare(rig);
    // Read before the tap, because in the "weapon out" case move is already true and proves
    // nothing; there only the animation state is checked.
    const bool was_out = rig.weapon->move;
    tap();
    // A launch in this time would still show: flying 9 units out takes 2 s, far longer than 40
    // frames.
    headless::step(40);
    EXPECT_NE(rig.animator->current_state_name(), "throw");
    if (!was_out) {
      EXPECT_FALSE(rig.weapon->move);
    }
  }
}

// Counts the events the throw animation raises on the character.
class EventSpy : public Component {
 public:
  int attacks = 0;
  int throws = 0;
  void Attacked() { ++attacks; }
  void ThrowWeapon() { ++throws; }
};
// The clip names its events as strings, so the methods must be registered under those same names
// to be called.
TB_COMPONENT(EventSpy) {
  t.method("Attacked", &EventSpy::Attacked);
  t.method("ThrowWeapon", &EventSpy::ThrowWeapon);
}

TEST_F(WeaponTest, TwoReleasesFireAttackTwiceAndOneLaunchFollowsEachThrowEvent) {
  // Every "attack" restarts the throw and marks its start; the launch event comes later.
  nlohmann::json doc = {
      {"parameters", {{{"name", "attack"}, {"type", "trigger"}}}},
      {"clips",
       {{"idle", {{"length", 1.0}, {"tracks", nlohmann::json::array()}}},
        {"throw",
         {{"length", 0.5},
          {"tracks", nlohmann::json::array()},
          {"events", {{{"time", 0.0}, {"method", "Attacked"}}, {{"time", 0.3}, {"method", "ThrowWeapon"}}}}}}}},
      {"layers",
       {{{"name", "Base"},
         {"default", "idle"},
         {"states", {{{"name", "idle"}, {"clip", "idle"}, {"loop", true}}, {{"name", "throw"}, {"clip", "throw"}}}},
         {"transitions",
          {{{"from", "any"}, {"to", "throw"}, {"when", {{{"param", "attack"}, {"is", true}}}}, {"to_self", true}},
           {{"from", "throw"}, {"to", "idle"}, {"exit_time", 1}}}}}}}};
  std::string error;
  auto controller = AnimatorController::parse(doc, error);
  ASSERT_TRUE(controller) << error;
  WeaponRig rig(9, controller);
  // The spy sits on the animator's own object and hears the same ThrowWeapon event that launches
  // the real weapon, so both can be checked from one event.
  auto& spy = rig.animator->object().add_component<EventSpy>();
  headless::step(2);
  tap();
  tap();
  // Six frames are 0.1 s, short of the event at 0.3 s. The second release restarts the clip from 0
  // before the first throw gets there, so two attacks lead to a single launch.
  headless::step(6);  // a state's first events fire in the frame after it is entered
  EXPECT_EQ(spy.attacks, 2);
  EXPECT_EQ(spy.throws, 0);
  EXPECT_FALSE(rig.weapon->move);
  ASSERT_GT(step_until([&] { return spy.throws > 0; }, 60), 0);
  EXPECT_EQ(spy.throws, 1);
  EXPECT_TRUE(rig.weapon->move);
  // A throw event while the weapon is out launches again from where it is: the goal is renewed.
  rig.aimtarget->set_local_position({0, 0, 4});
  rig.weapon->InitiateMovement();
  EXPECT_EQ(rig.weapon->tar, rig.aimtarget->position());
}

TEST_F(WeaponTest, AnOpponentStyleHitKeepsTimeScaleAndPhysicsStep) {
  WeaponRig rig(9);
  headless::step(2);
  rig.weapon->InitiateMovement();
  headless::step(30);
  // What an opponent hit does to time: the hook is called, the weapon turns back.
  ASSERT_TRUE(invoke(*TimeManager::Instance(), "SLowDown", 0));
  TimeManager::Instance()->SLowDown(0.25f);
  rig.weapon->SetPullBack();
  rig.weapon->SetPullBack();  // a second contact flips the spin again
  // Three flips in all would leave it negative; the two contacts here flip it to negative and back
  // to positive.
  EXPECT_GT(rig.weapon->weaponRotationSpeed, 0);
  headless::step(5);
  EXPECT_FLOAT_EQ(time::scale(), 1.0f);
  EXPECT_FLOAT_EQ(time::fixed_step(), 0.02f);
  EXPECT_GT(step_until([&] { return !rig.weapon->move; }), 0);
  // slow() is there but unreached by play; it slows both clocks together.
  TimeManager::Instance()->slow();
  EXPECT_FLOAT_EQ(time::scale(), 0.05f);
  // 0.02 × 0.05 = 0.001: the physics step shrinks by the same factor as the time scale.
  EXPECT_FLOAT_EQ(time::fixed_step(), 0.001f);
}

TEST_F(WeaponTest, OnTheAimPointTheAimKeepsItsLastDirection) {
  WeaponRig rig(5);
  headless::step(2);
  const Vec3 before = rig.weapon->aimDirection;
  // Both directions must have length 1 for their dot product below to be the cosine of the angle
  // between them.
  ASSERT_NEAR(math::magnitude(before), 1.0f, 1e-4f);
  rig.weapon->InitiateMovement();
  ASSERT_GT(step_until([&] { return rig.weapon->pullBack; }), 0);
  // The weapon sits exactly on the aim target this frame.
  ASSERT_LT(math::distance(rig.weapon_pos(), rig.aimtarget->position()), 1e-3f);
  const Vec3 d = rig.weapon->aimDirection;
  // Normalizing the zero vector from weapon to target would divide by zero, and the result would
  // not be finite.
  EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z));
  EXPECT_NEAR(math::magnitude(d), 1.0f, 1e-4f);
  // A cosine above 0.99 allows a turn of about 8 degrees at most.
  EXPECT_GT(glm::dot(d, before), 0.99f);
}

TEST_F(WeaponTest, ClearedGroupReleasesThePlayerAfterTheCatch) {
  WeaponRig rig(6);
  headless::step(2);
  rig.weapon->InitiateMovement();
  // Both flags are set while the weapon is out, as when its hit clears a group. The catch uses up
  // continueMovement but does not start the walk at once.
  rig.weapon->continueMovement = true;
  rig.weapon->groupKilled = true;
  ASSERT_GT(step_until([&] { return !rig.weapon->move; }), 0);
  EXPECT_TRUE(rig.weapon->movementLocked);
  EXPECT_FALSE(rig.weapon->continueMovement);
  EXPECT_FALSE(rig.walker->move);
  headless::step_seconds(1.2f);
  EXPECT_FALSE(rig.walker->move);
  EXPECT_TRUE(rig.weapon->movementLocked) << "a cleared group keeps throwing locked";
  // The player still stands at 1.2 s and walks by 1.4 s, so the delay after the catch lies between
  // the two.
  headless::step_seconds(0.2f);
  EXPECT_TRUE(rig.walker->move);
  EXPECT_FALSE(rig.aim->enabled());
  rig.weapon->StopMovement();
  EXPECT_FALSE(rig.walker->move);
}

TEST_F(WeaponTest, OnlyTheFirstThrowAfterALoadChangesSize) {
  WeaponRig rig(9);
  headless::step(2);
  rig.weapon->InitiateMovement();
  ASSERT_GT(step_until([&] { return rig.weapon->pullBack; }), 0);
  EXPECT_NEAR(rig.weapon->transform().local_scale().x, 1.6f, 0.02f);  // 120 frames of 0.005
  ASSERT_GT(step_until([&] { return !rig.weapon->move; }), 0);
  // Twenty frames outlast the settling of about 12, so the second throw starts from a seated
  // weapon.
  headless::step(20);
  rig.weapon->InitiateMovement();
  ASSERT_GT(step_until([&] { return rig.weapon->pullBack; }), 0);
  EXPECT_FLOAT_EQ(rig.weapon->transform().local_scale().x, 1.0f);
}

}  // namespace

namespace {

TEST_F(WeaponTest, AimRayMeetsOnlyTheMaskedLayersWithinFiftyUnits) {
  struct Case {
    float z;
    int layer;
    bool met;
  };
  // The second wall is near enough but on a layer outside the mask. The third is on a masked
  // layer, but its near face is at 54.5, beyond the ray's reach.
  const Case cases[] = {{20, 0, true}, {20, 14, false}, {55, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    engine().reset();
    WeaponRig rig(9);
    SceneObject& wall = engine().scene()->create_object("Wall");
    wall.set_layer(c.layer);
    wall.transform().set_position({0, 2, c.z});
    wall.add_component<BoxCollider>().size = {10, 10, 1};
    headless::step(2);
    EXPECT_EQ(rig.weapon->hit.collider != nullptr, c.met);
  }
}

}  // namespace

namespace {

TEST(WeaponContent, PlayerAndHammerControllersParseWithTheThrowEventsInOrder) {
  const std::string dir = std::string(TB_FIXTURES_DIR) + "/../../content/animators/";
  std::string error;
  ASSERT_TRUE(AnimatorController::load_file(dir + "hammer.json", error)) << error;
  auto player = AnimatorController::load_file(dir + "player.json", error);
  ASSERT_TRUE(player) << error;
  // The index is used unchecked, so the clip must keep the name "player_throw".
  const AnimClip& clip = player->clips[std::size_t(player->find_clip("player_throw"))];
  ASSERT_EQ(clip.events.size(), 3u);
  // The order matters: the path follower has to be paused before the weapon leaves the hand.
  EXPECT_EQ(clip.events[0].method, "PauseMovementOfFPS");
  EXPECT_EQ(clip.events[1].method, "ThrowWeapon");
  EXPECT_LT(clip.events[1].time, clip.length);
}

}  // namespace
