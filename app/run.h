#pragma once
// Running the game: picks the backend, opens the start scene, steps frames, applies scripted
// button presses, and writes the state file at exit.
#include "options.h"

namespace tb::app {

int run_game(const Options& options);  // process exit code

}  // namespace tb::app
