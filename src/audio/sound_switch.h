#pragma once
// SoundSwitch: the interface's sound switch. Of its two controls it shows the one that reads as
// the bank's state: `soundOn` (bound to a switch-off operation) while any source the bank's
// switches reach can be heard, `soundOff` (bound to a switch-on operation) once all are muted or
// at volume 0. The state is the bank's own, so the picture never disagrees with what is heard.
#include "platform/scene/scene.h"

namespace tb {

class SoundSwitch : public Component {
 public:
  ObjectRef soundOn;   // shown while sound plays
  ObjectRef soundOff;  // shown while it is off

  void on_enable() override { Refresh(); }
  void on_late_update() override { Refresh(); }
  void Refresh();

  static bool Silent();  // every source of AllSound muted or at volume 0
};

}  // namespace tb
