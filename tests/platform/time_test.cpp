/*
 * Checks timers, fixed steps, routines and broadcasts by stepping the headless loop a counted
 * number of frames and reading counters or logs afterwards. The expected counts rest on a default
 * frame of 1/60 s, so 30 frames make half a second. Timers call component methods by registered
 * name, while routines are coroutines that run to a wait and are resumed by later frames. Both
 * belong to a component, and several tests follow what happens to them when that owner is
 * disabled, deactivated or destroyed. The broadcast test stands apart and needs no engine.
 */
#include <gtest/gtest.h>

#include <array>

#include "../helpers/recorder.h"
#include "platform/headless/driver.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"

namespace tb {
namespace {

using testing::LogCapture;

class Ticker : public Component {
 public:
  int ticks = 0;
  int again = 0;
  std::vector<long long> frames;
  void Tick() {
    ++ticks;
    frames.push_back(time::frame_count());
  }
  // Itself called by a timer, so the zero-delay request is made while the timer phase is running.
  void ScheduleAgain() { invoke(*this, "Again", 0); }
  void Again() {
    ++again;
    frames.push_back(time::frame_count());
  }
};
// invoke looks methods up by these strings; a name without an entry here is refused like an
// unknown one.
TB_COMPONENT(Ticker) {
  t.method("Tick", &Ticker::Tick);
  t.method("ScheduleAgain", &Ticker::ScheduleAgain);
  t.method("Again", &Ticker::Again);
}

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    engine().open_empty_scene();
  }
  void TearDown() override { engine().reset(); }
  // Makes a new object on each call, so a test calls it once and keeps the reference.
  Ticker& ticker() { return engine().scene()->create_object("T").add_component<Ticker>(); }
};

TEST_F(TimeTest, InvokeOnceAfterItsDelay) {
  Ticker& t = ticker();
  ASSERT_TRUE(invoke(t, "Tick", 0.5f));
  // 29 frames are about 0.483 s, just short of the delay; the 30th reaches it.
  headless::step(29);
  EXPECT_EQ(t.ticks, 0);
  headless::step(1);
  EXPECT_EQ(t.ticks, 1);
  headless::step(60);
  EXPECT_EQ(t.ticks, 1);
}

TEST_F(TimeTest, RepeatingAndCancel) {
  Ticker& t = ticker();
  invoke_repeating(t, "Tick", 0, 0.1f);
  headless::step(1);
  EXPECT_EQ(t.ticks, 1);  // first delay 0: the next timer phase
  headless::step(30);     // half a second more
  // An interval of 0.1 s is six frames, so 30 frames add five calls to the first one.
  EXPECT_EQ(t.ticks, 6);
  EXPECT_TRUE(is_invoking(t, "Tick"));
  cancel_invoke(t, "Tick");
  headless::step(30);
  EXPECT_EQ(t.ticks, 6);
  EXPECT_FALSE(is_invoking(t));
}

TEST_F(TimeTest, UnknownMethodNameLogsAnError) {
  Ticker& t = ticker();
  LogCapture log;
  // The name is checked when the call is requested, not when it falls due, so the error appears
  // without a frame being stepped.
  EXPECT_FALSE(invoke(t, "NoSuchMethod", 0.1f));
  EXPECT_EQ(log.errors, 1);
  EXPECT_TRUE(log.contains("NoSuchMethod"));
}

TEST_F(TimeTest, ZeroDelayFromTheTimerPhaseFiresNextFrame) {
  Ticker& t = ticker();
  invoke(t, "ScheduleAgain", 0);
  headless::step(1);
  // Frame 1 runs ScheduleAgain, and the new timer must wait for frame 2. If it fired in the same
  // phase, a method that reschedules itself with zero delay would never let the frame end.
  EXPECT_EQ(t.again, 0);
  headless::step(1);
  EXPECT_EQ(t.again, 1);
}

TEST_F(TimeTest, TimersPauseWhileInactiveAndKeepTheirRemainingTime) {
  Ticker& t = ticker();
  invoke(t, "Tick", 0.5f);
  headless::step(15);  // a quarter second
  t.object().set_active(false);
  headless::step(120);
  EXPECT_EQ(t.ticks, 0);
  t.object().set_active(true);
  // 15 frames before the pause and 14 after make 29, still short of 0.5 s. The two that follow
  // make 31, one more than needed, which leaves room for rounding.
  headless::step(14);
  EXPECT_EQ(t.ticks, 0);
  headless::step(2);
  EXPECT_EQ(t.ticks, 1);
}

TEST_F(TimeTest, TimersDieWithTheirOwner) {
  Ticker& t = ticker();
  invoke(t, "Tick", 0.1f);
  destroy_now(t.object());
  headless::step(30);
  // The entry must be gone from the list, not merely skipped when due. t refers to a destroyed
  // component by now, so only the engine is asked.
  EXPECT_EQ(engine().timers().pending(), 0u);
}

