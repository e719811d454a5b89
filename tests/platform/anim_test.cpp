#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/anim/anim.h"
#include "platform/headless/driver.h"
#include "platform/render/render.h"
#include "platform/scene/asset_registry.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_builder.h"

using namespace tb;
using nlohmann::json;

namespace {

// A test that steps several times clears this between steps, so each comparison sees only the
// calls of its own stretch of clip time.
std::vector<std::string> g_calls;  // "Receiver:Hit:3" in call order

struct Receiver : Component {
  void Hit(int n) { g_calls.push_back("Receiver:Hit:" + std::to_string(n)); }
  void Done() { g_calls.push_back("Receiver:Done"); }
};
struct OtherReceiver : Component {
  void Hit(int n) { g_calls.push_back("Other:Hit:" + std::to_string(n)); }
};
// Has neither Hit nor Done, so it shows that an event passes over a component without the method
// instead of failing.
struct Bystander : Component {};

// Sets a trigger in update and reads the state in after-update: animation runs in between.
struct FrameProbe : Component {
  // Not owned. on_late_update reads through it every frame, so it must be set before the first
  // step, not just before fire is.
  Animator* animator = nullptr;
  bool fire = false;
  std::string seen_in_late;
  void on_update() override {
    if (fire) animator->set_trigger("hit");
    fire = false;
  }
  void on_late_update() override { seen_in_late = animator->current_state_name(); }
};

}  // namespace

// Clip events name their method by string, so the names given here must match the "method" values
// in the JSON below.
TB_COMPONENT(Receiver) {
  t.method("Hit", &Receiver::Hit);
  t.method("Done", &Receiver::Done);
}
TB_COMPONENT(OtherReceiver) { t.method("Hit", &OtherReceiver::Hit); }

namespace {

// At speed 1, five frames cover the 0.5 s Hit clip and ten cover one lap of a 1 s clip. The step
// counts in the tests rest on this.
constexpr float kFrame = 0.1f;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed parse is
// therefore recorded and a null controller still comes back.
std::shared_ptr<AnimatorController> parse(const json& doc) {
  std::string error;
  auto c = AnimatorController::parse(doc, error);
  EXPECT_TRUE(c) << error;
  return c;
}

// Idle loops; "hit" from any state plays Hit (0.5 s), which returns to Idle at its end; "walk"
// moves Idle to Walk. Arm x position tells the clips apart: Idle 0, Hit 1, Walk 2.
json basic_controller() {
  // "attack" leads to the same state as "hit" but only from Idle, which lets a test leave a
  // trigger waiting. Walk has no way back to Idle: only "hit" leaves it. Its second track turns
  // Body once per lap while Arm moves from 2 to 4.
  return json::parse(R"({
    "parameters": [{"name": "walk", "type": "bool"}, {"name": "hit", "type": "trigger"},
                   {"name": "attack", "type": "trigger"}],
    "clips": {
      "idle": {"length": 1, "tracks": [{"joint": "Body/Arm", "position": [[0, 0, 0, 0]]}]},
      "hit":  {"length": 0.5, "tracks": [{"joint": "Body/Arm", "position": [[0, 1, 0, 0]]}]},
      "walk": {"length": 1, "tracks": [{"joint": "Body/Arm", "position": [[0, 2, 0, 0], [1, 4, 0, 0]]},
                                        {"joint": "Body", "rotation": [[0, 0, 0, 0], [1, 0, 360, 0]]}]}
    },
    "layers": [{"name": "Base", "default": "Idle",
      "states": [{"name": "Idle", "clip": "idle", "loop": true}, {"name": "Hit", "clip": "hit"},
                 {"name": "Walk", "clip": "walk", "loop": true}],
      "transitions": [
        {"from": "any", "to": "Hit", "when": [{"param": "hit"}]},
        {"from": "Idle", "to": "Walk", "when": [{"param": "walk"}]},
        {"from": "Idle", "to": "Hit", "when": [{"param": "attack"}]},
        {"from": "Hit", "to": "Idle", "exit_time": 1}
      ]}]
  })");
}

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    g_calls.clear();
    Scene& scene = engine().open_empty_scene();
    // The names and nesting matter: joint paths start below the animator's own object, so Arm is
    // "Body/Arm", without "Figure".
    figure = &scene.create_object("Figure");
    body = &scene.create_object("Body", figure);
    arm = &scene.create_object("Arm", body);
  }
  void TearDown() override { engine().reset(); }

  // Call it before the first step, so that this step is the one that enters the default state.
  Animator& animate(const json& doc) {
    Animator& a = figure->add_component<Animator>();
    a.controller = parse(doc);
    return a;
  }
  // Reads the local position, so moving the whole figure, as the out-of-view test does, leaves the
  // number unchanged.
  float arm_x() const { return arm->transform().local_position().x; }

  // The scene owns these three objects; the pointers are good only until the engine is reset.
  SceneObject* figure = nullptr;
  SceneObject* body = nullptr;
  SceneObject* arm = nullptr;
};

