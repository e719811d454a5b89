/*
 * Drives the input layer frame by frame and checks what it reports for touches, the pointer and
 * named axes. Input arrives by two routes, a scripted gesture and raw pointer events pushed as a
 * backend would. Either way a headless step has to run before the queries see it. The fixture
 * resets the engine around every test, because the input state and the screen size are shared.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/headless/driver.h"
#include "platform/input/input.h"
#include "platform/render/screen.h"
#include "platform/scene/scene.h"

using namespace tb;
using input::TouchPhase;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    engine().open_empty_scene();
  }
  void TearDown() override {
    // The drag test ends on the 540 by 960 window, so the size is put back for whatever runs next.
    screen::set_size(screen::kReferenceWidth, screen::kReferenceHeight);
    engine().reset();
  }
};

TEST_F(InputTest, ScriptedPressDragReleaseReportsPhasesAndAxes) {
  struct Frame {
    int touches;
    TouchPhase phase;
    bool pressed, released;
    float dx, dy;  // pointer movement in screen pixels this frame
  };
  const Frame frames[] = {
      {1, TouchPhase::began, true, false, 0, 0},
      {1, TouchPhase::moved, false, false, 20, -10},
      {1, TouchPhase::moved, false, false, 20, -10},
      {1, TouchPhase::moved, false, false, 20, -10},
      {1, TouchPhase::stationary, false, false, 0, 0},  // held still: zero movement
      {1, TouchPhase::ended, false, true, 0, 0},
      {0, TouchPhase::ended, false, false, 0, 0},
  };
  // On a half-size window a screen pixel is two reference pixels.
  for (const auto& size : {Vec2(1080, 1920), Vec2(540, 960)}) {
    SCOPED_TRACE(size.x);
    screen::set_size(int(size.x), int(size.y));
    input::set_axis_scale(0.5f);
    // On the half-size window the scale is 0.5, so per_pixel is 1 and a 20 pixel move reads 20; at
    // full size it reads 10.
    const float per_pixel = 0.5f / screen::reference_scale();
    // The drag covers (60, -30) in 3 frames, hence (20, -10) in each moved row. Press, drag, hold
    // and release take six frames, and the seventh shows the touch gone.
    input::script().press({100, 200}).drag_to({160, 170}, 3).hold(1).release();
    for (std::size_t i = 0; i < std::size(frames); ++i) {
      const Frame& f = frames[i];
      headless::step(1);
      SCOPED_TRACE(i);
      // Asserted, because touch(0) below throws when there is no such touch.
      ASSERT_EQ(input::touch_count(), f.touches);
      if (f.touches) {
        EXPECT_EQ(input::touch(0).phase, f.phase);
      }
      EXPECT_EQ(input::pointer_pressed(), f.pressed);
      EXPECT_EQ(input::pointer_released(), f.released);
      EXPECT_FLOAT_EQ(input::axis("Mouse X"), f.dx * per_pixel);
      EXPECT_FLOAT_EQ(input::axis("Mouse Y"), f.dy * per_pixel);
    }
    EXPECT_TRUE(input::script().done());
    EXPECT_EQ(input::pointer_position(), Vec2(160, 170));
  }
}

TEST_F(InputTest, RegisteredAxesComeBeforeThePointer) {
  input::script().press({0, 0}).drag_to({100, 0}, 1);
  headless::step(2);
  EXPECT_GT(input::axis("Mouse X"), 0);
  const int id = input::register_axis("Mouse X", [] { return -7.0f; });
  EXPECT_FLOAT_EQ(input::axis("Mouse X"), -7);
  input::unregister_axis(id);
  EXPECT_GT(input::axis("Mouse X"), 0);
  EXPECT_FLOAT_EQ(input::axis("Jump"), 0);  // unknown: zero and a warning
}

TEST_F(InputTest, BackendEventsLatchOncePerFrame) {
  // A tap inside one frame is still seen as pressed, then released.
  input::push_pointer(0, input::PointerAction::down, {10, 10});
  // Both events wait for the same latch, yet the first step shows the press alone and the release
  // is held over to the second.
  input::push_pointer(0, input::PointerAction::up, {10, 10});
  EXPECT_EQ(input::touch_count(), 0);  // nothing before the latch
  headless::step(1);
  EXPECT_TRUE(input::pointer_pressed());
  EXPECT_FALSE(input::pointer_released());
  headless::step(1);
  EXPECT_EQ(input::touch(0).phase, TouchPhase::ended);
  EXPECT_TRUE(input::pointer_released());

  // The first touch is the finger down longest; the pointer is finger 0.
  input::push_pointer(1, input::PointerAction::down, {5, 5});
  headless::step(1);
  input::push_pointer(0, input::PointerAction::down, {50, 50});
  // Finger 1 went down a frame earlier, so it is listed before finger 0. Its cancel still shows
  // for one frame, and the next step leaves finger 0 by itself.
  input::push_pointer(1, input::PointerAction::cancel, {6, 6});
  headless::step(1);
  ASSERT_EQ(input::touch_count(), 2);
  EXPECT_EQ(input::touch(0).finger, 1);
  EXPECT_EQ(input::touch(0).phase, TouchPhase::cancelled);
  EXPECT_EQ(input::touch(1).phase, TouchPhase::began);
  EXPECT_TRUE(input::pointer_pressed());
  EXPECT_THROW(input::touch(2), ReferenceFault);
  headless::step(1);
  EXPECT_EQ(input::touch_count(), 1);
  EXPECT_EQ(input::touch(0).phase, TouchPhase::stationary);
}

TEST_F(InputTest, LatchedEventsRoundTripForReplay) {
  input::push_pointer(0, input::PointerAction::down, {1, 2});
  input::push_pointer(3, input::PointerAction::move, {4.5f, 6});
  headless::step(1);
  const input::InputFrame recorded = input::InputFrame::from_json(input::last_frame().to_json());
  ASSERT_EQ(recorded.events.size(), 2u);
  EXPECT_EQ(recorded.frame, input::last_frame().frame);
  EXPECT_EQ(recorded.events[1].finger, 3);
  EXPECT_EQ(recorded.events[1].action, input::PointerAction::move);
  EXPECT_EQ(recorded.events[1].position, Vec2(4.5f, 6));
  // An unknown action and an entry that is no object are both dropped without throwing.
  EXPECT_TRUE(input::InputFrame::from_json(nlohmann::json::parse(R"({"events": [{"action": "jump"}, 3]})")).events.empty());
}

}  // namespace
