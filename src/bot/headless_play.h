#pragma once
// Start-up and the fixed-frame loop of headless autoplay, shared by the app and the benchmarks.
// Notes: the caller sets the content root, the data directory and the random seed first, as
//        main() does; frames use headless::kFrameTime.
#include <functional>
#include <string>

namespace tb::bot {

class Autoplay;

// Loads the physics layers (a warning when they cannot be read) and opens the content's start
// scene; false, with `error` set, when no start scene opens.
bool open_start_scene(std::string& error);
// One frame: the bot looks, the engine steps, the bot counts the time.
void play_frame(Autoplay& player);
// Plays until the bot is done or `max_frames` (when >= 0) have run; `before(frame)` runs ahead of
// each frame, frames counting from 1. Returns the frames played.
long long play(Autoplay& player, long long max_frames = -1, const std::function<void(long long)>& before = {});

}  // namespace tb::bot
