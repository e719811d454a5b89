/*
 * Writes each frame's latched input to a file as JSON lines and feeds such files back as pointer
 * events. Recording hangs on the engine's input phase: after the input system has latched, a
 * second subsystem reads its touches and events and writes one line. Replay parses and checks the
 * whole text first, then hands out one frame's events and presses per recording_frame() call,
 * ahead of the engine frame that latches them. Positions are converted to reference space on
 * writing and to screen pixels on loading. Both directions share one recorder object, and its
 * reset ends both.
 */
#include "platform/input/recording.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"

namespace tb::input {
namespace {

const char* phase_name(TouchPhase p) {
  switch (p) {
    case TouchPhase::began: return "began";
    case TouchPhase::moved: return "moved";
    case TouchPhase::stationary: return "stationary";
    case TouchPhase::ended: return "ended";
    case TouchPhase::cancelled: return "cancelled";
  }
  return "stationary";
}

Vec2 screen_centre() { return Vec2(float(screen::width()), float(screen::height())) * 0.5f; }
Vec2 reference_centre() { return Vec2(screen::kReferenceWidth, screen::kReferenceHeight) * 0.5f; }
// Maps around the centres, not the corners: at a reference scale of 2, a point 100 pixels right of
// the screen centre lands 50 right of the reference centre.
Vec2 to_reference(Vec2 p) { return (p - screen_centre()) / screen::reference_scale() + reference_centre(); }
// Exact inverse of to_reference() apart from rounding, as long as the screen size is the same.
Vec2 to_screen(Vec2 p) { return (p - reference_centre()) * screen::reference_scale() + screen_centre(); }

struct ReplayFrame {
  std::vector<PointerEvent> events;
  std::vector<std::string> presses;
};

// Writes after the input latch so each line holds exactly what the frame consumed.
class Recorder : public Subsystem {
 public:
  static Recorder& get() {
    static Recorder* instance = [] {
      touch_count();  // the input latch must be registered first: we read what it latched
      auto* r = new Recorder();
      engine().add_subsystem(r);
      return r;
    }();
    return *instance;
  }

  // Writes a line even for a frame without input, so line numbers and frames stay in step.
  void latch_input() override {
    if (!out_) return;
    nlohmann::json touches = nlohmann::json::array();
    for (int i = 0; i < touch_count(); ++i) {
      const Touch t = touch(i);
      const Vec2 p = to_reference(t.position);
      touches.push_back({{"finger", t.finger}, {"phase", phase_name(t.phase)}, {"x", p.x}, {"y", p.y}});
    }
    // The input layer's own JSON is reused for the events; only the coordinates are rewritten,
    // from screen to reference space.
    nlohmann::json events = last_frame().to_json()["events"];
    for (auto& e : events) {
      const Vec2 p = to_reference({e["x"].get<float>(), e["y"].get<float>()});
      e["x"] = p.x;
      e["y"] = p.y;
    }
    // Counts from 0 at the start of the recording, not from the engine's frame number.
    nlohmann::json line = {{"frame", recorded_++}, {"touches", touches}, {"events", events}};
    if (!presses_.empty()) line["presses"] = presses_;
    // Cleared once written, so a press is not repeated. One noted after this point goes on the
    // next frame's line.
    presses_.clear();
    *out_ << line.dump() << '\n';
  }

  void reset() override {
    // Closes the file first, so lines still buffered are written out before the rest is dropped.
    stop();
    replay_.clear();
    header_.clear();
    next_ = 0;
    replaying_ = false;
    handler_ = nullptr;
  }

  // False when what was recorded did not all reach the file.
  bool stop() {
    bool ok = true;
    if (out_) {
      // Stream errors stick, so after the flush one test covers every earlier write as well. With
      // no file open, stop() returns true.
      out_->flush();
      ok = bool(*out_);
      if (!ok) log_error("record: writing " + path_ + " failed; the recording is incomplete");
    }
    out_.reset();
    presses_.clear();
    recorded_ = 0;
    return ok;
  }

