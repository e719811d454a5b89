#pragma once
// CheckAndBreak: on a breakable item (a boss item, a held object). The weapon, a live opponent or
// another breakable touching it shatters it and calls off its throw. Stays armed until it is in
// pieces.
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"

namespace tb {

class CheckAndBreak : public Component {
 public:
  void on_create() override;
  void on_trigger_enter(BoxCollider& other) override;
};

}  // namespace tb
