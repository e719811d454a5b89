#include "state_out.h"

#include <fstream>

#include "core/preferences.h"
#include "flow/game_state.h"
#include "opponents/encounter_state.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "weapon/weapon_state.h"

namespace tb::app {

nlohmann::json collect_state(long long frames) {
  nlohmann::json s;
  Scene* scene = engine().scene();
  s["scene"] = scene ? scene->name() : "";
  s["frames"] = frames;
  nlohmann::json stored = nlohmann::json::object();
  for (const Preferences::Key& key : Preferences::Keys()) {
    if (key.float_field)
      stored[key.name] = prefs::get_float(key.name, key.fallback);
    else
      stored[key.name] = prefs::get_int(key.name, int(key.fallback));
  }
  s["prefs"] = stored;
  s["game"] = game_state();
  s["weapon"] = weapon_state();
  s["encounter"] = encounter_state();
  s["errors"] = log_error_count();
  return s;
}

bool write_state(const std::string& path, long long frames) {
  std::ofstream out(path, std::ios::trunc);
  if (!out) {
    log_error("cannot write the state file " + path);
    return false;
  }
  out << collect_state(frames).dump(2) << "\n";
  // A full disk shows only when the buffer goes out.
  out.flush();
  if (!out) log_error("writing the state file " + path + " failed");
  return bool(out);
}

}  // namespace tb::app