  std::unique_ptr<std::ofstream> out_;
  std::string path_;
  long long recorded_ = 0;
  std::vector<std::string> presses_;
  std::vector<ReplayFrame> replay_;
  std::string header_;
  std::size_t next_ = 0;
  bool replaying_ = false;
  PressHandler handler_;
};

constexpr long long kMaxReplayFrames = 1'000'000;  // over four hours at 60 frames a second

// Leaves `out` untouched when the word is unknown.
bool parse_action(const std::string& s, PointerAction& out) {
  if (s == "down") out = PointerAction::down;
  else if (s == "move") out = PointerAction::move;
  else if (s == "up") out = PointerAction::up;
  else if (s == "cancel") out = PointerAction::cancel;
  else return false;
  return true;
}

}  // namespace

bool start_recording(const std::string& path, const std::string& header) {
  Recorder& r = Recorder::get();
  // Ends a running recording first, which also sets the frame count to 0 and drops pending
  // presses. If the new file cannot be opened, none is running.
  r.stop();
  auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
  if (!*file) {
    log_error("record: cannot write " + path);
    return false;
  }
  if (!header.empty()) *file << header << '\n';
  r.out_ = std::move(file);
  r.path_ = path;
  return true;
}

bool start_replay(const std::string& path) {
  std::error_code ec;
  // Opening a directory as a stream can succeed on some platforms, so the kind of file is tested
  // first; the error_code form does not throw.
  if (!std::filesystem::is_regular_file(path, ec)) {
    log_error("replay: " + path + " is not a recording file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log_error("replay: cannot read " + path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return start_replay_text(text.str(), path);
}

// Everything is parsed into locals and installed only at the end, so a malformed text leaves the
// current replay as it was.
bool start_replay_text(std::string_view recording, const std::string& path) {
  Recorder& r = Recorder::get();
  std::istringstream in{std::string(recording)};
  std::vector<ReplayFrame> frames;
  std::string header;
  std::string text;
  for (int line_no = 1; std::getline(in, text); ++line_no) {
    // Blank lines are skipped but counted, so error messages give the true line. A header must be
    // on the very first line.
    if (text.empty()) continue;
    auto fail = [&](const std::string& why) {
      log_error("replay: " + path + ":" + std::to_string(line_no) + ": " + why);
      return false;
    };
    // With exceptions turned off, bad JSON gives a discarded value, which is not an object and so
    // fails the frame check below.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (line_no == 1 && j.is_object() && j.contains("recording")) {
      header = text;
      continue;
    }
    if (!j.is_object() || !j.contains("frame") || !j["frame"].is_number_integer()) return fail("not a frame line");
    const long long frame = j["frame"].get<long long>();
    // The last stored frame has index size - 1. After frame 5, another 5 or anything higher passes
    // and 4 fails. The cast comes before the subtraction so that an empty list gives -1.
    if (frame < 0 || frame < (long long)frames.size() - 1) return fail("frames out of order");
    // Every frame gets a slot: a frame number far past any session would take all memory.
    if (frame >= kMaxReplayFrames) return fail("frame " + std::to_string(frame) + " is past the longest replay (" +
                                               std::to_string(kMaxReplayFrames) + " frames)");
    // Gaps become empty frames: after frame 0, frame 3 also creates 1 and 2. A repeated number
    // adds its events to the same slot.
    frames.resize(std::size_t(frame) + 1);
    ReplayFrame& f = frames.back();
    // A missing key counts as an empty list.
    const auto list = [&](const char* key) {
      const auto it = j.find(key);
      return it == j.end() ? nlohmann::json::array() : *it;
    };
    const nlohmann::json events = list("events"), presses = list("presses");
    if (!events.is_array() || !presses.is_array()) return fail("events and presses are lists");
    for (const auto& e : events) {
      PointerEvent pe;
      if (!e.is_object() || !e.contains("x") || !e.contains("y") || !e["x"].is_number() || !e["y"].is_number())
        return fail("bad event: it needs x and y numbers");
      const auto action = e.find("action");
      if (action == e.end() || !action->is_string() || !parse_action(action->get<std::string>(), pe.action))
        return fail("bad event: its action is not down, move, up or cancel");
      const auto finger = e.find("finger");
      // The bound matches kMaxFingers, and the value is tested as long long before it is narrowed
      // to int.
      if (finger != e.end() && (!finger->is_number_integer() || finger->get<long long>() < 0 || finger->get<long long>() > 9))
        return fail("bad event: its finger is not a number from 0 to 9");
      pe.finger = finger == e.end() ? 0 : finger->get<int>();
      // Uses the screen size at load time; the stored events are not converted again when pushed.
      pe.position = to_screen({e["x"].get<float>(), e["y"].get<float>()});
      f.events.push_back(pe);
    }
    for (const auto& p : presses) {
      if (!p.is_string()) return fail("a press names a button");
      f.presses.push_back(p.get<std::string>());
    }
  }
  r.replay_ = std::move(frames);
  r.header_ = std::move(header);
  r.next_ = 0;
  r.replaying_ = true;
  return true;
}

void recording_frame() {
  Recorder& r = Recorder::get();
  // Past the end this does nothing, so calling it each frame is fine with or without a replay.
  if (!r.replaying_ || r.next_ >= r.replay_.size()) return;
  const ReplayFrame& f = r.replay_[r.next_++];
  // Only queues the events; the latch of the following engine frame applies them.
  for (const PointerEvent& e : f.events) push_pointer(e.finger, e.action, e.position);
  if (r.handler_)
    for (const std::string& name : f.presses) r.handler_(name);
}

bool stop_recording() { return Recorder::get().stop(); }
const std::string& replay_header() { return Recorder::get().header_; }
// Stays true after the last frame until reset; replay_finished() tells when the frames have run
// out.
bool is_replaying() { return Recorder::get().replaying_; }
bool replay_finished() {
  const Recorder& r = Recorder::get();
  return r.replaying_ && r.next_ >= r.replay_.size();
}

void record_press(const std::string& button) {
  Recorder& r = Recorder::get();
  // Without an open file the press is ignored, so nothing piles up between recordings.
  if (r.out_) r.presses_.push_back(button);
}

void set_replay_press_handler(PressHandler handler) { Recorder::get().handler_ = std::move(handler); }

}  // namespace tb::input
