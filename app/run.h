#pragma once
// Running the game: picks the backend, opens the start scene, steps frames, applies scripted
// button presses, and writes the state file at exit.
#include <string>

#include "options.h"

namespace tb::app {

// Process exit code. `record_header` starts a --record file; a --replay has been started already.
int run_game(const Options& options, const std::string& record_header);

}  // namespace tb::app
