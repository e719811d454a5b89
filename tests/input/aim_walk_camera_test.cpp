/*
 * Steps a headless engine frame by frame and checks how a weapon rig's aim, walker, follower and
 * camera sway respond, then that recorded touches replay to the same result and damaged recordings
 * are refused. The rig tests build a WeaponRig, step once before checking behaviour, change a
 * value or script a touch, step again and compare transforms. Engine, input script and recorder
 * are reached through global functions, so state could leak between runs: the fixture resets the
 * engine around each test, and code that builds several rigs in one test resets it before each.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/input/recording.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "../helpers/weapon_fixture.h"
#include "state_out.h"

using namespace tb;
using tb::testing::step_until;
using tb::testing::WeaponRig;

namespace {

class AimWalkCameraTest : public ::testing::Test {
 protected:
  void SetUp() override { engine().reset(); }
  void TearDown() override { engine().reset(); }
  // As a member it is built before SetUp and destroyed after TearDown, so both engine resets run
  // while the sandbox exists. Tests also use its directory for files and its captured log lines.
  tb::testing::PrefsSandbox prefs;
};

// Brings an Euler reading into -180 to 180 before it is compared: a small upward pitch may read as
// 350, which becomes -10.
float signed_angle(float degrees) { return TouchCtrl::Wrap(degrees); }

TEST_F(AimWalkCameraTest, AimTakesStoredSensitivityScalesWithItAndClampsAtTheLimits) {
  struct Case {
    float sensitivity;
    float dx, dy;  // pixels per frame, 10 frames
    float yaw, pitch;
  };
  // axis = px * scale; degrees per frame = axis * sensitivity / 60.
  constexpr float axis = 10 * input::kDefaultAxisScale;  // 10 px per frame
  const Case cases[] = {
      {50, 10, 0, 10 * axis * 50 / 60, 0},
      {100, 10, 0, 10 * axis * 100 / 60, 0},
      {100, 0, 10, 0, -10 * axis * 100 / 60},   // dragging up tilts the aim up
      {200, 40, 0, 30, 0},                      // clamped at maxY
      {200, -40, -40, -30, 30},                 // clamped at minY and maxX
  };
  // A new engine and rig for each case keep one case's turn from adding to the next, which matters
  // because the aim accumulates over frames.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensitivity);
    engine().reset();
    WeaponRig rig;
    headless::step(1);
    EXPECT_FLOAT_EQ(rig.aim->sensitivity, Preferences::Instance()->Sensitivity());
    // Replaces the stored value after the check above has seen it, so the expected turn depends on
    // the case alone.
    rig.aim->sensitivity = c.sensitivity;
    input::script().press({540, 900}).drag_to({540 + 10 * c.dx, 900 + 10 * c.dy}, 10).hold(3).release();
    // Ten drag frames and three held ones leave three of the sixteen for the press and release.
    headless::step(16);
    const Vec3 e = rig.holder->local_euler_angles();
    EXPECT_NEAR(signed_angle(e.y), c.yaw, 0.05f);
    EXPECT_NEAR(signed_angle(e.x), c.pitch, 0.05f);
    EXPECT_NEAR(signed_angle(e.z), 0, 1e-3f);
  }
}

TEST_F(AimWalkCameraTest, AimIgnoresStillTouchesAndWrapsFromAbove) {
  WeaponRig rig;
  headless::step(1);
  // Clamping the raw 350 against the upper limit of 30 would snap the pitch to 30. The expected
  // -10 needs the angle wrapped before it is clamped.
  rig.holder->set_local_euler_angles({350, 0, 0});  // pitched 10 degrees up
  input::script().press({540, 900}).hold(5);
  headless::step(6);
  EXPECT_NEAR(signed_angle(rig.holder->local_euler_angles().x), -10, 1e-3f);
  // Both ends of the range stay as they are, so 180 and -180 are not folded together. Larger
  // angles lose whole turns: -725 + 720 = -5.
  EXPECT_FLOAT_EQ(TouchCtrl::Wrap(180), 180);
  EXPECT_FLOAT_EQ(TouchCtrl::Wrap(-180), -180);
  EXPECT_FLOAT_EQ(TouchCtrl::Wrap(345), -15);
  EXPECT_FLOAT_EQ(TouchCtrl::Wrap(-725), -5);
}

TEST_F(AimWalkCameraTest, WalkerReachesTheTargetAtItsHeightAndStopsTurningThere) {
  WeaponRig rig;
  SceneObject& goal = engine().scene()->create_object("Goal");
  goal.transform().set_position({0, 0, 4});
  rig.walker->target = &goal.transform();
  headless::step(1);
  rig.walker->move = true;
  const int frames = step_until([&] { return math::distance(rig.walker->transform().position(), {0, 0, 4}) < 1e-4f; });
  EXPECT_NEAR(frames * headless::kFrameTime, 0.4f, 0.02f);
  // At the target with move still set: the rotation holds (no turn towards a zero direction).
  const Quat held = rig.walker->transform().rotation();
  headless::step(30);
  EXPECT_LT(math::angle_between(rig.walker->transform().rotation(), held), 1e-3f);
  // Normalising a zero-length direction would put NaN in the rotation, and it would then spread to
  // later frames.
  EXPECT_FALSE(std::isnan(rig.walker->transform().rotation().w));

  // A target above: the rig keeps its height and pitches up towards it.
  goal.transform().set_position({0, 3, 8});
  headless::step_seconds(0.5f);
  EXPECT_FLOAT_EQ(rig.walker->transform().position().y, 0);
  // Negative pitch is upwards; the bounds demand a tilt towards the target short of straight up.
  EXPECT_GT(signed_angle(rig.walker->transform().euler_angles().x), -90);
  EXPECT_LT(signed_angle(rig.walker->transform().euler_angles().x), 0);
  rig.walker->move = false;
  const Vec3 stopped = rig.walker->transform().position();
  headless::step(5);
  // Exact equality, with no tolerance: once move is cleared, the position must not drift at all.
  EXPECT_EQ(rig.walker->transform().position(), stopped);
}

TEST_F(AimWalkCameraTest, FollowTargetCarriesAndSnapsBackOnlyAfterARealEnable) {
  WeaponRig rig;
  headless::step(1);
  Transform& carry = *rig.weapon->opponentPosition;
  Transform& target = rig.weapon->transform();
  carry.set_position({1, 1, 1});
  // Disabling must not restore a pose that no enable has saved, or the carry would jump away from
  // (1, 1, 1).
  rig.carryFollow->set_enabled(false);  // never enabled: stays put
  EXPECT_EQ(carry.position(), Vec3(1, 1, 1));

  const Quat start_rot = carry.rotation();
  rig.carryFollow->set_enabled(true);
  const Vec3 offset = carry.position() - target.position();
  // The offset must be kept while the target moves: with the carry at (1, 1, 1) when enabled, 3
  // more in z should bring it to (1, 1, 4).
  target.set_position(target.position() + Vec3(0, 0, 3));
  // Turned so that the later disable has a rotation to restore as well as a position.
  carry.set_rotation(math::euler({0, 45, 0}));
  headless::step(1);
  EXPECT_LT(math::distance(carry.position(), target.position() + offset), 1e-5f);
  rig.carryFollow->set_enabled(false);
  EXPECT_LT(math::distance(carry.position(), Vec3(1, 1, 1)), 1e-5f);
  EXPECT_LT(math::angle_between(carry.rotation(), start_rot), 1e-3f);
  // A second disable in a row must leave the restored pose alone.
  rig.carryFollow->set_enabled(false);
  EXPECT_LT(math::distance(carry.position(), Vec3(1, 1, 1)), 1e-5f);
}

TEST_F(AimWalkCameraTest, WobbleSwaysWithDistanceNotTime) {
  WeaponRig rig;
  headless::step(1);
  Transform& cam = rig.wobble->transform();
  // Half a second or so of standing still must add no sway, which a time-driven wobble would fail.
  headless::step(30);
  EXPECT_NEAR(signed_angle(cam.local_euler_angles().x), 0, 1e-4f);
  Transform& fps = rig.walker->transform();
  // A quarter of a sine wave by distance: sin(pi / 2) = 1, so both angles should stand at their 10
  // degree peak.
  fps.set_position(fps.position() + Vec3(0, 0, math::kPi / 2));
  headless::step(1);
  EXPECT_NEAR(signed_angle(cam.local_euler_angles().x), 10, 1e-2f);
  EXPECT_NEAR(signed_angle(cam.local_euler_angles().y), 10, 1e-2f);
  headless::step(20);
  EXPECT_NEAR(signed_angle(cam.local_euler_angles().x), 10, 1e-2f);
}

// A recorded drag-and-release replayed from the file ends in the recorded run's state.
TEST_F(AimWalkCameraTest, ReplayOfARecordedRunEndsInTheSameState) {
  const std::string path = (prefs.dir / "run.jsonl").string();
  auto run = [&](bool record) {
    engine().reset();
    // Both runs need the same seed, or random choices could make them differ even with identical
    // input.
    random::seed(7);
    WeaponRig rig;
    if (record) {
      EXPECT_TRUE(input::start_recording(path));
      input::script().press({400, 700}).drag_to({520, 820}, 12).hold(2).release();
    } else {
      // No touches are scripted here: the file must supply them all.
      EXPECT_TRUE(input::start_replay(path));
    }
    nlohmann::json mid;
    for (int f = 0; f < 150; ++f) {
      // Called ahead of the step in both modes, so that recording and replay handle input at the
      // same point of a frame.
      input::recording_frame();
      headless::step();
      // Sampled after the 91st step, so a difference midway shows even if both runs settle into
      // the same end state.
      if (f == 90) mid = app::weapon_state();
    }
    input::stop_recording();
    const Vec3 e = rig.holder->local_euler_angles();
    return nlohmann::json{{"mid", mid}, {"end", app::weapon_state()}, {"aim", {e.x, e.y, e.z}},
                          {"rot", {rig.weapon->transform().rotation().x, rig.weapon->transform().rotation().w}}};
  };
  const nlohmann::json recorded = run(true);
  const nlohmann::json replayed = run(false);
  // Guards against two idle runs matching: the weapon must be out at the midpoint and the drag
  // must have changed the yaw.
  EXPECT_EQ(recorded["mid"]["state"], "out");
  EXPECT_NE(recorded["aim"][1].get<float>(), 0.0f);
  EXPECT_EQ(recorded.dump(), replayed.dump());
  EXPECT_TRUE(input::replay_finished());
}

TEST_F(AimWalkCameraTest, ReplayRefusesMalformedFiles) {
  const std::string path = (prefs.dir / "bad.jsonl").string();
  // Each a damaged or hostile second line: refused with the file and line, never thrown.
  const char* lines[] = {
      R"({"frame": 1, "events": [{"action": "fly", "x": 1, "y": 2}]})",
      R"({"frame": 1, "events": [{"action": 5, "x": 1, "y": 2}]})",
      R"({"frame": 1, "events": [{"action": "down", "finger": "a", "x": 1, "y": 2}]})",
      R"({"frame": 1, "events": [{"action": "down", "finger": 99, "x": 1, "y": 2}]})",
      R"({"frame": 1, "events": [{"action": "down", "x": "1", "y": 2}]})",
      R"({"frame": 1, "events": {"action": "down"}})",
      R"({"frame": 1, "presses": [7]})",
      R"({"frame": 10000000000})",
      R"({"frame": -1})",
      R"(not json)",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("{\"frame\": 0}\n", f);
    std::fputs(line, f);
    std::fclose(f);
    const std::size_t before = prefs.lines.size();
    EXPECT_FALSE(input::start_replay(path));
    // Stops the test unless this case logged something; otherwise back() could read an earlier
    // case's message, or an empty list.
    ASSERT_GT(prefs.lines.size(), before);
    EXPECT_NE(prefs.lines.back().text.find("bad.jsonl:2:"), std::string::npos) << prefs.lines.back().text;
  }
  EXPECT_FALSE(input::start_replay((prefs.dir / "missing.jsonl").string()));
  // The parent directories do not exist, so opening the file for writing must fail and be reported
  // as false.
  EXPECT_FALSE(input::start_recording((prefs.dir / "no/such/dir.jsonl").string()));
}

}  // namespace