TEST_F(AnimTest, ExampleControllerLoadsThroughItsAssetKind) {
  const AssetKind* kind = assets::find_kind("animator");
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->folder, "animators");
  EXPECT_EQ(kind->extension, ".json");
  std::string error;
  auto c = AnimatorController::load_file(std::string(TB_SOURCE_DIR) + "/content/animators/example.json", error);
  ASSERT_TRUE(c) << error;
  EXPECT_GE(c->find_clip("dance"), 0);  // read from clips/ beside the file
  // The asset kind takes text and returns a general asset, so the document is dumped first and the
  // result is cast back to check its real type.
  auto asset = kind->parse(json(basic_controller()).dump(), "Figures/Basic", error);
  ASSERT_TRUE(asset) << error;
  EXPECT_EQ(asset->resource_path, "Figures/Basic");
  EXPECT_TRUE(std::dynamic_pointer_cast<AnimatorController>(asset));
}

// Follows triggers through three fates: used at once, left waiting while no transition can take
// them, and withdrawn before use.
TEST_F(AnimTest, TriggerFiresItsTransitionOnceAndStaysSetUntilConsumed) {
  Animator& a = animate(basic_controller());
  headless::step(1, kFrame);
  EXPECT_EQ(a.current_state_name(), "Idle");

  a.set_trigger("hit");
  headless::step(1, kFrame);
  EXPECT_EQ(a.current_state_name(), "Hit");
  // The step that takes the transition already shows the new state's pose at time 0, so x is Hit's
  // 1 and not Idle's 0.
  EXPECT_FLOAT_EQ(arm_x(), 1);
  EXPECT_FALSE(a.get_bool("hit"));  // consumed

  headless::step(5, kFrame);        // Hit ends after 0.5 s and does not restart
  EXPECT_EQ(a.current_state_name(), "Idle");
  headless::step(5, kFrame);
  EXPECT_EQ(a.current_state_name(), "Idle");

  // "attack" leads only from Idle: set during Hit, it waits, then fires once Idle is back.
  a.set_trigger("hit");
  // Enters Hit at time 0. Two more frames bring it to 0.2 s and three more to 0.5 s, where its
  // exit leads to Idle. That frame takes no second transition, so "attack" is still set until the
  // next one.
  headless::step(1, kFrame);
  a.set_trigger("attack");
  headless::step(2, kFrame);
  EXPECT_EQ(a.current_state_name(), "Hit");
  EXPECT_TRUE(a.get_bool("attack"));
  headless::step(3, kFrame);        // back to Idle at the end of Hit
  EXPECT_EQ(a.current_state_name(), "Idle");
  EXPECT_TRUE(a.get_bool("attack"));
  headless::step(1, kFrame);        // Idle takes the waiting trigger
  EXPECT_EQ(a.current_state_name(), "Hit");
  EXPECT_FALSE(a.get_bool("attack"));

  // Hit has just been entered, so five of the eight frames finish it and three are spent in Idle.
  // An "attack" that survived its reset would start Hit again on the first of those three.
  a.reset_trigger("hit");
  a.set_trigger("attack");
  a.reset_trigger("attack");
  headless::step(8, kFrame);
  EXPECT_EQ(a.current_state_name(), "Idle");
}

