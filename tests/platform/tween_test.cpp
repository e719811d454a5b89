/*
 * Checks tween timing, callback order and lifetime by running the engine headlessly and comparing
 * scene state after a known number of frames. The fixture opens a scene with one object; a test
 * starts tweens on its transform or on plain values, steps frames, then reads positions, captured
 * variables and tween handles. Tweens advance as frames are stepped, so an expected value follows
 * from the frame count, the step length and the ease. The engine is global, which is why it is
 * reset both before and after a test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/driver.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"

using namespace tb;

namespace {

// Sixteen steps make one second, so a 0.25 s tween takes 4 frames and a 0.5 s tween takes 8; the
// frame counts below rest on this.
constexpr float kStep = 1.0f / 16;  // exact in binary, so leg ends fall on frames

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first so that the new scene starts from a fresh clock; one test expects
    // time::now() to read 0.75 after twelve frames.
    engine().reset();
    // A fixed seed makes the random shakes repeat from run to run, so their amplitude checks do
    // not vary.
    random::seed(7);
    scene_ = &engine().open_empty_scene();
    object_ = &scene_->create_object("Mover");
  }
  void TearDown() override { engine().reset(); }
  Transform& transform() { return object_->transform(); }
  static void frames(int n, float dt = kStep) { headless::step(n, dt); }

  // Both pointers refer to objects the engine owns, so a test that destroys the object must not
  // use object_ or transform() afterwards.
  Scene* scene_ = nullptr;
  SceneObject* object_ = nullptr;
};

// Captures error lines while alive.
struct ErrorLog {
  ErrorLog() {
    // The sink captures this, so the object has to stay at one address while it is registered. A
    // copy would also remove the same sink a second time.
    id = log_add_sink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::error) lines.emplace_back(text);
    });
    log_set_quiet(true);
  }
  ~ErrorLog() {
    // The sink goes before the members it writes to are destroyed. Quiet mode is switched off
    // outright, not restored, so with two of these alive the first to die would end it for both.
    log_remove_sink(id);
    log_set_quiet(false);
  }
  int id;
  std::vector<std::string> lines;
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = Ease(i);
    EXPECT_NEAR(ease(e, 0), 0, 1e-5) << "ease " << i;
    EXPECT_NEAR(ease(e, 1), 1, 1e-5) << "ease " << i;
  }
}

TEST(Ease, InOutAndInOutFitTogether) {
  // Each family listed as in, out, in-out: out mirrors in, in-out is half way at the middle.
  for (int i = int(Ease::in_sine); i < kEaseCount; i += 3) {
    const Ease in = Ease(i), out = Ease(i + 1), in_out = Ease(i + 2);
    // Mirroring means in(t) = 1 - out(1 - t). For a quadratic at 0.2, in gives 0.04 and out at 0.8
    // gives 0.96.
    for (float t : {0.2f, 0.45f, 0.8f}) EXPECT_NEAR(ease(in, t), 1 - ease(out, 1 - t), 1e-4) << i << " at " << t;
    EXPECT_NEAR(ease(in_out, 0.5f), 0.5f, 1e-4) << i;
    EXPECT_LT(ease(in, 0.25f), ease(out, 0.25f)) << i;  // in starts slow, out starts fast
  }
}

TEST_F(TweenTest, MoveLandsExactlyOnItsGoalAtItsDuration) {
  const Vec3 goal{3, -2, 7.3f};
  Tween t = Tween::move(transform(), goal, 1.0f);
  // No step length is passed here, so the default one applies, and 30 + 29 + 1 = 60 of those
  // frames fill the one second.
  headless::step(30);
  // Default ease is out-quadratic: three quarters of the way at half time.
  EXPECT_NEAR(transform().position().x, 3 * 0.75f, 1e-3);
  headless::step(29);
  EXPECT_NE(transform().position(), goal);
  EXPECT_TRUE(t.is_playing());
  headless::step(1);
  // The comparison is exact, so the final frame must leave the goal itself and not an interpolated
  // value with rounding in it.
  EXPECT_EQ(transform().position(), goal);
  EXPECT_FALSE(t.is_active());  // auto-killed
}

TEST_F(TweenTest, TransformTweensReachTheirGoals) {
  SceneObject& parent = scene_->create_object("Parent");
  // With the parent at x 10 and scale 2, local (1, 1, 1) is world (12, 2, 2). World and local
  // goals therefore differ, and a tween that mixed up the two spaces would miss.
  parent.transform().set_position({10, 0, 0});
  parent.transform().set_local_scale(Vec3(2));
  object_->transform().set_parent(&parent.transform(), false);
  transform().set_local_position({1, 1, 1});
  struct Case {
    const char* name;
    std::function<Tween(Transform&)> start;
    std::function<bool(Transform&)> reached;
  };
  const Quat turned = math::euler({0, 90, 30});
  // Single-axis cases also check other axes: moving world x to 20 must leave world y at 2, and
  // moving local y to -3 must leave local x and z at 1.
  const std::vector<Case> cases = {
      {"move", [](Transform& t) { return Tween::move(t, {4, 5, 6}, 0.5f); },
       [](Transform& t) { return glm::distance(t.position(), Vec3(4, 5, 6)) < 1e-4f; }},
      {"move x", [](Transform& t) { return Tween::move_axis(t, Axis::x, 20, 0.5f); },
       [](Transform& t) { return std::abs(t.position().x - 20) < 1e-4f && std::abs(t.position().y - 2) < 1e-4f; }},
      {"local move y", [](Transform& t) { return Tween::move_axis(t, Axis::y, -3, 0.5f, Space::self); },
       [](Transform& t) { return t.local_position() == Vec3(1, -3, 1); }},
      {"local move", [](Transform& t) { return Tween::local_move(t, {0, 2, 0}, 0.5f); },
       [](Transform& t) { return t.local_position() == Vec3(0, 2, 0); }},
      {"scale", [](Transform& t) { return Tween::scale(t, 1.5f, 0.5f); },
       [](Transform& t) { return t.local_scale() == Vec3(1.5f); }},
      {"rotate", [&](Transform& t) { return Tween::rotate(t, Vec3(0, 90, 30), 0.5f); },
       [&](Transform& t) { return math::angle_between(t.rotation(), turned) < 0.01f; }},
      {"local rotate", [](Transform& t) { return Tween::local_rotate(t, Vec3(-15, 0, 0), 0.5f); },
       [](Transform& t) { return math::angle_between(t.local_rotation(), math::euler({-15, 0, 0})) < 0.01f; }},
  };
  for (const Case& c : cases) {
    transform().set_local_position({1, 1, 1});
    transform().set_local_rotation(math::kIdentity);
    transform().set_local_scale(Vec3(1));
    // A back ease runs past the goal and returns. The tween lasts 8 frames, so after 7 it must
    // still be off the goal and the eighth must land on it and end the tween.
    Tween t = c.start(transform()).set_ease(Ease::in_out_back);
    frames(7);
    EXPECT_FALSE(c.reached(transform())) << c.name;
    frames(1);
    EXPECT_TRUE(c.reached(transform())) << c.name;
    EXPECT_FALSE(t.is_active()) << c.name;
  }
}

TEST_F(TweenTest, JumpArcsPowerHighAndLandsOnTheGoal) {
  struct Case {
    int jumps;
    int frames_to_top;  // of 16 in one second
  };
  for (Case c : {Case{1, 8}, Case{2, 4}}) {
    // Start and goal share y 1, so the top of the arc is 1 + 2.5 = 3.5 with no slope from the move
    // mixed in.
    transform().set_position({0, 1, 0});
    Tween::jump(transform(), {4, 1, 0}, 2.5f, c.jumps, 1.0f).set_ease(Ease::linear);
    // Jumps share the second evenly: a single one peaks at frame 8 of 16, the first of two at
    // frame 4 of its 8.
    frames(c.frames_to_top);
    EXPECT_NEAR(transform().position().y, 3.5f, 1e-4) << c.jumps;
    frames(16 - c.frames_to_top);
    EXPECT_EQ(transform().position(), Vec3(4, 1, 0)) << c.jumps;
  }
}

TEST_F(TweenTest, LoopCountsCountLegs) {
  struct Case {
    int loops;
    LoopType type;
    int frames;        // 4 frames per leg
    float value;       // where it stands then
    int turns;         // times it turned back (yoyo) or started over (restart)
    bool active;
  };
  // A frame that falls on a leg end already belongs to the next leg, so the endless restart drops
  // from 0.75 to 0 a hundred times and reads 0 at frame 400. A finite count holds its end value,
  // so three restart legs finish at 1 after 2 turns. The -5 row runs 2 frames past 100 legs and
  // stands half way up.
  const std::vector<Case> cases = {
      {1, LoopType::restart, 4, 1, 0, false},
      {0, LoopType::restart, 4, 1, 0, false},       // 0 plays once
      {3, LoopType::restart, 6, 0.5f, 1, true},
      {3, LoopType::restart, 12, 1, 2, false},
      {2, LoopType::yoyo, 6, 0.5f, 1, true},
      {3, LoopType::yoyo, 12, 1, 1, false},
      {10, LoopType::yoyo, 40, 0, 5, false},        // there and back five times
      {-1, LoopType::yoyo, 400, 0, 50, true},       // endless
      {-2, LoopType::restart, 400, 0, 100, true},
      {-5, LoopType::yoyo, 402, 0.5f, 50, true},
  };
  for (const Case& c : cases) {
    // The value stays within 0 and 1, so -1 can mark that no update has been seen yet.
    float v = -1, last = -1, change = 0;
    int turns = 0;
    Tween t = Tween::value(0.0f, 1.0f, 0.25f, [&](float x) { v = x; })
                  .set_ease(Ease::linear)
                  .set_loops(c.loops, c.type)
                  .on_update([&] {
                    // A turn is a fall straight after a rise, so a yoyo counts at the top but not
                    // at the bottom. It reads 0.25, 0.5, 0.75, 1, 0.75, which makes the fifth
                    // frame the first turn. The setter runs before on_update, so v is already this
                    // frame's value.
                    if (last >= 0 && v < last && change > 0) ++turns;
                    if (last >= 0) change = v - last;
                    last = v;
                  });
    frames(c.frames);
    SCOPED_TRACE(testing::Message() << "loops " << c.loops << " frames " << c.frames);
    EXPECT_NEAR(v, c.value, 1e-5);
    EXPECT_EQ(turns, c.turns);
    EXPECT_EQ(t.is_active(), c.active);
    // The endless rows are still running, and their callbacks refer to locals of this pass, so
    // they must end before those go out of scope.
    t.kill();
  }
}

TEST_F(TweenTest, SequenceAppendsJoinsWaitsAndCallsBack) {
  std::vector<double> called;
  Sequence s = Tween::sequence();
  s.append(Tween::move_axis(transform(), Axis::x, 1, 0.25f).set_ease(Ease::linear))
      .join(Tween::scale(transform(), 2, 0.25f).set_ease(Ease::linear))
      .append_interval(0.25f)
      .append(Tween::move_axis(transform(), Axis::x, 3, 0.25f).set_ease(Ease::linear))  // from 1, not 0
      .append_callback([&] { called.push_back(time::now()); });
  // The join shares its start with the piece before it and adds no time: 0.25 + 0.25 + 0.25 = 0.75
  // s, or 12 frames.
  EXPECT_FLOAT_EQ(s.duration(), 0.75f);
  frames(2);
  EXPECT_FLOAT_EQ(transform().position().x, 0.5f);
  EXPECT_FLOAT_EQ(transform().local_scale().x, 1.5f);  // joined: runs alongside
  frames(4);
  EXPECT_FLOAT_EQ(transform().position().x, 1);        // the interval
  // Frame 10 is half way through the last move. It reads 2 because that tween takes its start, 1,
  // when its turn comes; a start of 0 read at creation would give 1.5.
  frames(4);
  EXPECT_FLOAT_EQ(transform().position().x, 2);
  EXPECT_TRUE(called.empty());
  frames(2);
  EXPECT_FLOAT_EQ(transform().position().x, 3);
  ASSERT_EQ(called.size(), 1u);
  EXPECT_NEAR(called[0], 0.75, 1e-6);
  EXPECT_FALSE(s.is_active());
  frames(4);
  EXPECT_EQ(called.size(), 1u);
}

TEST_F(TweenTest, SequenceLoopsReplayFromTheFirstStart) {
  struct Case {
    LoopType type;
    int frames;     // a pass is 8.5 frames, so leg ends fall inside frames
    float x;
    // Restart passes time 0 forwards twice. The second yoyo pass reaches it backwards, which does
    // not count.
    int callbacks;  // fired when passed forwards
  };
  // A pass is 4 + 4 + 0.5 = 8.5 frames, so frame 10 is 1.5 frames into the second. Restart then
  // gives 1.5 / 4 = 0.375, measured from the first start and not from 2. Yoyo stands at 8.5 - 1.5
  // = 7 frames, three quarters through the second move, at 1.75. Both passes end at frame 17.
  for (Case c : {Case{LoopType::restart, 10, 0.375f, 2}, Case{LoopType::restart, 18, 2, 2},
                 Case{LoopType::yoyo, 10, 1.75f, 1}, Case{LoopType::yoyo, 18, 0, 1}}) {
    transform().set_position({0, 0, 0});
    int callbacks = 0;
    Sequence s = Tween::sequence();
    s.append(Tween::move_axis(transform(), Axis::x, 1, 0.25f).set_ease(Ease::linear))
        .append(Tween::move_axis(transform(), Axis::x, 2, 0.25f).set_ease(Ease::linear))
        .append_interval(kStep / 2)
        .insert_callback(0, [&] { ++callbacks; })
        .set_loops(2, c.type);
    frames(c.frames);
    EXPECT_NEAR(transform().position().x, c.x, 1e-5) << int(c.type) << " " << c.frames;
    EXPECT_EQ(callbacks, c.callbacks) << int(c.type) << " " << c.frames;
    EXPECT_EQ(s.is_active(), c.frames < 17);
    s.kill();
  }
}

TEST_F(TweenTest, KillStopsWhereItIsUnlessAskedToComplete) {
  struct Case {
    bool all;
    bool complete;
  };
  for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "all " << c.all << " complete " << c.complete);
    transform().set_position({0, 0, 0});
    int completed = 0;
    Tween t = Tween::move(transform(), {8, 0, 0}, 1).set_ease(Ease::linear).on_complete([&] { ++completed; });
    // An endless tween beside the finite one shows how far a kill reaches; kill_all must count and
    // end it even when asked to complete.
    Tween loop = Tween::value(0.0f, 1.0f, 0.5f, [](float) {}).set_loops(-1, LoopType::yoyo);
    frames(4);
    if (c.all)
      EXPECT_EQ(Tween::kill_all(c.complete), 2);
    else
      t.kill(c.complete);
    // Four frames are a quarter of the second, so a plain kill leaves x at 8 * 0.25 = 2, while
    // completing jumps to 8 and fires on_complete once.
    EXPECT_FLOAT_EQ(transform().position().x, c.complete ? 8 : 2);
    EXPECT_EQ(completed, c.complete ? 1 : 0);
    EXPECT_FALSE(t.is_active());
    EXPECT_EQ(loop.is_active(), !c.all);
    t.kill(true);  // a dead handle does nothing
    frames(4);
    EXPECT_EQ(completed, c.complete ? 1 : 0);
    EXPECT_FLOAT_EQ(transform().position().x, c.complete ? 8 : 2);
    // Ends the endless tween left when only t was killed; otherwise the next case's kill_all would
    // count 3 instead of 2.
    Tween::kill_all();
  }
}

TEST_F(TweenTest, KillByTargetTakesOnlyThatTargetsTweens) {
  SceneObject& other = scene_->create_object("Other");
  int counter = 0;
  Tween a1 = Tween::move(transform(), {1, 0, 0}, 1);
  Tween a2 = Tween::scale(transform(), 2, 1);
  Tween nested = Tween::local_rotate(transform(), Vec3(0, 90, 0), 1);
  Tween b = Tween::move(other.transform(), {1, 0, 0}, 1);
  // A tween inside a sequence keeps a working handle and still belongs to its target, so the kill
  // below counts a1, a2 and nested.
  Sequence s = Tween::sequence().append(nested).append(Tween::move(other.transform(), {0, 1, 0}, 1));
  Tween v = Tween::value(0, 10, 1, [&](int x) { counter = x; }).set_target(&counter);

  EXPECT_EQ(Tween::kill_by_target(transform()), 3);
  EXPECT_FALSE(a1.is_active());
  EXPECT_FALSE(a2.is_active());
  EXPECT_FALSE(nested.is_active());
  EXPECT_TRUE(b.is_active());
  EXPECT_TRUE(s.is_active());  // the sequence goes on with what is left
  EXPECT_EQ(Tween::kill_by_target(&counter), 1);
  EXPECT_FALSE(v.is_active());
  frames(8);
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(transform().position(), Vec3(0));
  // Half way in time, the default out-quadratic ease puts x at 0.75.
  EXPECT_GT(other.transform().position().x, 0.5f);
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently) {
  ErrorLog errors;
  struct Label : Component {};
  SceneObject& holder = scene_->create_object("Holder");
  Label& label = holder.add_component<Label>();
  int updates = 0, completes = 0;
  auto count = [&](Tween t) { return t.on_update([&] { ++updates; }).on_complete([&] { ++completes; }); };
  Tween move = count(Tween::move(transform(), {5, 0, 0}, 1));
  Tween shake = count(Tween::shake_position(transform(), 1, 0.5f));
  Tween linked = count(Tween::value(0.0f, 1.0f, 1, [&](float) { ++updates; }).set_link(label));
  // The sequence lasts 0.75 s, or 12 frames, so it has not run out when it is checked at frame 10.
  Sequence seq = Tween::sequence().append(Tween::move(transform(), {0, 5, 0}, 0.25f)).append_interval(0.5f);
  frames(2);
  const int before = updates;
  // Targets go in two ways here: a whole object with its transform, and a single component taken
  // off an object that stays.
  destroy_now(*object_);
  holder.remove_component(label);
  frames(8);
  // The linked tween's setter adds to this count too, so an unchanged number shows that neither it
  // nor an on_update ran once the targets were gone.
  EXPECT_EQ(updates, before);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(move.is_active());
  EXPECT_FALSE(shake.is_active());
  EXPECT_FALSE(linked.is_active());
  EXPECT_TRUE(seq.is_active());  // only its dead part is dropped
  EXPECT_TRUE(errors.lines.empty());
}

TEST_F(TweenTest, ClosingTheSceneKillsEveryTween) {
  Tween move = Tween::move(transform(), {5, 0, 0}, 1);
  // This tween has no target in the scene, so it shows that closing a scene ends tweens that are
  // not tied to its objects.
  Tween value = Tween::value(0.0f, 1.0f, 1, [](float) {}).set_loops(-1);
  engine().open_empty_scene("Reloaded");
  EXPECT_FALSE(move.is_active());
  EXPECT_FALSE(value.is_active());
  EXPECT_EQ(Tween::active_count(), 0);
}

TEST_F(TweenTest, TimeScaleZeroFreezesAllButUnscaledTweens) {
  float scaled = -1, unscaled = -1;
  Tween a = Tween::value(0.0f, 1.0f, 0.5f, [&](float v) { scaled = v; }).set_ease(Ease::linear);
  Tween b = Tween::value(0.0f, 1.0f, 0.5f, [&](float v) { unscaled = v; }).set_ease(Ease::linear).set_unscaled();
  frames(2);
  time::set_scale(0);
  // Both tweens take 8 frames and stood at 0.25 after two. These four move just the unscaled one,
  // to 6 / 8 = 0.75.
  frames(4);
  EXPECT_FLOAT_EQ(scaled, 0.25f);
  EXPECT_FLOAT_EQ(unscaled, 0.75f);
  EXPECT_TRUE(a.is_playing());
  time::set_scale(0.5f);
  // Four frames at half scale are worth two, taking the scaled tween from 0.25 to 0.5. The
  // unscaled one passes its eighth frame and ends.
  frames(4);
  EXPECT_FLOAT_EQ(scaled, 0.5f);
  EXPECT_FALSE(b.is_active());
}

TEST_F(TweenTest, PauseHoldsAndDelayWaitsBeforeReadingTheStart) {
  Tween t = Tween::move_axis(transform(), Axis::x, 2, 0.25f).set_ease(Ease::linear).set_delay(0.25f);
  frames(2);
  transform().set_position({1, 0, 0});  // moved during the delay: the tween starts from here
  // Five frames are in and four were delay, so one move frame has run: from 1 towards 2 that is
  // 1.25. A start read at creation would give 0.5.
  frames(3);
  EXPECT_FLOAT_EQ(transform().position().x, 1.25f);
  t.pause();
  frames(5);
  EXPECT_FLOAT_EQ(transform().position().x, 1.25f);
  EXPECT_FALSE(t.is_playing());
  t.play();
  frames(3);
  EXPECT_FLOAT_EQ(transform().position().x, 2);
  EXPECT_FALSE(t.is_active());
}

TEST_F(TweenTest, WithoutAutoKillACompletedTweenStaysAndRestarts) {
  float v = -1;
  int completes = 0;
  Tween t = Tween::value(0.0f, 1.0f, 0.25f, [&](float x) { v = x; })
                .set_ease(Ease::linear)
                .set_auto_kill(false)
                .on_complete([&] { ++completes; });
  // Six frames overrun the 4-frame tween by two, so a completion repeated on idle frames would
  // show in the count.
  frames(6);
  EXPECT_TRUE(t.is_active());
  EXPECT_TRUE(t.is_complete());
  EXPECT_EQ(completes, 1);
  t.restart();
  // restart writes the start value at once, before a frame is stepped.
  EXPECT_FLOAT_EQ(v, 0);
  frames(4);
  EXPECT_FLOAT_EQ(v, 1);
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, CallbacksRunInCreationOrderAndAFaultStaysContained) {
  ErrorLog errors;
  std::vector<std::string> log;
  auto note = [&](std::string s) { log.push_back(std::move(s)); };
  Tween::value(0.0f, 1.0f, 0.125f, [&](float v) { note("A=" + std::to_string(int(v * 100))); })
      .set_ease(Ease::linear)
      .on_update([&] { note("A.update"); })
      .on_complete([&] { note("A.done"); });
  // The thrower sits between A and the sequence in creation order, so the sequence's log entries
  // show that a throw does not stop the tweens after it.
  Tween::value(0, 1, 1, [](int) {}).on_update([] { throw std::runtime_error("boom"); });
  Sequence s = Tween::sequence();
  s.append(Tween::value(0.0f, 1.0f, kStep, [&](float v) { note("B=" + std::to_string(int(v * 100))); })
               .on_update([&] { note("B.update"); })
               .on_complete([&] { note("B.done"); }))
      .append_callback([&] { note("S.callback"); })
      .on_update([&] { note("S.update"); })
      .on_complete([&] { note("S.done"); });
  frames(1);
  // One tween runs its setter, then on_update, then on_complete. A sequence runs its children and
  // inserted callbacks before its own on_update and on_complete.
  EXPECT_EQ(log, (std::vector<std::string>{"A=50", "A.update", "B=100", "B.update", "B.done", "S.callback",
                                           "S.update", "S.done"}));
  log.clear();
  frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"A=100", "A.update", "A.done"}));
  // Two errors in two frames also mean that the throwing tween is kept and not killed at its first
  // fault.
  EXPECT_EQ(errors.lines.size(), 2u);  // the thrower, once a frame
}

TEST_F(TweenTest, CallbacksMayMakeAndKillTweensWhileTheyRun) {
  // Enough new tweens per frame to move the pool's storage under the running callback.
  std::vector<Tween> made;
  int made_updates = 0;
  Tween spawner = Tween::value(0.0f, 1.0f, 0.25f, [](float) {}).on_update([&] {
    for (int i = 0; i < 300; ++i) made.push_back(Tween::value(0.0f, 1.0f, 1, [&](float) { ++made_updates; }));
  });
  frames(1);
  EXPECT_EQ(made_updates, 0);  // made during the tween phase: they start next frame
  // The second frame updates the first 300 tweens and makes 300 more; with the spawner that is 601
  // alive.
  frames(1);
  EXPECT_EQ(made_updates, 300);
  EXPECT_EQ(Tween::active_count(), 601);
  // Created last, this tween completes after the spawner has added another 300 in the same frame.
  // kill_all must end those as well as the tween whose callback is calling it.
  Tween::value(0.0f, 1.0f, kStep, [](float) {}).on_complete([] { Tween::kill_all(); });
  frames(1);
  EXPECT_EQ(Tween::active_count(), 0);
  EXPECT_FALSE(spawner.is_active());
  frames(2);
  EXPECT_EQ(Tween::active_count(), 0);
}

TEST_F(TweenTest, ShakesReturnToTheirStartAndFadeOut) {
  struct Case {
    bool rotation;
    ShakeMode mode;
  };
  for (Case c : {Case{false, ShakeMode::full}, Case{false, ShakeMode::harmonic}, Case{true, ShakeMode::full},
                 Case{true, ShakeMode::harmonic}}) {
    SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " mode " << int(c.mode));
    const Vec3 start_pos{1, 2, 3};
    const Quat start_rot = math::euler({10, 20, 0});
    transform().set_local_position(start_pos);
    transform().set_local_rotation(start_rot);
    ShakeOptions o;
    o.mode = c.mode;
    Tween t = c.rotation ? Tween::shake_rotation(transform(), 1, 30, o).set_ease(Ease::linear)
                         : Tween::shake_position(transform(), 1, 0.5f, o).set_ease(Ease::linear);
    // Dividing the offset by the shake's strength puts position and rotation on one scale, so the
    // same limits serve both.
    auto away = [&] {
      return c.rotation ? math::angle_between(transform().local_rotation(), start_rot) / 30
                        : glm::distance(transform().local_position(), start_pos) / 0.5f;
    };
    float early = 0, late = 0;
    for (int f = 0; f < 64; ++f) {
      headless::step(1, 1.0f / 64);
      if (f < 16) early = std::max(early, away());
      // Covers the last eighth of the second short of its final frame, where the pose is back at
      // its start and is checked separately below.
      if (f >= 56 && f < 63) late = std::max(late, away());
    }
    EXPECT_GT(early, 0.3f);
    EXPECT_LT(late, early * 0.5f);
    EXPECT_FALSE(t.is_active());
    if (c.rotation)
      EXPECT_LT(math::angle_between(transform().local_rotation(), start_rot), 1e-3f);
    else
      EXPECT_EQ(transform().local_position(), start_pos);
  }
}

}  // namespace
