#include "opponents/player_harm.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "flow/game_manager.h"
#include "ui/ui_manager.h"

namespace tb {

float LowerPlayerHealth(Component& owner, int chances) {
  GameManager& gm = *GameManager::Instance();
  UiManager& ui = *UiManager::Instance();
  SoundManager::Play(&SoundManager::pain4);
  Show(ui.bloodScreen);
  invoke(owner, "bloodScreenOff", gm.bloodBlinkTime);
  Image& filler = *ui.playerFiller;
  // A tuning of 0 chances must not divide by zero: one blow then takes all.
  filler.set_fill_amount(filler.fill_amount() - 1.0f / float(std::max(1, chances)));
  SoundManager::Play(&SoundManager::bodyHit);
  ui.PlayerHealthBarEffect();
  return filler.fill_amount();
}

}  // namespace tb
