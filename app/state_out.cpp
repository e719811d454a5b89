/*
 * Takes a snapshot of the running game as JSON and writes it to a file. Each part looks up the
 * live singletons or the scene for itself and puts null where an object is missing, so a snapshot
 * can be taken in a scene without a level. It only reads the game, and has to run while the scene
 * is still loaded.
 */
#include "state_out.h"

#include <fstream>

#include "core/preferences.h"
#include "flow/game_manager.h"
#include "opponents/opponent_controller.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/engine.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

namespace tb::app {

nlohmann::json game_state() {
  GameManager* gm = GameManager::Instance().get();
  if (!gm) return nullptr;
  nlohmann::json out = {{"gameFail", gm->gameFail},
                        {"levelCompleted", gm->levelCompleted},
                        {"aliveOpponents", gm->aliveOpponents},
                        {"totalOpponents", gm->totalOpponents},
                        {"currentLevelIndex", gm->currentLevelIndex},
                        {"levelText", nullptr}};
  // The label stays null, as set above, unless both the UI manager and its text exist.
  if (UiManager* ui = UiManager::Instance().get())
    if (Text* label = ui->levelText.get()) out["levelText"] = label->text;
  return out;
}

nlohmann::json weapon_state() {
  ThrowWeaponController* w = ThrowWeaponController::Instance().get();
  if (!w) return nullptr;
  // While move is false the weapon counts as in hand, whatever pullBack says; pullBack only tells
  // the way back from the way out.
  const char* state = !w->move ? "in_hand" : w->pullBack ? "returning" : "out";
  const Vec3 p = w->transform().position();
  return {{"state", state},
          {"position", {p.x, p.y, p.z}},
          {"movementLocked", w->movementLocked},
          {"move", w->move},
          {"cash", w->cash}};
}

nlohmann::json encounter_state() {
  nlohmann::json s;
  ThrowWeaponController* weapon = ThrowWeaponController::Instance().get();
  Transform* group = weapon ? weapon->currentGroup.get() : nullptr;
  s["currentGroup"] = group ? nlohmann::json(group->object().name()) : nlohmann::json(nullptr);
  // Made an array at once, so that a scene without live opponents gives [] and not null.
  nlohmann::json opponents = nlohmann::json::array();
  if (Scene* scene = engine().scene())
    for (OpponentController* o : scene->find_all_of<OpponentController>()) {
      if (!o->alive) continue;
      // Health is read from the fill of the opponent's bar, so an opponent without a bar is still
      // listed, with null.
      const Image* bar = o->health.get();
      opponents.push_back({{"name", o->object().name()},
                           {"health", bar ? nlohmann::json(bar->fill_amount()) : nlohmann::json(nullptr)}});
    }
  s["opponents"] = opponents;
  UiManager* ui = UiManager::Instance().get();
  const Image* filler = ui ? ui->playerFiller.get() : nullptr;
  s["playerHealth"] = filler ? nlohmann::json(filler->fill_amount()) : nlohmann::json(nullptr);
  return s;
}

nlohmann::json collect_state(long long frames) {
  nlohmann::json s;
  Scene* scene = engine().scene();
  s["scene"] = scene ? scene->name() : "";
  s["frames"] = frames;
  // Starts as an object so that it would be {} and not null without keys.
  nlohmann::json stored = nlohmann::json::object();
  for (const Preferences::Key& key : Preferences::Keys()) {
    // The key decides which typed getter is used; a value never stored appears as the key's
    // fallback, cut to a whole number for the integer keys.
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
  // The stream keeps its failed state, so a write that failed before the flush is reported here
  // too, and the return value covers both.
  if (!out) log_error("writing the state file " + path + " failed");
  return bool(out);
}

}  // namespace tb::app
