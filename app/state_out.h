#pragma once
// The --state-out file: one JSON object describing the game at exit, for tests and reviewers.
#include <string>

#include <nlohmann/json.hpp>

namespace tb::app {

nlohmann::json collect_state(long long frames);                 // scene, frames, progress, game
bool write_state(const std::string& path, long long frames);   // false (and logged) on failure

}  // namespace tb::app
