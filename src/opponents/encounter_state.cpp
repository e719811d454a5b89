/*
 * Takes a JSON snapshot of the running encounter, reading the weapon, the scene and the UI without
 * changing them; a missing group or health bar becomes null.
 */
#include "opponents/encounter_state.h"

#include "opponents/opponent_controller.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

nlohmann::json encounter_state() {
  nlohmann::json s;
  ThrowWeaponController* weapon = ThrowWeaponController::Instance().get();
  Transform* group = weapon ? weapon->currentGroup.get() : nullptr;
  s["currentGroup"] = group ? nlohmann::json(group->object().name()) : nlohmann::json(nullptr);
  // Created as an array so that without a scene or living opponents the result is an empty list,
  // not null.
  nlohmann::json opponents = nlohmann::json::array();
  if (Scene* scene = engine().scene())
    for (OpponentController* o : scene->find_all_of<OpponentController>()) {
      // Only the alive flag decides; an opponent without a bar is still listed.
      if (!o->alive) continue;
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

}  // namespace tb
