#pragma once
// Input recording: every frame's latched input written as one JSON line, and played back.
//   {"frame": 12, "touches": [{"finger": 0, "phase": "moved", "x": 540, "y": 700}],
//    "events": [{"finger": 0, "action": "move", "x": 540, "y": 700}], "presses": ["Play"]}
// Notes: positions are in the 1080 x 1920 reference space (origin bottom left, y up), so a file
//        recorded in a window replays headless and back. `frame` counts from the first frame after
//        start_recording / start_replay. Replay pushes each frame's events before that frame's
//        latch, so with the same seed and fixed frame time the run repeats exactly; "touches" is
//        for reading only. Call recording_frame() once before every engine().frame().
//        Recording and replay end at engine().reset(); a replay past its last line does nothing.
//        A first line holding the key "recording" is the file's header: what else shapes the run,
//        written by whoever records (the app: version, seed, stored values) and handed back on
//        replay; the input layer neither reads nor needs it.
#include <functional>
#include <string>
#include <string_view>

namespace tb::input {

// Truncates the file and writes `header` (a JSON object with "recording", or empty for none) as
// its first line; false when it cannot open it.
bool start_recording(const std::string& path, const std::string& header = "");
bool start_replay(const std::string& path);     // reads it whole; false when unreadable or malformed
// The same from text already read; `path` names it in error lines.
bool start_replay_text(std::string_view recording, const std::string& path);
void recording_frame();                          // per-frame hook: replays this frame's events and presses
bool stop_recording();                           // flush and close the file; false when writing failed
bool is_replaying();
bool replay_finished();                          // every recorded frame has been pushed
const std::string& replay_header();              // the replay's header line, or empty

void record_press(const std::string& button);    // a button the app pressed by name this frame
using PressHandler = std::function<void(const std::string& button)>;
void set_replay_press_handler(PressHandler handler);  // presses found in the file go here

}  // namespace tb::input