TEST_F(TimeTest, TimeScaleZeroFreezesGameTimeButNotUnscaled) {
  Ticker& t = ticker();
  invoke(t, "Tick", 0.1f);
  time::set_scale(0);
  const double before = time::now();
  headless::step(60);
  EXPECT_EQ(t.ticks, 0);
  // Exact equality is meant: at scale 0 a frame adds nothing at all to game time, while 60 frames
  // add one second of unscaled time.
  EXPECT_EQ(time::now(), before);
  EXPECT_NEAR(time::unscaled_now(), 1.0, 1e-3);
  time::set_scale(1);
  // Seven frames are about 0.117 s, one frame past the timer's 0.1 s.
  headless::step(7);
  EXPECT_EQ(t.ticks, 1);
}

class Stepper : public Component {
 public:
  int steps = 0;
  void on_physics_step() override {
    ++steps;
    // Inside a physics step delta() reports the fixed step, not the length of the frame.
    EXPECT_FLOAT_EQ(time::delta(), time::fixed_step());
  }
};

TEST_F(TimeTest, FixedStepsFollowScaledTimeWithBoundedCatchUp) {
  auto& s = engine().scene()->create_object("S").add_component<Stepper>();
  // Gets the start frame out of the way, so the counts below come from ordinary frames only.
  headless::step(1, 0.02f);  // start
  s.steps = 0;
  headless::step(50, 0.02f);
  EXPECT_EQ(s.steps, 50);
  s.steps = 0;
  headless::step(1, 0.5f);  // a long hitch: at most 0.1 s of catch-up
  // 0.1 s at 0.02 s a step gives 5; the full half second would have given 25.
  EXPECT_EQ(s.steps, 5);
  s.steps = 0;
  time::set_fixed_step(0.01f);
  headless::step(10, 0.02f);
  // Ten frames of 0.02 s are 0.2 s, which is 20 steps of 0.01 s, two in each frame.
  EXPECT_EQ(s.steps, 20);
  time::set_scale(0);
  s.steps = 0;
  headless::step(10, 0.02f);
  EXPECT_EQ(s.steps, 0);
}

// ---- routines ----

class Runner : public Component {
 public:
  std::vector<std::string> log;
  // Passes through three kinds of wait in turn and logs after each, so the length of the log tells
  // how far it has come.
  Routine Sequence() {
    log.push_back("begin");
    co_await next_frame();
    log.push_back("frame");
    co_await wait_seconds(0.5f);
    log.push_back("half");
    co_await wait_until([this] { return ready; });
    log.push_back("ready");
  }
  Routine Unscaled() {
    co_await wait_unscaled(0.5f);
    log.push_back("real");
  }
  Routine StopsItself() {
    co_await next_frame();
    log.push_back("a");
    // The stop does not cut the routine off here: it runs on to the next co_await and is not
    // resumed from there. self must be set before the first resume.
    stop_routine(self);
    co_await next_frame();
    log.push_back("never");
  }
  Routine Faulty() {
    ObjectRef empty;
    // Waits first, so the fault happens when the engine resumes the routine and not inside
    // start_routine.
    co_await next_frame();
    empty->set_name("x");
    log.push_back("never");
  }
  // Writes its mark into a local of the given size each frame; the log shows whether it held.
  template <std::size_t N>
  Routine Marks(char mark, int frames) {
    // Used on both sides of a wait, so it has to live in the coroutine frame, and N thereby sets
    // the size of that frame.
    std::array<char, N> local;
    for (int i = 0; i < frames; ++i) {
      local.fill(mark);
      co_await next_frame();
      // Logs the first and last byte: "aa" means both ends held, while a mixed pair would mean
      // another routine wrote into this frame.
      log.push_back(std::string(1, local.front()) + local.back());
    }
  }
  bool ready = false;
  RoutineHandle self;
};

TEST_F(TimeTest, RoutineRunsAtOnceToItsFirstWaitThenByItsWaits) {
  auto& r = engine().scene()->create_object("R").add_component<Runner>();
  RoutineHandle h = start_routine(r, r.Sequence());
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin"}));
  headless::step(1);
  EXPECT_EQ(r.log.size(), 2u);
  // Frame 1 ended the first wait and began the half second. 29 more frames fall just short of it,
  // and the next one logs "half".
  headless::step(29);
  EXPECT_EQ(r.log.size(), 2u);
  headless::step(1);
  EXPECT_EQ(r.log.back(), "half");
  headless::step(5);
  EXPECT_TRUE(engine().routines().running(h));
  r.ready = true;
  headless::step(1);
  EXPECT_EQ(r.log.back(), "ready");
  EXPECT_FALSE(engine().routines().running(h));
}

