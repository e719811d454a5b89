#pragma once
// SoundManager: the sound bank, one scene audio source per effect, played and stopped by field
// name by the rest of the game. AllSound (filled when the bank is created) holds every source
// except collectHammer, giftUnlock and buyFeature, so the four all-sources operations never
// touch those three. PlaySound sounds a bank effect once when a weapon, live opponent,
// breakable prop or boss carrier passes its trigger volume.
#include <vector>

#include "core/singleten.h"
#include "platform/audio/audio.h"

namespace tb {

class SoundManager : public Singleten<SoundManager> {
 public:
  Ref<AudioSource> wallBreak, glassBreak, bodyHit, doorBreak, hit, hit2, hit3, head, headShotVoice,
      objectFall, tootaHua, rockBreak, mudBreak, HammerThrow, collectHammer, pullHammerBack, maleScream,
      femaleScream, monsterBossScream, levelCompleteEffect, upgradeSound, cantDoEffect, coinCollect,
      paperCash, giftUnlock, buyFeature, clickSound, walkSound, armourHit, armourBreak, gameOver,
      gameOver2, jump, land, blip, pain1, pain2, pain3, pain4, femalePain, falling, letsGo;
  std::vector<Ref<AudioSource>> AllSound;

  // Every source field in declaration order, with its name (the bank's table).
  struct Entry {
    const char* name;
    Ref<AudioSource> SoundManager::*field;
  };
  static const std::vector<Entry>& Entries();

  void on_create() override;

  void MuteAll();     // mute on; sources keep playing silently
  void UnMuteAll();   // mute off; volume untouched
  void StopSound();   // volume 0; sources are not stopped
  void OnAllSound();  // stop, enable, volume 1

  // Plays the named source when the bank has it set (a missing clip is an authoring gap).
  static void Play(Ref<AudioSource> SoundManager::*field);
};

class PlaySound : public Component {
 public:
  Ref<AudioSource> mySound;
  int soundId = 0;

  void on_enable() override;
  void on_trigger_enter(BoxCollider& other) override;

 private:
  bool chosen_ = false;  // the source is chosen at the first enable only
};

}  // namespace tb
