#pragma once
// GiftReferences: on each gift card (children 0, 1, 2 of UiManager's gift panel). The cover's
// fill is the still-covered part of the card (1 covered, 0 uncovered); the stars turn a degree
// about their own forward axis every physics step.
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace tb {

class GiftReferences : public Component {
 public:
  Ref<Image> progressSlider;
  Ref<Transform> stars;

  void on_physics_step() override;
};

}  // namespace tb