TEST_F(TimeTest, RoutineStopsWithItsOwnerOrItsObjectButNotWhenDisabled) {
  auto& a = engine().scene()->create_object("A").add_component<Runner>();
  auto& b = engine().scene()->create_object("B").add_component<Runner>();
  auto& c = engine().scene()->create_object("C").add_component<Runner>();
  RoutineHandle ha = start_routine(a, a.Sequence());
  RoutineHandle hb = start_routine(b, b.Sequence());
  RoutineHandle hc = start_routine(c, c.Sequence());
  // Three ways to leave play: disabling the component keeps its routine, while deactivating or
  // destroying the object ends it.
  a.set_enabled(false);
  b.object().set_active(false);
  destroy_now(c.object());
  EXPECT_TRUE(engine().routines().running(ha));
  EXPECT_FALSE(engine().routines().running(hb));
  EXPECT_FALSE(engine().routines().running(hc));
  headless::step(1);
  EXPECT_EQ(a.log.size(), 2u);
  b.object().set_active(true);
  headless::step(60);
  // Still only "begin": switching the object on again does not revive a routine that was stopped.
  EXPECT_EQ(b.log.size(), 1u);
}

TEST_F(TimeTest, RoutineStoppingItselfEndsAtItsNextWait) {
  auto& r = engine().scene()->create_object("R").add_component<Runner>();
  r.self = start_routine(r, r.StopsItself());
  headless::step(3);
  EXPECT_EQ(r.log, (std::vector<std::string>{"a"}));
  EXPECT_EQ(engine().routines().count(), 0u);
}

TEST_F(TimeTest, StopAllEndsEveryRoutineOfOneOwnerOnly) {
  auto& a = engine().scene()->create_object("A").add_component<Runner>();
  auto& b = engine().scene()->create_object("B").add_component<Runner>();
  const RoutineHandle a1 = start_routine(a, a.Sequence());
  const RoutineHandle a2 = start_routine(a, a.Sequence());
  const RoutineHandle b1 = start_routine(b, b.Sequence());
  stop_all_routines(a);
  EXPECT_FALSE(engine().routines().running(a1));
  EXPECT_FALSE(engine().routines().running(a2));
  EXPECT_TRUE(engine().routines().running(b1));
  headless::step(1);
  EXPECT_EQ(a.log.size(), 2u);  // the two begins only
  EXPECT_EQ(b.log.size(), 2u);
}

TEST_F(TimeTest, UnscaledWaitRunsOnRealTimeWhileGameTimeIsFrozen) {
  auto& r = engine().scene()->create_object("R").add_component<Runner>();
  time::set_scale(0);
  start_routine(r, r.Unscaled());
  // With the scale at 0 only real time moves: 29 frames are about 0.483 s, and 31 are past the
  // half second.
  headless::step(29);
  EXPECT_TRUE(r.log.empty());
  headless::step(2);
  EXPECT_EQ(r.log, (std::vector<std::string>{"real"}));
  time::set_scale(1);
}

// Frames of ended routines are handed to new ones; one still running never shares its frame.
TEST_F(TimeTest, RoutinesStartedWhereOthersEndedKeepTheirOwnLocals) {
  auto& r = engine().scene()->create_object("R").add_component<Runner>();
  const auto run = [&](auto start) {
    r.log.clear();
    start('a', 1);
    start('b', 3);
    headless::step(1);  // a ends; c and d take freed frames while b runs on
    start('c', 2);
    start('d', 2);
    headless::step(3);
    // Frame 1 writes aa and bb, and frames 2 and 3 each write bb, cc, dd. By the last step all
    // four have ended.
    EXPECT_EQ(r.log, (std::vector<std::string>{"aa", "bb", "bb", "cc", "dd", "bb", "cc", "dd"}));
    EXPECT_EQ(engine().routines().count(), 0u);
  };
  run([&](char m, int n) { start_routine(r, r.Marks<16>(m, n)); });
  run([&](char m, int n) { start_routine(r, r.Marks<8000>(m, n)); });  // too big to keep
}

TEST_F(TimeTest, FaultInARoutineIsLoggedAndEndsIt) {
  auto& r = engine().scene()->create_object("R").add_component<Runner>();
  LogCapture log;
  start_routine(r, r.Faulty());
  headless::step(3);
  // One error over three frames shows that the faulty routine is not resumed again.
  EXPECT_EQ(log.errors, 1);
  EXPECT_TRUE(log.lines.front().find("routine") != std::string::npos);
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(engine().routines().count(), 0u);
}

// ---- broadcasts ----

TEST(BroadcastTest, RemovalDuringARaiseAndEmptyRaise) {
  Broadcast<> empty;
  empty.raise();
  Broadcast<int> b;
  std::vector<std::string> calls;
  // Only the addresses matter: they serve as the owner keys for adding and removing.
  int first = 0, second = 0, third = 0;
  b.add(&first, [&](int v) {
    calls.push_back("first" + std::to_string(v));
    b.remove(&second);
    b.add(&third, [&](int) { calls.push_back("third"); });
  });
  b.add(&second, [&](int) { calls.push_back("second"); });
  b.raise(1);
  // second was registered when the raise began but was removed before its turn, so it is skipped;
  // third, added during the raise, has to wait for the next one.
  EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
  calls.clear();
  // Without this, the second raise would run first again and register third once more.
  b.remove(&first);
  b.raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"third"}));
  EXPECT_EQ(b.size(), 1u);
}

}  // namespace
}  // namespace tb
