#pragma once
// The weapon's part of --state-out: {"state": "in_hand" | "out" | "returning", "position": [x, y, z],
// "movementLocked", "move", "cash"}; null when the scene has no weapon controller.
#include <nlohmann/json.hpp>

namespace tb {

nlohmann::json weapon_state();

}  // namespace tb
