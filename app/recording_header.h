#pragma once
// What a recording carries besides its input, so that it replays alone: the build that made it,
// the random seed and the stored values at the start. Written as the recording's first line.
#include <string>

namespace tb::app {

std::string recording_header(unsigned seed);  // of the store as it stands now

// Starts the replay of `path` and restores its seed and stored values; false (with an error line
// naming the file) when the file is unreadable, damaged, or from another build or an older format.
bool start_recorded_session(const std::string& path, unsigned& seed);

}  // namespace tb::app