TEST_F(AnimTest, AnimationRunsAfterUpdateAndBeforeAfterUpdate) {
  Animator& a = animate(basic_controller());
  FrameProbe& probe = figure->add_component<FrameProbe>();
  probe.animator = &a;
  headless::step(1, kFrame);
  // The trigger is raised inside the second step. Were the animator to run before update or after
  // late update, the probe would still read "Idle" in that frame.
  probe.fire = true;
  headless::step(1, kFrame);
  EXPECT_EQ(probe.seen_in_late, "Hit");
}

TEST_F(AnimTest, ClipEventsCallTheMethodOnEveryComponentThatHasIt) {
  figure->add_component<Receiver>();
  figure->add_component<Bystander>();
  OtherReceiver& other = figure->add_component<OtherReceiver>();
  other.set_enabled(false);  // disabled components receive events too
  body->add_component<Receiver>();  // not on the animator's object: not called
  // The events are listed out of time order on purpose: 0.25, 0, 0.2. The calls must come by time,
  // and for one event in the order the components were added.
  Animator& a = animate(json::parse(R"({
    "clips": {"loop": {"length": 1, "events": [
      {"time": 0.25, "method": "Done"}, {"time": 0, "method": "Hit", "arg": 0}, {"time": 0.2, "method": "Hit", "arg": 2}]}},
    "layers": [{"name": "Base", "states": [{"name": "Loop", "clip": "loop", "loop": true}]}]
  })"));
  (void)a;
  engine().clock().max_catch_up = 1;  // let one frame cover 0.2 s
  headless::step(1, kFrame);  // 0..0.1: the event at the very start fires on entry
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Receiver:Hit:0", "Other:Hit:0"}));
  g_calls.clear();
  headless::step(1, 0.2f);    // 0.1..0.3: both later events, in time order
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Receiver:Hit:2", "Other:Hit:2", "Receiver:Done"}));
  g_calls.clear();
  headless::step(1, kFrame);  // 0.3..0.4: nothing
  EXPECT_TRUE(g_calls.empty());
  // Nine frames carry the clip from 0.4 to 1.3 s, across the loop point, so the event at time 0
  // fires again with the new lap.
  headless::step(9, kFrame);  // next lap: 1.0 (start), 1.2, 1.25
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Receiver:Hit:0", "Other:Hit:0", "Receiver:Hit:2",
                                               "Other:Hit:2", "Receiver:Done"}));
}

TEST_F(AnimTest, RebindReturnsToTheDefaultStateAndResetsParameters) {
  Animator& a = animate(basic_controller());
  headless::step(1, kFrame);
  a.set_bool("walk", true);
  headless::step(3, kFrame);
  ASSERT_EQ(a.current_state_name(), "Walk");
  // Walk has no transition on "attack", so the trigger is still pending when rebind runs and its
  // clearing can be seen.
  a.set_trigger("attack");
  a.set_layer_weight(0, 0.5f);

  // Takes effect at once: the state and parameters are read back without a step in between.
  a.rebind();
  EXPECT_EQ(a.current_state_name(), "Idle");
  EXPECT_FALSE(a.get_bool("walk"));
  EXPECT_FALSE(a.get_bool("attack"));
  EXPECT_FLOAT_EQ(a.layer_weight(0), 0.5f);  // weights are not parameters
  headless::step(3, kFrame);
  EXPECT_EQ(a.current_state_name(), "Idle");  // the cleared "walk" and "attack" lead nowhere
}

TEST_F(AnimTest, LayerWeightByNameBlendsOverTheLayersBelow) {
  Animator& a = animate(json::parse(R"({
    "clips": {"base": {"tracks": [{"joint": "Body/Arm", "position": [[0, 0, 0, 0]]}]},
              "legs": {"tracks": [{"joint": "Body/Arm", "position": [[0, 2, 0, 0]]}]}},
    "layers": [{"name": "Base", "states": [{"name": "A", "clip": "base", "loop": true}]},
               {"name": "Legs", "weight": 1, "states": [{"name": "B", "clip": "legs", "loop": true}]}]
  })"));
  const int legs = a.get_layer_index("Legs");
  EXPECT_EQ(legs, 1);
  EXPECT_EQ(a.get_layer_index("Arms"), -1);
  // The result is base + weight * (legs - base), with base at 0 and legs at 2: weight 0.5 gives 1.
  // Weight 3 gives 2, not 6, because weights above 1 count as 1. The step to weight 0 also shows
  // that nothing of the earlier blend remains.
  const struct { float weight, arm_x; } cases[] = {{1, 2}, {0.5f, 1}, {0, 0}, {3, 2}};
  for (const auto& c : cases) {
    a.set_layer_weight(legs, c.weight);
    headless::step(1, kFrame);
    EXPECT_FLOAT_EQ(arm_x(), c.arm_x) << "weight " << c.weight;
  }
  a.set_layer_weight(7, 1);  // out of range: ignored
}

