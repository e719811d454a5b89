#pragma once
// Start-up and the fixed-frame loop of headless autoplay: the one loop of the app, the sweep,
// the benchmarks and the bot's end-to-end tests.
// Notes: the caller sets the content root, the data directory and the random seed first, as
//        main() does; frames use headless::kFrameTime.
#include <functional>
#include <string>

namespace tb::bot {
class Autoplay;
}

namespace tb::app {

// Loads the physics layers (a warning when they cannot be read) and opens the content's start
// scene; false, with `error` set, when no start scene opens.
bool open_start_scene(std::string& error);
// One frame: the bot looks, the engine steps, the bot counts the time.
void play_frame(bot::Autoplay& player);
// Plays until the bot is done or `max_frames` (when >= 0) have run; `before(frame)` runs ahead of
// each frame and `after(frame)` behind it, frames counting from 1. Returns the frames played.
long long play(bot::Autoplay& player, long long max_frames = -1, const std::function<void(long long)>& before = {},
               const std::function<void(long long)>& after = {});

}  // namespace tb::app
