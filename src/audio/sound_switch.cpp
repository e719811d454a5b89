/*
 * Works out the state afresh at each Refresh: Silent scans the bank's list, and the two objects
 * are touched only where their active flag differs from the result.
 */
#include "audio/sound_switch.h"

#include "audio/sound_manager.h"
#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(SoundSwitch) {
  t.field("soundOn", &SoundSwitch::soundOn, required);
  t.field("soundOff", &SoundSwitch::soundOff, required);
  t.method("Refresh", &SoundSwitch::Refresh);
}

bool SoundSwitch::Silent() {
  auto bank = SoundManager::Instance();
  if (!bank) return false;
  for (const Ref<AudioSource>& s : bank->AllSound)
    if (s && !s->mute && s->volume > 0) return false;
  // No bank or an empty list counts as not silent, so soundOn shows.
  return !bank->AllSound.empty();
}

void SoundSwitch::Refresh() {
  const bool off = Silent();
  if (soundOn->active_self() == off) soundOn->set_active(!off);
  if (soundOff->active_self() != off) soundOff->set_active(off);
}

}  // namespace tb