TEST_F(AnimTest, ExitTimeWaitsForTheSourceState) {
  // A 1 s loop leaves for End once "go" holds, but only as it passes 0.8 of a lap.
  Animator& a = animate(json::parse(R"({
    "parameters": [{"name": "go", "type": "bool"}],
    "clips": {"loop": {"length": 1}, "once": {"length": 0.5}},
    "layers": [{"name": "Base", "states": [{"name": "Loop", "clip": "loop", "loop": true},
                                          {"name": "Once", "clip": "once"}, {"name": "End"}],
      "transitions": [{"from": "Loop", "to": "Once", "when": [{"param": "go"}], "exit_time": 0.8},
                      {"from": "Once", "to": "End", "exit_time": 1}]}]
  })"));
  // "go" is set only after 0.3 s, so the condition holds well before the exit time and the wait is
  // due to the exit time alone.
  headless::step(3, kFrame);  // t = 0.3
  a.set_bool("go", true);
  headless::step(4, kFrame);  // 0.7
  EXPECT_EQ(a.current_state_name(), "Loop");
  headless::step(1, kFrame);  // 0.8
  EXPECT_EQ(a.current_state_name(), "Once");
  // Once starts at time 0 in the frame that leaves Loop, so four frames reach 0.4 s and the fifth
  // reaches its end at 0.5 s.
  headless::step(4, kFrame);  // 0.4 into a 0.5 s clip
  EXPECT_EQ(a.current_state_name(), "Once");
  headless::step(1, kFrame);
  EXPECT_EQ(a.current_state_name(), "End");
}

TEST_F(AnimTest, KeysInterpolateLinearlyAndSpeedScalesTime) {
  Animator& a = animate(basic_controller());
  a.set_bool("walk", true);
  headless::step(1, kFrame);        // enters Walk at time 0
  ASSERT_EQ(a.current_state_name(), "Walk");
  EXPECT_FLOAT_EQ(arm_x(), 2);
  a.speed = 2;
  // Two frames at speed 2 give 2 * 0.1 * 2 = 0.4 s. Arm goes from 2 to 4 over 1 s, so x is 2 + 2 *
  // 0.4 = 2.8.
  headless::step(2, kFrame);        // 0.4 s into Walk
  EXPECT_NEAR(arm_x(), 2.8f, 1e-4f);
  headless::step(1, kFrame);        // 0.6: Euler keys spin through 180 (yaw 0 -> 360 over 1 s)
  // Yaw at 0.6 s is 360 * 0.6 = 216. A blend of the two end orientations, which are the same,
  // would not turn at all.
  EXPECT_NEAR(body->transform().local_euler_angles().y, 216, 1e-2f);

  // A disabled animator holds its pose.
  a.set_enabled(false);
  headless::step(2, kFrame);
  EXPECT_NEAR(arm_x(), 3.2f, 1e-4f);
  // Time stood still while disabled: the next frame goes from 0.6 to 0.8 s and gives 2 + 2 * 0.8 =
  // 3.6. Had the clock run on, the clip would have looped.
  a.set_enabled(true);
  headless::step(1, kFrame);
  EXPECT_NEAR(arm_x(), 3.6f, 1e-4f);
}

