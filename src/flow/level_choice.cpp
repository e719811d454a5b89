// Which level the stored progress plays, and its creation under the level holder.
#include <string>

#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "flow/player_links.h"
#include "weapon/throw_weapon_controller.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "ui/ui_manager.h"

namespace tb {

// Although const, this writes through self: currentLevelIndex on each successful choice, bossIndex
// when a boss is pending. In test mode it also overwrites the stored Level. An empty result means
// no level can be chosen.
std::string GameManager::LevelPath() const {
  Preferences& prefs = *Preferences::Instance();
  auto& self = const_cast<GameManager&>(*this);
  if (totalLevels < 1) {
    log_error("GameManager: totalLevels is " + std::to_string(totalLevels) + "; no level can be chosen");
    return "";
  }
  // Stored values are not trusted: a negative Level still picks an authored level.
  int index = 0;
  if (testing && testLevelNo >= 1) {
    // testLevelNo counts from 1 while the stored Level counts from 0. With 10 levels, testLevelNo
    // 10 gives 0 here, which becomes 10 below, and Level is stored as 9.
    index = testLevelNo % totalLevels;
    prefs.Level(testLevelNo - 1);
  } else {
    if (testing) log_error("GameManager: testLevelNo " + std::to_string(testLevelNo) + " is below 1; playing the stored level");
    // The double modulo keeps the result in 1 to totalLevels even for a negative Level. With 10
    // levels, Level 12 plays level 3 and Level -1 plays level 10.
    index = (prefs.Level() % totalLevels + totalLevels) % totalLevels + 1;
  }
  if (index == 0) index = totalLevels;
  self.currentLevelIndex = index;

  if (prefs.BossLevel() != 0) {
    // LevelComplete leaves Level unchanged while a boss is pending, so bosses come at Level 4, 9,
    // 14 and so on, and parity alternates them: 4 gives MonsterB2, 9 gives MonsterB1.
    const bool odd = prefs.Level() % 2 != 0;
    self.bossIndex = odd ? 1 : 2;
    return odd ? "FinalizedLevels/MonsterB1" : "FinalizedLevels/MonsterB2";
  }
  return "FinalizedLevels/Level" + std::to_string(currentLevelIndex);
}

void GameManager::ShowLevelLabel() {
  const Preferences& prefs = *Preferences::Instance();
  Text& label = *UiManager::Instance()->levelText;
  label.text = prefs.BossLevel() != 0 ? "BOSS " : "LEVEL " + std::to_string(prefs.Level() + 1LL);
}

void GameManager::LoadLevel() {
  if (currentLevel) destroy_now(*currentLevel);
  currentLevel.reset(nullptr);
  ReferenceManager& refs = *ReferenceManager::Instance();
  const Preferences& prefs = *Preferences::Instance();

  // The path is chosen before ShowLevelLabel runs because test mode rewrites Level, and the label
  // must show the rewritten number.
  const std::string path = LevelPath();
  if (path.empty()) return;
  if (prefs.BossLevel() != 0) {
    refs.playerTargetPoint->object().set_active(true);
    if (ThrowWeaponController* w = flow_links::weapon()) w->StopMovement();
    log_info("GameManager: boss level " + std::to_string(bossIndex));
  }
  ShowLevelLabel();

  SceneObject* level = resources::load(path);
  if (!level) {
    log_error("GameManager: level template \"" + path + "\" is missing or invalid; staying on the home screen");
    return;
  }
  SceneObject& copy = instantiate(*level, &*refs.levelHolder);
  // The old level is already destroyed, so currentLevel is empty after a failed load and is set
  // only once a new copy exists. The copy is then left inactive.
  currentLevel.reset(&copy);
  copy.set_active(false);
}

}  // namespace tb
