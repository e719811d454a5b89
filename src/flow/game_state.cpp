/*
 * Copies the live GameManager's flags and counters, and the level label when there is one, into a
 * fresh JSON object without changing the scene.
 */
#include "flow/game_state.h"

#include "flow/game_manager.h"
#include "ui/ui_manager.h"

namespace tb {

nlohmann::json game_state() {
  GameManager* gm = GameManager::Instance().get();
  if (!gm) return nullptr;
  nlohmann::json out = {{"gameFail", gm->gameFail},
                        {"levelCompleted", gm->levelCompleted},
                        {"aliveOpponents", gm->aliveOpponents},
                        {"totalOpponents", gm->totalOpponents},
                        {"currentLevelIndex", gm->currentLevelIndex},
                        {"levelText", nullptr}};
  // Without a UiManager or its label, levelText stays in the object as null.
  if (UiManager* ui = UiManager::Instance().get())
    if (Text* label = ui->levelText.get()) out["levelText"] = label->text;
  return out;
}

}  // namespace tb