TEST_F(AnimTest, CrossFadeBlendsFromTheOldStateToTheNew) {
  Animator& a = animate(json::parse(R"({
    "parameters": [{"name": "go", "type": "bool"}],
    "clips": {"a": {"tracks": [{"joint": "Body/Arm", "position": [[0, 0, 0, 0]]}]},
              "b": {"tracks": [{"joint": "Body/Arm", "position": [[0, 2, 0, 0]]}]}},
    "layers": [{"name": "Base", "states": [{"name": "A", "clip": "a", "loop": true}, {"name": "B", "clip": "b", "loop": true}],
      "transitions": [{"from": "A", "to": "B", "when": [{"param": "go"}], "duration": 0.4}]}]
  })"));
  a.set_bool("go", true);
  // Taken in the first frame, then a quarter of the way per 0.1 s frame.
  const struct { float x; bool fading; } frames[] = {{0, true}, {0.5f, true}, {1, true}, {1.5f, true}, {2, false}, {2, false}};
  // Each frame adds 0.1 / 0.4 = 0.25 to the fade, and x is 2 times that share: 0, 0.5, 1, 1.5, 2.
  // The fade counts as over in the very frame that reaches the full share.
  for (const auto& f : frames) {
    headless::step(1, kFrame);
    EXPECT_NEAR(arm_x(), f.x, 1e-4f);
    EXPECT_EQ(a.is_in_transition(), f.fading) << f.x;
  }
  EXPECT_EQ(a.current_state_name(), "B");
}

TEST_F(AnimTest, RotationKeysFollowTheWorldEulerConvention) {
  Animator& a = animate(json::parse(R"({
    "clips": {"pose": {"tracks": [{"joint": "Body/Arm", "rotation": [[0, 30, 50, 70], [1, 390, 50, 70]]}]}},
    "layers": [{"name": "Base", "states": [{"name": "Pose", "clip": "pose"}]}]
  })"));
  (void)a;
  for (int frame = 1; frame <= 7; frame += 3) {  // pitch 66, 174, 282: past 180 on the way to 390
    // One step and then three at a time keep the animator on the frame number, so the clip time is
    // 0.1, 0.4 and 0.7 s.
    headless::step(frame == 1 ? 1 : 3, kFrame);
    const float pitch = 30 + 360 * kFrame * float(frame);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1 instead of the components with each other.
    EXPECT_NEAR(std::abs(glm::dot(arm->transform().local_rotation(), math::euler({pitch, 50, 70}))), 1, 1e-5f)
        << pitch;
  }
}

// Keys are converted once and reused where a sample is a key's value to the bit: before the
// first, on a flat stretch, after the last. The pose must be the one converted between keys
// too, for a track that is not the clip's first.
TEST_F(AnimTest, HeldAndFlatRotationKeysPoseLikeAnyOther) {
  animate(json::parse(R"({
    "clips": {"pose": {"length": 4, "tracks": [
      {"joint": "Body", "position": [[0, 1, 0, 0], [4, 2, 0, 0]]},
      {"joint": "Body/Arm", "rotation": [[0.5, 10, 20, 0], [1.5, 10, 20, 0], [2.5, 50, 20, -40]]}]}},
    "layers": [{"name": "Base", "states": [{"name": "Pose", "clip": "pose"}]}]
  })"));
  const struct {
    int frames;  // from the start
    Vec3 euler;
  } cases[] = {{3, {10, 20, 0}}, {10, {10, 20, 0}}, {20, {30, 20, -20}}, {30, {50, 20, -40}}};
  int done = 0;
  for (const auto& c : cases) {
    headless::step(c.frames - done, kFrame);
    done = c.frames;
    EXPECT_NEAR(std::abs(glm::dot(arm->transform().local_rotation(), math::euler(c.euler))), 1, 1e-5f)
        << c.frames;
  }
}

