#pragma once
// AimMark: holds its object where the throw would strike: the point the weapon's aim ray meets
// this frame short of the aim point, else the aim point itself; it holds still while the weapon
// is out. The crosshair follows it on screen, so it covers what the hammer hits at any distance,
// not only at the aim point's.
// Notes: it runs after the frame's updates (the aim ray is cast in the weapon's update) and
//        before the screen anchors that follow it.
#include "platform/scene/scene.h"

namespace tb {

class AimMark : public Component {
 public:
  void on_late_update() override;
};

}  // namespace tb
