// Home and play states, the Play button, reloads, sensitivity and effect copies.
#include <string>

#include "audio/sound_manager.h"
#include "camera/camera_manager.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "flow/player_links.h"
#include "input/touch_ctrl.h"
#include "weapon/throw_weapon_controller.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "ui/ui_manager.h"

namespace tb {

bool GameManager::NoLevelToPlay() {
  if (!autoLoad || currentLevel) return false;
  // The load already logged why; a reload would only fail the same way, again and again.
  if (!noLevelWarned_) log_warning("GameManager: there is no level to play; staying on the home screen");
  noLevelWarned_ = true;
  return true;
}

void GameManager::LoadFromTopToPlayBtn(Component* btn) {
  SoundManager::Play(&SoundManager::clickSound);
  if (NoLevelToPlay()) return;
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
  if (ThrowWeaponController* w = flow_links::weapon()) {
    w->set_enabled(true);
    w->ResumeSpline();
  }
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
  ShowLevelLabel();
  refs.playerTargetPoint->object().set_active(true);
  ShowHomeCutSceneOverHiddenLevel();
  ui.CashPanel().set_active(true);
  ui.OpponentsPanel().set_active(false);
  Hide(ui.gifts);
  ui.HealthBarFrame().set_active(false);
}

// The carrier's ending leaves the cameras riding with its boss, inside the level: hidden with it,
// they would leave the home screen dark. They come back onto the player's rig, at its start pose.
void GameManager::BringTheViewHome() {
  ReferenceManager& refs = *ReferenceManager::Instance();
  const Ref<CameraManager>& cams = CameraManager::Instance();
  if (!cams || !cams->cameraObject || !cams->cameraInitialPosition || !refs.fps_Holder) return;
  Transform& rig = cams->cameraObject->transform();
  if (!rig.is_child_of(currentLevel->transform())) return;
  const Transform& start = cams->cameraInitialPosition->transform();
  rig.set_parent(refs.fps_Holder.get(), false);
  rig.set_local_position(start.local_position());
  rig.set_local_rotation(start.local_rotation());
  for (const ObjectRef& cam : {refs.nonBlurCam, refs.blurCam}) {
    if (!cam) continue;
    cam->transform().set_parent(&rig, false);
    cam->transform().set_local_position(Vec3(0));
    cam->transform().set_local_rotation(Quat(1, 0, 0, 0));
  }
  log_info("GameManager: the view is back on the player");
}

void GameManager::ShowHomeCutSceneOverHiddenLevel() {
  if (!currentLevel) return;
  BringTheViewHome();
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
  if (NoLevelToPlay()) return;
  Preferences& prefs = *Preferences::Instance();
  log_info(prefs.BossLevel() ? "GameManager: retrying boss " + std::to_string(bossIndex)
                             : "GameManager: retrying level " + std::to_string(prefs.Level() + 1LL));
  SceneReload(del);
}

void GameManager::SceneReload(float del) { invoke(*this, "ReloadTheScene", del); }

void GameManager::ReloadTheScene() { scenes::reload(); }

void GameManager::PauseSpline() {
  log_info("GameManager: PauseSpline");
  if (ThrowWeaponController* w = flow_links::weapon()) w->StopMovement();
}

void GameManager::ChangeSensitivity(float step) {
  Preferences& prefs = *Preferences::Instance();
  prefs.Sensitivity(prefs.Sensitivity() + step);
  // The live aim changes too, so a drag feels the new step in the next frame.
  if (TouchCtrl* aim = touchScript.get()) {
    aim->sensitivity += step;
    senText->text = PlainNumber(aim->sensitivity);
  } else {
    senText->text = PlainNumber(prefs.Sensitivity());
  }
}

void GameManager::IncreaseSensitivity() { ChangeSensitivity(5); }
void GameManager::DecreaseSensitivity() { ChangeSensitivity(-5); }

SceneObject* GameManager::PlayParticles(SceneObject& particles, Vec3 position, float destroyAfter) {
  SceneObject& copy = effects_.take(particles);
  copy.transform().set_position(position);
  copy.transform().set_rotation(particles.transform().rotation());
  // A reused copy draws the same particles as a fresh one would.
  if (const ParticleEffect* look = particles.get_component<ParticleEffect>())
    if (ParticleEffect* effect = copy.get_component<ParticleEffect>()) effect->set_sequence(look->sequence());
  // The copy is what shows; the template stays as authored for the next call.
  copy.set_active(true);
  deactivate(copy, destroyAfter);
  return &copy;
}

}  // namespace tb