// Any-state transitions are tried before the state's own, each group in file order, and only the
// current state's own count.
TEST_F(AnimTest, TransitionsFromAnyStateComeFirstThenTheStatesOwnInFileOrder) {
  Animator& a = animate(json::parse(R"({
    "parameters": [{"name": "go", "type": "bool"}, {"name": "jump", "type": "trigger"}],
    "layers": [{"name": "Base", "default": "Idle",
      "states": [{"name": "Idle"}, {"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}],
      "transitions": [
        {"from": "B", "to": "D", "when": [{"param": "go"}]},
        {"from": "Idle", "to": "A", "when": [{"param": "go"}]},
        {"from": "Idle", "to": "C", "when": [{"param": "go"}]},
        {"from": "any", "to": "B", "when": [{"param": "jump"}]},
        {"from": "A", "to": "C", "when": [{"param": "go"}]}
      ]}]
  })"));
  a.set_bool("go", true);
  a.set_trigger("jump");
  headless::step(1, kFrame);
  EXPECT_EQ(a.current_state_name(), "B");  // the any-state one, though listed after Idle's own
  headless::step(1, kFrame);
  EXPECT_EQ(a.current_state_name(), "D");  // B's own; A's and Idle's do not apply
  a.rebind();
  a.set_bool("go", true);
  headless::step(1, kFrame);
  EXPECT_EQ(a.current_state_name(), "A");  // Idle's first in file order
}

TEST_F(AnimTest, SwappingTheControllerStartsItsDefaultState) {
  Animator& a = animate(basic_controller());
  a.set_bool("walk", true);
  headless::step(2, kFrame);
  // "Pose" is listed second, so starting in it shows that "default" is obeyed and not just the
  // first state taken.
  auto next = parse(json::parse(R"({
    "clips": {"pose": {"tracks": [{"joint": "Body/Arm", "position": [[0, 9, 0, 0]]}]}},
    "layers": [{"name": "Base", "default": "Pose", "states": [{"name": "Other"}, {"name": "Pose", "clip": "pose"}]}]
  })"));
  a.set_controller(next);
  // The new default state is reported at once, but its pose reaches the joints only with the next
  // step.
  EXPECT_EQ(a.current_state_name(), "Pose");
  headless::step(1, kFrame);
  EXPECT_FLOAT_EQ(arm_x(), 9);
  EXPECT_FALSE(a.get_bool("walk"));  // not a parameter of the new one
}

// Near on the main camera's screen a figure is posed every frame; far along the view, or off the
// screen by less than a figure's reach, every fourth frame; further off (behind the eye, beside
// or above the screen) not at all, until it comes into view, when it is posed at once. Posed, it
// stands at the time it has reached; its clock and events run every frame all the same.
TEST_F(AnimTest, FiguresArePosedAsOftenAsTheyCanBeSeen) {
  SceneObject& eye = engine().scene()->create_object("Eye");
  eye.set_tag("MainCamera");
  eye.add_component<Camera>();  // at the origin, looking along +z
  figure->add_component<Receiver>();
  Animator& a = animate(json::parse(R"({
    "clips": {"walk": {"length": 10, "tracks": [{"joint": "Body/Arm", "position": [[0, 0, 0, 0], [10, 10, 0, 0]]}],
                       "events": [{"time": 0.45, "method": "Done"}]}},
    "layers": [{"name": "Base", "states": [{"name": "Walk", "clip": "walk"}]}]
  })"));
  struct Case {
    const char* where;
    Vec3 at;
    int posed;  // of 8 frames
  };
  const Case cases[] = {
      {"in view", {0, 0, 10}, 8},
      {"above the screen, within reach of it", {0, 6, 5}, 2},  // the margin's edge is at 4.3
      {"far along the view", {0, 0, 60}, 2},
      {"behind the eye", {0, 0, -10}, 0},
      {"beside the screen", {30, 0, 5}, 0},
      {"above the screen", {0, 10, 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    figure->transform().set_position(c.at);
    a.rebind();  // back to time 0
    arm->transform().set_local_position({-1, 0, 0});  // where no pose puts it
    g_calls.clear();
    int posed = 0;
    float last = arm_x();
    for (int f = 1; f <= 8; ++f) {
      headless::step(1, kFrame);
      if (arm_x() == last) continue;
      ++posed;
      last = arm_x();
      EXPECT_NEAR(arm_x(), f * kFrame, 1e-4f) << "frame " << f;
    }
    EXPECT_EQ(posed, c.posed);
    EXPECT_EQ(g_calls, std::vector<std::string>{"Receiver:Done"}) << "at 0.45 s, posed or not";
    figure->transform().set_position({0, 0, 10});
    headless::step(1, kFrame);
    EXPECT_NEAR(arm_x(), 9 * kFrame, 1e-4f) << "the frame it comes into view";
  }
}

// Figures playing the same clip at the same time in a frame share its samples; one started
// later, or playing another clip at that time, must still get its own.
TEST_F(AnimTest, FiguresInStepShareSamplesOthersGetTheirOwn) {
  const json ramp = json::parse(R"({
    "clips": {"ramp": {"length": 10, "tracks": [{"joint": "Body/Arm", "position": [[0, 0, 0, 0], [10, 10, 0, 0]]},
                                                 {"joint": "Body", "rotation": [[0, 0, 0, 0], [10, 0, 100, 0]]}]}},
    "layers": [{"name": "Base", "states": [{"name": "Ramp", "clip": "ramp"}]}]
  })");
  json steep = ramp;
  steep["clips"]["ramp"]["tracks"][0]["position"][1][1] = 20;
  const auto shared = parse(ramp);
  struct Figure {
    const char* name;
    std::shared_ptr<AnimatorController> controller;
    int starts;   // frames played before it starts
    float slope;  // arm x per second
    Animator* animator = nullptr;
    SceneObject* body = nullptr;
    SceneObject* arm = nullptr;
  };
  Figure figures[] = {{"first", shared, 0, 1}, {"in step", shared, 0, 1}, {"later", shared, 3, 1},
                      {"other clip", parse(steep), 0, 2}};
  Scene& scene = *engine().scene();
  for (Figure& f : figures) {
    SceneObject& root = scene.create_object(f.name);
    f.body = &scene.create_object("Body", &root);
    f.arm = &scene.create_object("Arm", f.body);
    f.animator = &root.add_component<Animator>();
    f.animator->controller = f.controller;
    f.animator->set_enabled(f.starts == 0);
  }
  for (int frame = 1; frame <= 6; ++frame) {
    for (Figure& f : figures)
      if (f.starts == frame - 1) f.animator->set_enabled(true);
    headless::step(1, kFrame);
    for (const Figure& f : figures) {
      if (frame <= f.starts) continue;
      const float t = float(frame - f.starts) * kFrame;
      EXPECT_NEAR(f.arm->transform().local_position().x, f.slope * t, 1e-5f) << f.name << " frame " << frame;
      EXPECT_NEAR(std::abs(glm::dot(f.body->transform().local_rotation(), math::euler({0, 10 * t, 0}))), 1, 1e-6f)
          << f.name << " frame " << frame;
    }
  }
}

// Each document has a fault at one place, such as a transition with neither condition nor exit
// time, or a second key earlier than the first. The error must begin with the JSON path of that
// place.
TEST(AnimControllerParse, RefusesBadControllersWithThePlace) {
  const struct { const char* doc; const char* where; } cases[] = {
      {R"({"layers": []})", "/layers"},
      {R"({"layers": [{"name": "B", "states": [{"name": "A", "clip": "nowhere"}]}]})", "/layers/0/states/0/clip"},
      {R"({"layers": [{"name": "B", "default": "X", "states": [{"name": "A"}]}]})", "/layers/0/default"},
      {R"({"layers": [{"name": "B", "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
       "/layers/0/transitions/0"},
      {R"({"layers": [{"name": "B", "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "when": [{"param": "p"}]}]}]})",
       "/layers/0/transitions/0/when/0/param"},
      {R"({"clips": {"c": {"tracks": [{"joint": "J", "position": [[0.5, 0, 0, 0], [0.2, 1, 1, 1]]}]}},
           "layers": [{"name": "B", "states": [{"name": "A", "clip": "c"}]}]})",
       "/clips/c/tracks/0/position/1"},
      {R"({"clips": {"c": {"length": 1, "events": [{"time": 2, "method": "M"}]}},
           "layers": [{"name": "B", "states": [{"name": "A", "clip": "c"}]}]})",
       "/clips/c/events/0/time"},
      {R"({"parameters": [{"name": "p", "type": "float"}], "layers": [{"name": "B", "states": [{"name": "A"}]}]})",
       "/parameters/0/type"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(AnimatorController::parse(json::parse(c.doc), error), nullptr) << c.doc;
    // rfind with start 0 can match only at the beginning, so this tests the prefix and leaves the
    // wording after the path free.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
  }
}

}  // namespace
