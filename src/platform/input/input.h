#pragma once
// Input: touches, the primary pointer and named virtual axes, latched once a frame.
// Notes: positions are screen pixels, origin bottom left, y up (screen size in render/screen.h);
//        backends convert their window coordinates before pushing. Fingers are small indices
//        0..kMaxFingers-1 chosen by the backend; the mouse and the first finger down are finger 0,
//        the primary pointer.
//        Raw events queue up between frames and are latched in the frame's input phase, so every
//        query answers the same all frame. A finger cannot begin and end in one frame: the later
//        event (and everything queued after it) waits for the next frame, so a quick tap is seen
//        as began, then ended.
//        A touch is listed while down and in the frame it ends (phase ended or cancelled); touch 0
//        is the finger down longest. Its phase is moved when its position changed since the last
//        frame, else stationary (a finger held still reports zero movement).
//        "Mouse X" and "Mouse Y": a registered on-screen axis of that name wins; else the primary
//        pointer's movement this frame in reference pixels (screen pixels / canvas scale) times
//        axis_scale(), vertical growing upward. Zero in the frame a finger begins.
//        engine().reset() clears events, fingers, scripts, registered axes and the scale.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/math.h"

namespace tb::input {

constexpr int kMaxFingers = 10;
// A 300 px drag at sensitivity 200 turns the aim ~30 degrees: the aim smooths each frame's turn to 30%.
constexpr float kDefaultAxisScale = 0.1f;

enum class TouchPhase { began, moved, stationary, ended, cancelled };
enum class PointerAction { down, move, up, cancel };

struct Touch {
  int finger = 0;
  TouchPhase phase = TouchPhase::began;
  Vec2 position{0};                             // screen pixels
  Vec2 delta{0};                                // since the last frame; zero when it began
};

// ---- Queries (this frame's latched state) ----
int touch_count();                              // fingers down, plus those that ended this frame
Touch touch(int index);                         // 0: the first finger; fault when out of range
bool pointer_pressed();                         // the primary pointer went down this frame
bool pointer_released();                        // it went up (or was cancelled) this frame
bool pointer_held();                            // it is down now
Vec2 pointer_position();                        // its last position, screen pixels

// ---- Virtual axes ----
float axis(std::string_view name);              // "Mouse X", "Mouse Y" or a registered axis; 0 if unknown
using AxisSource = std::function<float()>;      // read when the axis is asked for
int register_axis(std::string name, AxisSource source);  // on-screen controls; returns an id
void unregister_axis(int id);
float axis_scale();                             // default kDefaultAxisScale
void set_axis_scale(float scale);               // authored input scale of the pointer axes

// ---- Backends ----
void push_pointer(int finger, PointerAction action, Vec2 position);  // queued until the next latch

// ---- Recording: the events each latch consumed, replayable through push_pointer ----
struct PointerEvent {
  int finger = 0;
  PointerAction action = PointerAction::move;
  Vec2 position{0};
};
struct InputFrame {
  long long frame = 0;                          // engine frame count of the latch
  std::vector<PointerEvent> events;
  nlohmann::json to_json() const;
  static InputFrame from_json(const nlohmann::json& j);  // missing or bad entries are skipped
};
const InputFrame& last_frame();                 // valid until the next latch

// ---- Scripted input for the headless driver: one step per frame, in order ----
//   input::script().press({540, 400}).drag_to({700, 600}, 10).hold(2).release();
class Script {
 public:
  Script& press(Vec2 position, int finger = 0);  // one frame: the finger goes down
  Script& drag_to(Vec2 position, int frames);    // `frames` frames of even moves to position
  Script& hold(int frames = 1);                  // frames with no event (stationary, or idle)
  Script& release();                             // one frame: the finger lifts where it is
  Script& cancel();                              // one frame: the touch is cancelled
  bool done() const { return next_ >= steps_.size(); }  // every step consumed
  void clear();

  std::vector<PointerEvent> next_step();         // used by the latch

 private:
  std::vector<std::vector<PointerEvent>> steps_;  // front first
  std::size_t next_ = 0;
  Vec2 cursor_{0};
  int finger_ = 0;
};
Script& script();                               // the one scripted source, consumed by the latch

}  // namespace tb::input
