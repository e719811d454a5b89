/*
 * Collects pointer events from backends and from the script into one queue, then turns them once a
 * frame into finger state that stays fixed until the next latch. The latch consumes the queue in
 * order, updates the fingers, and derives from them the sorted touch list and the primary
 * pointer's movement; the query functions only read those results. All of it lives in one engine
 * subsystem, created on first use. The events a latch consumed are kept as a frame that can be
 * turned into JSON and back.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"
#include "platform/scene/handle.h"

namespace tb::input {
namespace {

struct Finger {
  bool down = false;
  bool began = false;        // this frame
  bool ended = false;        // this frame
  bool cancelled = false;
  Vec2 position{0};
  Vec2 latched{0};           // position at the previous latch
  // Number of the finger's latest press, from a growing counter; it sorts the touch list.
  unsigned long long order = 0;
};

struct Axis {
  int id;
  std::string name;
  AxisSource source;
};

class InputSystem : public Subsystem {
 public:
  // The first call creates the system and registers it with the engine, so no latch happens before
  // something here has been used.
  static InputSystem& get() {
    static InputSystem* instance = [] {
      auto* s = new InputSystem();
      engine().add_subsystem(s);
      return s;
    }();
    return *instance;
  }

  void latch_input() override {
    // The script's step goes behind events already pushed by a backend, and both then follow the
    // same rules.
    for (const PointerEvent& e : script_.next_step()) queue_.push_back(e);
    // These flags describe one frame only, so they are cleared before events are applied; `down`
    // carries over.
    for (Finger& f : fingers_) f.began = f.ended = f.cancelled = false;
    frame_.frame = engine().clock().frame;
    frame_.events.clear();

    std::size_t used = 0;
    // `used` counts events taken from the front, whether applied or dropped. After a break it
    // points at the event that must wait.
    for (; used < queue_.size(); ++used) {
      const PointerEvent& e = queue_[used];
      // A finger outside 0..9 is dropped and not recorded, but still counts as used, so it cannot
      // block the queue.
      if (e.finger < 0 || e.finger >= kMaxFingers) continue;
      Finger& f = fingers_[std::size_t(e.finger)];
      // True for a down on a lifted finger, or an up or cancel on one that is down. A repeated
      // down or a stray up changes only the position.
      const bool changes_contact = e.action == PointerAction::down ? !f.down : e.action != PointerAction::move && f.down;
      // With down and up queued together, this frame takes the down and stops at the up, which the
      // next frame takes. Other fingers' later events wait too, which keeps the overall order.
      if (changes_contact && (f.began || f.ended)) break;  // one contact change per finger and frame
      frame_.events.push_back(e);
      f.position = e.position;
      if (!changes_contact) continue;
      if (e.action == PointerAction::down) {
        f.down = f.began = true;
        f.latched = e.position;
        f.order = ++sequence_;
      } else {
        f.down = false;
        f.ended = true;
        f.cancelled = e.action == PointerAction::cancel;
      }
    }
    queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(used));

    touches_.clear();
    for (int i = 0; i < kMaxFingers; ++i) {
      const Finger& f = fingers_[std::size_t(i)];
      // A finger that lifted this frame is still listed once; the next latch clears `ended` and it
      // drops out.
      if (!f.down && !f.ended) continue;
      Touch t;
      t.finger = i;
      t.position = f.position;
      // A new press may land far from the finger's last position, and that jump must not count as
      // movement.
      t.delta = f.began ? Vec2(0) : f.position - f.latched;
      // The order of tests matters: a cancel sets both `ended` and `cancelled`, so cancelled is
      // tested before ended, and both come before movement.
      t.phase = f.began       ? TouchPhase::began
                : f.cancelled ? TouchPhase::cancelled
                : f.ended     ? TouchPhase::ended
                : t.delta != Vec2(0) ? TouchPhase::moved
                                     : TouchPhase::stationary;
      touches_.push_back(t);
    }
    // Press order is unique: a plain sort, no heap buffer.
    std::sort(touches_.begin(), touches_.end(), [&](const Touch& a, const Touch& b) {
      return fingers_[std::size_t(a.finger)].order < fingers_[std::size_t(b.finger)].order;
    });
    const Finger& primary = fingers_[0];
    // Moves of a lifted finger 0 update its position as well, so this can be nonzero without
    // contact.
    pointer_delta_ = primary.began ? Vec2(0) : primary.position - primary.latched;
    // Must come after all deltas are taken, since they measure from the previous frame's value.
    for (Finger& f : fingers_) f.latched = f.position;
  }

  // The axis id and press counters keep running, so an id from before a reset cannot remove an
  // axis registered after it.
  void reset() override {
    fingers_ = {};
    queue_.clear();
    touches_.clear();
    axes_.clear();
    warned_.clear();
    frame_ = {};
    pointer_delta_ = Vec2(0);
    scale_ = kDefaultAxisScale;
    script_.clear();
  }

  std::array<Finger, kMaxFingers> fingers_{};
  std::vector<PointerEvent> queue_;
  std::vector<Touch> touches_;
  std::vector<Axis> axes_;
  std::set<std::string, std::less<>> warned_;
  InputFrame frame_;
  Vec2 pointer_delta_{0};
  float scale_ = kDefaultAxisScale;
  int next_axis_id_ = 1;
  unsigned long long sequence_ = 0;
  Script script_;
};

InputSystem& sys() { return InputSystem::get(); }

const char* action_name(PointerAction a) {
  switch (a) {
    case PointerAction::down: return "down";
    case PointerAction::move: return "move";
    case PointerAction::up: return "up";
    case PointerAction::cancel: return "cancel";
  }
  return "move";
}

}  // namespace

int touch_count() { return int(sys().touches_.size()); }

Touch touch(int index) {
  const auto& t = sys().touches_;
  if (index < 0 || index >= int(t.size()))
    raise_fault("touch " + std::to_string(index) + " of " + std::to_string(t.size()));
  return t[std::size_t(index)];
}

bool pointer_pressed() { return sys().fingers_[0].began; }
bool pointer_released() { return sys().fingers_[0].ended; }
bool pointer_held() { return sys().fingers_[0].down; }
Vec2 pointer_position() { return sys().fingers_[0].position; }

// Registered axes are searched in registration order, so the first of two with the same name
// answers. One with an empty source reads 0.
float axis(std::string_view name) {
  InputSystem& s = sys();
  for (const Axis& a : s.axes_)
    if (a.name == name) return a.source ? a.source() : 0.0f;
  // With a scale of 0.1 and a reference scale of 2, a 30 pixel move reads as 30 * 0.1 / 2 = 1.5.
  const float to_reference = s.scale_ / screen::reference_scale();
  if (name == "Mouse X") return s.pointer_delta_.x * to_reference;
  if (name == "Mouse Y") return s.pointer_delta_.y * to_reference;
  // insert() reports true only for a name not yet in the set, so a name polled each frame warns
  // once until reset.
  if (s.warned_.insert(std::string(name)).second) log_warning("input: no axis named \"" + std::string(name) + "\"");
  return 0;
}

int register_axis(std::string name, AxisSource source) {
  InputSystem& s = sys();
  s.axes_.push_back({s.next_axis_id_, std::move(name), std::move(source)});
  return s.next_axis_id_++;
}

void unregister_axis(int id) {
  std::erase_if(sys().axes_, [id](const Axis& a) { return a.id == id; });
}

float axis_scale() { return sys().scale_; }
void set_axis_scale(float scale) { sys().scale_ = scale; }

void push_pointer(int finger, PointerAction action, Vec2 position) {
  // The finger index is not checked here; the latch drops bad ones.
  sys().queue_.push_back({finger, action, position});
}

const InputFrame& last_frame() { return sys().frame_; }

nlohmann::json InputFrame::to_json() const {
  nlohmann::json events_json = nlohmann::json::array();
  for (const PointerEvent& e : events)
    events_json.push_back({{"finger", e.finger}, {"action", action_name(e.action)}, {"x", e.position.x}, {"y", e.position.y}});
  return {{"frame", frame}, {"events", events_json}};
}

// Input that is not an object gives an empty frame. An event needs a known action to be kept; a
// missing finger or coordinate stays at its default of 0.
InputFrame InputFrame::from_json(const nlohmann::json& j) {
  InputFrame f;
  if (!j.is_object()) return f;
  if (j.contains("frame") && j["frame"].is_number_integer()) f.frame = j["frame"].get<long long>();
  if (!j.contains("events") || !j["events"].is_array()) return f;
  for (const auto& e : j["events"]) {
    if (!e.is_object() || !e.contains("action") || !e["action"].is_string()) continue;
    PointerEvent p;
    const std::string action = e["action"].get<std::string>();
    bool known = false;
    // Comparing with action_name() keeps reading and writing on the same spellings.
    for (PointerAction a : {PointerAction::down, PointerAction::move, PointerAction::up, PointerAction::cancel})
      if (action == action_name(a)) {
        p.action = a;
        known = true;
      }
    if (!known) continue;
    if (e.contains("finger") && e["finger"].is_number_integer()) p.finger = e["finger"].get<int>();
    if (e.contains("x") && e["x"].is_number()) p.position.x = e["x"].get<float>();
    if (e.contains("y") && e["y"].is_number()) p.position.y = e["y"].get<float>();
    f.events.push_back(p);
  }
  return f;
}

// ---- Script ----

Script& Script::press(Vec2 position, int finger) {
  // Remembered so that later drags, releases and cancels act on this finger from this position.
  finger_ = finger;
  cursor_ = position;
  steps_.push_back({{finger, PointerAction::down, position}});
  return *this;
}

Script& Script::drag_to(Vec2 position, int frames) {
  // At least one step, so the division below is defined and the drag reaches its end.
  frames = std::max(1, frames);
  const Vec2 from = cursor_;
  for (int i = 1; i <= frames; ++i)
    steps_.push_back({{finger_, PointerAction::move, from + (position - from) * (float(i) / float(frames))}});
  cursor_ = position;
  return *this;
}

Script& Script::hold(int frames) {
  // An empty step still takes up one frame.
  for (int i = 0; i < frames; ++i) steps_.emplace_back();
  return *this;
}

Script& Script::release() {
  steps_.push_back({{finger_, PointerAction::up, cursor_}});
  return *this;
}

Script& Script::cancel() {
  steps_.push_back({{finger_, PointerAction::cancel, cursor_}});
  return *this;
}

void Script::clear() {
  steps_.clear();
  next_ = 0;
  cursor_ = Vec2(0);
  finger_ = 0;
}

// Consumed steps stay as emptied slots until the script runs out, so steps added meanwhile simply
// follow at the end.
std::vector<PointerEvent> Script::next_step() {
  if (done()) {
    steps_.clear();  // the cursor stays, so a later drag goes on from where this one ended
    next_ = 0;
    return {};
  }
  return std::move(steps_[next_++]);
}

Script& script() { return sys().script_; }

}  // namespace tb::input
