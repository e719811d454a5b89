// Home and play states, the Play button, reloads, sensitivity and effect copies.
#include <string>

#include "audio/sound_manager.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "ui/ui_manager.h"

namespace tb {

void GameManager::LoadFromTopToPlayBtn(Component* btn) {
  SoundManager::Play(&SoundManager::clickSound);
  if (btn)
    if (Button* b = btn->object().get_component<Button>()) b->interactable = false;
  Preferences& prefs = *Preferences::Instance();
  UiManager& ui = *UiManager::Instance();
  ReferenceManager& refs = *ReferenceManager::Instance();

  // After a level Play reloads; the reloaded scene starts the level (and time) itself, so
  // nothing here may stop time first.
  if (prefs.JustLoaded() != 1) {
    SceneReload(0);
    return;
  }
  if (prefs.Level() == 0) {
    Show(ui.tutorial);
    // Time stops only while the hint is really on screen; its first tap restarts it.
    if (ui.tutorial->active_in_hierarchy()) time::set_scale(0);
  }
  prefs.JustLoaded(-1);
  Hide(ui.homeScreen);
  ui.HealthBarFrame().set_active(true);
  Show(ui.aimIdleImg);
  Show(ui.restartBtn);
  ui.OpponentsPanel().set_active(true);
  ui.CashPanel().set_active(true);
  Hide(refs.homeScreenCutScene);
  Hide(ui.mainMenu);
  if (currentLevel) currentLevel->set_active(true);
  // Enabling the weapon controller and resuming the path follower it drives join with the
  // weapon controller.
}

void GameManager::ActiveMainMenu() {
  UiManager& ui = *UiManager::Instance();
  ReferenceManager& refs = *ReferenceManager::Instance();
  Hide(ui.LevelCompleteScreen);
  Show(ui.otherUi);
  Show(ui.mainMenu);
  Hide(ui.giftScreen);
  Hide(ui.uiBgImg);
  Show(ui.homeScreen);
  refs.playerTargetPoint->object().set_active(true);
  ShowHomeCutSceneOverHiddenLevel();
  ui.CashPanel().set_active(true);
  ui.OpponentsPanel().set_active(false);
  Hide(ui.gifts);
  ui.HealthBarFrame().set_active(false);
}

void GameManager::ShowHomeCutSceneOverHiddenLevel() {
  if (!currentLevel) return;
  currentLevel->set_active(false);
  Show(ReferenceManager::Instance()->homeScreenCutScene);
}

void GameManager::OpenMainMenu() {
  UiManager& ui = *UiManager::Instance();
  time::set_scale(0);
  if (Camera* cam = Camera::main())
    if (AudioListener* l = cam->object().get_component<AudioListener>()) l->set_enabled(false);
  Hide(ui.giftScreen);
  Show(ui.mainMenu);
  Hide(ui.uiBgImg);
}

void GameManager::NextLevel() { SceneReload(0); }

void GameManager::LevelRetry(float del) {
  Preferences& prefs = *Preferences::Instance();
  log_info(prefs.BossLevel() ? "GameManager: retrying boss " + std::to_string(bossIndex)
                             : "GameManager: retrying level " + std::to_string(prefs.Level() + 1));
  SceneReload(del);
}

void GameManager::SceneReload(float del) { invoke(*this, "ReloadTheScene", del); }

void GameManager::ReloadTheScene() { scenes::reload(); }

void GameManager::PauseSpline() {
  // Stopping the walk is the weapon controller's StopMovement; it joins with the weapon.
  log_info("GameManager: PauseSpline");
}

void GameManager::ChangeSensitivity(float step) {
  Preferences& prefs = *Preferences::Instance();
  prefs.Sensitivity(prefs.Sensitivity() + step);
  // touchScript's sensitivity follows once touch aiming exists; the label shows the stored value.
  senText->text = PlainNumber(prefs.Sensitivity());
}

void GameManager::IncreaseSensitivity() { ChangeSensitivity(5); }
void GameManager::DecreaseSensitivity() { ChangeSensitivity(-5); }

void GameManager::LevelFail(float delay) {
  SoundManager::Play(&SoundManager::gameOver2);
  invoke(*this, "GameOver", delay);
}

void GameManager::GameOver() {
  UiManager& ui = *UiManager::Instance();
  // Switching off touch aiming on fps_Holder joins with touch aiming.
  SoundManager::Play(&SoundManager::gameOver);
  log_info("GameManager: game over");
  Show(ui.uiBgImg);
  Hide(ui.otherUi);
  Show(ui.LevelFailScreen);
}

void GameManager::ActiveUi() {
  UiManager& ui = *UiManager::Instance();
  // The reward count-up and locking the weapon join with the weapon controller, whose level
  // cash they show.
  Hide(ui.restartBtn);
  PlayParticles(*ReferenceManager::Instance()->confletti, conflettiPos, 3);
  Show(ui.uiBgImg);
  Hide(ui.otherUi);
  Show(ui.LevelCompleteScreen);
  SoundManager::Play(&SoundManager::levelCompleteEffect);
  ui.CashPanel().set_active(true);
}

SceneObject* GameManager::PlayParticles(SceneObject& particles, Vec3 position, float destroyAfter) {
  SceneObject& copy = instantiate(particles, position, particles.transform().rotation());
  // The copy is what shows; the template stays as authored for the next call.
  copy.set_active(true);
  destroy(copy, destroyAfter);
  return &copy;
}

}  // namespace tb
