// GameManager's declaration, creation and start steps.
#include "flow/game_manager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/player_links.h"
#include "input/touch_ctrl.h"
#include "weapon/throw_weapon_controller.h"
#include "platform/content/content.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/type_builder.h"
#include "ui/ui_manager.h"

namespace tb {

namespace {

std::string check_tables(const GameManager& g) {
  if (g.totalLevels < 1) return "totalLevels must be at least 1";
  if (g.DamageUpgrades.empty() || g.BonusUpgrades.empty()) return "DamageUpgrades and BonusUpgrades must not be empty";
  if (g.CashRequiredForUpgrades.size() < std::max(g.DamageUpgrades.size(), g.BonusUpgrades.size()))
    return "CashRequiredForUpgrades needs at least as many entries as the longer upgrade table";
  return g.CheckTuning();
}

// Every level the count promises, and both bosses, are there to be played. Only the validator
// asks: a game missing one still starts and stays on the home screen when it comes to it.
std::string check_levels(const GameManager& g) {
  for (int n = 1; n <= g.totalLevels && n <= 1000; ++n)
    if (const std::string path = "FinalizedLevels/Level" + std::to_string(n); !resources::exists(path))
      return "totalLevels is " + std::to_string(g.totalLevels) + " but the level template " + path + " is missing";
  for (const char* boss : {"FinalizedLevels/MonsterB1", "FinalizedLevels/MonsterB2"})
    if (!resources::exists(boss)) return std::string("the boss level template ") + boss + " is missing";
  return "";
}

}  // namespace

TB_COMPONENT(GameManager) {
  t.priority(-500).singleton().check(&check_tables).validate(&check_levels);
  t.field("conflettiPos", &GameManager::conflettiPos);
  t.field("totalLevels", &GameManager::totalLevels);
  t.field("currentLevelIndex", &GameManager::currentLevelIndex);
  t.field("bossIndex", &GameManager::bossIndex);
  t.field("autoLoad", &GameManager::autoLoad);
  t.field("testing", &GameManager::testing);
  t.field("testLevelNo", &GameManager::testLevelNo);
  t.field("bossLevelPlayerChances", &GameManager::bossLevelPlayerChances);
  t.field("bossLevelBossChances", &GameManager::bossLevelBossChances);
  t.field("otherLevelPlayerChances", &GameManager::otherLevelPlayerChances);
  t.field("aliveOpponents", &GameManager::aliveOpponents);
  t.field("totalOpponents", &GameManager::totalOpponents);
  t.field("bloodBlinkTime", &GameManager::bloodBlinkTime);
  t.field("opponentChances", &GameManager::opponentChances);
  t.field("explosiveOppenentsMoveSpeed", &GameManager::explosiveOppenentsMoveSpeed);
  t.field("otherOppenentsMoveSpeed", &GameManager::otherOppenentsMoveSpeed);
  t.field("gameFail", &GameManager::gameFail);
  t.field("levelCompleted", &GameManager::levelCompleted);
  t.field("value", &GameManager::value);
  t.field("touchScript", &GameManager::touchScript);
  t.field("senText", &GameManager::senText, required);
  t.field("DamageUpgrades", &GameManager::DamageUpgrades);
  t.field("BonusUpgrades", &GameManager::BonusUpgrades);
  t.field("CashRequiredForUpgrades", &GameManager::CashRequiredForUpgrades);
  t.field("CashRequiredForUpgrades2", &GameManager::CashRequiredForUpgrades2);
  OpponentTuning::Declare(t);
  t.method("LoadLevel", &GameManager::LoadLevel);
  t.method("LoadFromTopToPlayBtn", &GameManager::LoadFromTopToPlayBtn);
  t.method("OpenMainMenu", &GameManager::OpenMainMenu);
  t.method("ActiveMainMenu", &GameManager::ActiveMainMenu);
  t.method("NextLevel", &GameManager::NextLevel);
  t.method("LevelRetry", &GameManager::LevelRetry);
  t.method("SceneReload", &GameManager::SceneReload);
  t.method("ReloadTheScene", &GameManager::ReloadTheScene);
  t.method("PauseSpline", &GameManager::PauseSpline);
  t.method("IncreaseSensitivity", &GameManager::IncreaseSensitivity);
  t.method("DecreaseSensitivity", &GameManager::DecreaseSensitivity);
  t.method("LevelComplete", &GameManager::LevelComplete);
  t.method("ActiveUi", &GameManager::ActiveUi);
  t.method("CollectCash", &GameManager::CollectCash);
  t.method("MainMEnu", &GameManager::MainMEnu);
  t.method("LevelFail", &GameManager::LevelFail);
  t.method("GameOver", &GameManager::GameOver);
  t.method("GiftSc", &GameManager::GiftSc);
  t.method("GiftUnlockingScreen", &GameManager::GiftUnlockingScreen);
  t.method("ActiveGiftScreen", &GameManager::ActiveGiftScreen);
  t.method("UseIt", &GameManager::UseIt);
  t.method("UpgradeDamage", &GameManager::UpgradeDamage);
  t.method("UpgradeBonus", &GameManager::UpgradeBonus);
  t.method("ActivateOutOfCashScreen", &GameManager::ActivateOutOfCashScreen);
  t.method("ActivateMaxPurchaseLimitReachedScreen", &GameManager::ActivateMaxPurchaseLimitReachedScreen);
  t.method("DeActivateAlertScreen", &GameManager::DeActivateAlertScreen);
}

std::string PlainNumber(float v) {
  if (v == std::floor(v) && std::fabs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  return s;
}

void GameManager::on_create() {
  // A scene before this one may have left time stopped or the listener off (the main menu
  // does both); a fresh play scene always runs.
  time::set_scale(1);
  for (AudioListener* l : object().scene()->find_all_of<AudioListener>(true)) l->set_enabled(true);

  opponentChances = Preferences::Saturated(Preferences::Instance()->OpponentLives() + 1LL);
  UiManager& ui = *UiManager::Instance();
  ui.OpponentsPanel().set_active(true);
  ui.CashPanel().set_active(true);
  log_info("GameManager: opponent chances " + std::to_string(opponentChances));
}

void GameManager::on_start() {
  Preferences& prefs = *Preferences::Instance();
  ReferenceManager& refs = *ReferenceManager::Instance();
  UiManager& ui = *UiManager::Instance();
  senText->text = PlainNumber(prefs.Sensitivity());
  // Enough copies of each effect for the hits and falls that overlap, so play copies none.
  for (const ObjectRef* e : {&refs.LaserExplosion, &refs.opponentHit, &refs.wallHit, &refs.fallOnGround,
                             &refs.bloodParticles, &refs.smokeParticles, &refs.confletti}) {
    if (!*e) continue;
    // A win throws two confetti; a barrier's dozen crates each raise dust as they break at once.
    const int copies = e == &refs.confletti ? 2 : e == &refs.fallOnGround ? 16 : 4;
    for (SceneObject* copy : effects_.prepare(**e, copies))
      if (ParticleEffect* p = copy->get_component<ParticleEffect>()) p->reserve();
  }
  if (autoLoad) LoadLevel();
  // Effects that first show in play (the weapon's trail) get their room now.
  if (Scene* scene = object().scene())
    for (ParticleEffect* p : scene->find_all_of<ParticleEffect>(true)) p->reserve();
  haptics::backend();  // made now rather than at the first hit
  const bool missing = autoLoad && !currentLevel;

  if (prefs.JustLoaded() == 1 || missing) {
    // Home state; also where a level that failed to load leaves the player.
    if (!currentLevel && !missing) return;
    refs.playerTargetPoint->object().set_active(true);
    Show(ui.homeScreen);
    if (missing) Show(ui.mainMenu);
    if (currentLevel) Show(refs.homeScreenCutScene);
    // The cut scene clears the HUD; the shop wants the cash in view, as after a level.
    ui.CashPanel().set_active(true);
    flow_links::lock_weapon();
    return;
  }
  refs.playerTargetPoint->object().set_active(true);
  Hide(ui.mainMenu);
  // The in-play HUD is authored hidden so the home state shows none; a reload straight into
  // the level shows it here, as the Play button does from the home state.
  Hide(ui.homeScreen);
  ui.HealthBarFrame().set_active(true);
  Show(ui.aimIdleImg);
  Show(ui.restartBtn);
  if (ThrowWeaponController* w = flow_links::weapon()) w->set_enabled(true);
  if (currentLevel) currentLevel->set_active(true);
}

int GameManager::ClampedIndex(int size, int position, const char* what) {
  if (size <= 0) {
    log_error(std::string(what) + ": the table is empty");
    return -1;
  }
  const int clamped = std::clamp(position, 0, size - 1);
  if (clamped != position)
    log_warning(std::string(what) + ": stored position " + std::to_string(position) + " lies outside the table; using " +
                std::to_string(clamped));
  return clamped;
}

}  // namespace tb
