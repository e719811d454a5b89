#pragma once
// The --state-out file: one JSON object describing the game at exit, for tests and reviewers.
#include <string>

#include <nlohmann/json.hpp>

namespace tb::app {

// {"gameFail", "levelCompleted", "aliveOpponents", "totalOpponents", "currentLevelIndex",
//  "levelText"}, or null when the active scene has no GameManager.
nlohmann::json game_state();
// {"state": "in_hand" | "out" | "returning", "position": [x, y, z], "movementLocked", "move",
//  "cash"}; null when the scene has no weapon controller.
nlohmann::json weapon_state();
// {"currentGroup": name or null, "opponents": [{"name", "health"} for every live opponent],
//  "playerHealth": fill of the player's bar or null}.
nlohmann::json encounter_state();

nlohmann::json collect_state(long long frames);                 // scene, frames, progress, game
bool write_state(const std::string& path, long long frames);   // false (and logged) on failure

}  // namespace tb::app
