/*
 * Null-tolerant access from the throw cycle to the managers. Each query or sound call fetches its
 * singleton afresh, and an absent manager, object or audio source turns into false, null or
 * silence. play and stop share one mapping from Sound to a SoundManager field, so both act on the
 * same source for a given value.
 */
#include "weapon/game_links.h"

#include "platform/audio/audio.h"
#include "platform/ui/ui.h"

#include "audio/sound_manager.h"
#include "flow/game_manager.h"
#include "ui/ui_manager.h"

namespace tb::weapon_links {

namespace {
// Yields a pointer to member, so no bank is needed to choose one. A Sound added without a case
// here falls through to HammerThrow.
Ref<AudioSource> SoundManager::*field_of(Sound s) {
  switch (s) {
    case Sound::HammerThrow: return &SoundManager::HammerThrow;
    case Sound::pullHammerBack: return &SoundManager::pullHammerBack;
    case Sound::walkSound: return &SoundManager::walkSound;
    case Sound::letsGo: return &SoundManager::letsGo;
  }
  return &SoundManager::HammerThrow;
}
}  // namespace

bool game_fail() {
  auto gm = GameManager::Instance();
  return gm && gm->gameFail;
}
bool level_completed() {
  auto gm = GameManager::Instance();
  return gm && gm->levelCompleted;
}
SceneObject* tutorial() {
  auto ui = UiManager::Instance();
  return ui ? ui->tutorial.get() : nullptr;
}
Image* crosshair() {
  auto ui = UiManager::Instance();
  SceneObject* img = ui ? ui->aimIdleImg.get() : nullptr;
  return img ? img->get_component<Image>() : nullptr;
}
void play(Sound s) {
  auto bank = SoundManager::Instance();
  if (!bank) return;
  if (AudioSource* src = ((*bank).*field_of(s)).get()) src->play();
}
void stop(Sound s) {
  auto bank = SoundManager::Instance();
  if (!bank) return;
  if (AudioSource* src = ((*bank).*field_of(s)).get()) src->stop();
}

}  // namespace tb::weapon_links
