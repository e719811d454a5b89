#pragma once
// The play scene's flow state for tools: GameManager's flags and counters and the level label.
#include <nlohmann/json.hpp>

namespace tb {

// {"gameFail", "levelCompleted", "aliveOpponents", "totalOpponents", "currentLevelIndex",
//  "levelText"}, or null when the active scene has no GameManager.
nlohmann::json game_state();

}  // namespace tb
