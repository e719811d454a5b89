#pragma once
// The encounter's part of --state-out: {"currentGroup": name or null, "opponents": [{"name",
// "health"} for every live opponent], "playerHealth": fill of the player's bar or null}.
#include <nlohmann/json.hpp>

namespace tb {

nlohmann::json encounter_state();

}  // namespace tb
