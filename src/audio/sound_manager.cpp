// The sound bank, its all-sources switches and the one-shot sound triggers.
#include "audio/sound_manager.h"

#include <cstring>

#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/type_builder.h"

namespace tb {

// Spells each name once, so the string and the member pointer in an entry cannot drift apart.
#define TB_SOUND(name) {#name, &SoundManager::name}

// Built on the first call and shared from then on by the registration and on_create. A source
// added to the class but not to this table is neither registered as a field nor reached by the
// switches.
const std::vector<SoundManager::Entry>& SoundManager::Entries() {
  static const std::vector<Entry> entries = {
      TB_SOUND(wallBreak), TB_SOUND(glassBreak), TB_SOUND(bodyHit), TB_SOUND(doorBreak), TB_SOUND(hit),
      TB_SOUND(hit2), TB_SOUND(hit3), TB_SOUND(head), TB_SOUND(headShotVoice), TB_SOUND(objectFall),
      TB_SOUND(tootaHua), TB_SOUND(rockBreak), TB_SOUND(mudBreak), TB_SOUND(HammerThrow),
      TB_SOUND(collectHammer), TB_SOUND(pullHammerBack), TB_SOUND(maleScream), TB_SOUND(femaleScream),
      TB_SOUND(monsterBossScream), TB_SOUND(levelCompleteEffect), TB_SOUND(upgradeSound),
      TB_SOUND(cantDoEffect), TB_SOUND(coinCollect), TB_SOUND(paperCash), TB_SOUND(giftUnlock),
      TB_SOUND(buyFeature), TB_SOUND(clickSound), TB_SOUND(walkSound), TB_SOUND(armourHit),
      TB_SOUND(armourBreak), TB_SOUND(gameOver), TB_SOUND(gameOver2), TB_SOUND(jump), TB_SOUND(land),
      TB_SOUND(blip), TB_SOUND(pain1), TB_SOUND(pain2), TB_SOUND(pain3), TB_SOUND(pain4),
      TB_SOUND(femalePain), TB_SOUND(falling), TB_SOUND(letsGo)};
  return entries;
}

#undef TB_SOUND

TB_COMPONENT(SoundManager) {
  t.priority(-450).singleton();
  for (const SoundManager::Entry& e : SoundManager::Entries()) t.field(e.name, e.field, required);
  t.method("MuteAll", &SoundManager::MuteAll);
  t.method("UnMuteAll", &SoundManager::UnMuteAll);
  t.method("StopSound", &SoundManager::StopSound);
  t.method("OnAllSound", &SoundManager::OnAllSound);
}

// Copies the references as they stand now, 39 of the table's 42, so the fields must be filled in
// before this runs, and assigning one later does not change AllSound. Clearing first keeps a
// repeated call from listing sources twice.
void SoundManager::on_create() {
  AllSound.clear();
  for (const Entry& e : Entries()) {
    // The switches leave these three alone, so buying and unlocking always sound.
    if (!std::strcmp(e.name, "collectHammer") || !std::strcmp(e.name, "giftUnlock") || !std::strcmp(e.name, "buyFeature"))
      continue;
    AllSound.push_back(this->*e.field);
  }
}

// Mute and volume are independent: UnMuteAll does not bring back a volume that StopSound set to 0.
void SoundManager::MuteAll() {
  for (auto& s : AllSound) s->mute = true;
}
void SoundManager::UnMuteAll() {
  for (auto& s : AllSound) s->mute = false;
}
void SoundManager::StopSound() {
  for (auto& s : AllSound) s->volume = 0;
}
// Cuts off what is playing and sets full volume whatever it was before, but leaves the mute flag
// as it is.
void SoundManager::OnAllSound() {
  for (auto& s : AllSound) {
    s->stop();
    s->set_enabled(true);
    s->volume = 1;
  }
}

// The member pointer is resolved against the current instance at each call, as in
// Play(&SoundManager::jump).
void SoundManager::Play(Ref<AudioSource> SoundManager::*field) { (*Instance().*field)->play(); }

TB_COMPONENT(PlaySound) {
  t.field("mySound", &PlaySound::mySound);
  t.field("soundId", &PlaySound::soundId);
}

// Ids 0 to 4 replace mySound with a bank source; any other id keeps the source set on the
// component.
void PlaySound::on_enable() {
  if (chosen_) return;
  chosen_ = true;
  SoundManager& bank = *SoundManager::Instance();
  switch (soundId) {
    case 0: mySound = bank.doorBreak; break;
    // Ids 1 and 2 use the same source and differ only in the pitch, which is written to the bank's
    // source itself.
    case 1: mySound = bank.objectFall; bank.objectFall->pitch = 0.75f; break;
    case 2: mySound = bank.objectFall; bank.objectFall->pitch = 1; break;
    case 3: mySound = bank.glassBreak; break;
    case 4: mySound = bank.wallBreak; break;
    default: break;
  }
}

// An object on any other layer returns before the collider is disabled, so it does not use up the
// one sound.
void PlaySound::on_trigger_enter(BoxCollider& other) {
  const int layer = other.object().layer();
  if (layer != 11 && layer != 18 && layer != 9 && layer != 16) return;
  // One sound per level: the trigger closes itself.
  if (BoxCollider* own = object().get_component<BoxCollider>()) own->set_enabled(false);
  // Logged even when no source is set; the trigger is spent by then as well.
  log_infof("PlaySound: %s entered %s", other.object().name().c_str(), object().name().c_str());
  if (mySound) mySound->play();
}

}  // namespace tb
