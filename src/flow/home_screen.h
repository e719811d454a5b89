#pragma once
// HomeScreenReferences: the home screen's progress map, redrawn every time the home screen is
// enabled: six stage bars (five levels, then the boss), passed ones green, the current one yellow
// with its shine on and filling up over a second, a pointer bobbing 120 units above it (the arrow,
// or the boss's head on the boss stage) and the pictures of the current and the next stretch.
// Every redraw adds one to the stored LevelStatus.
// Notes: the stage is (Level + 1) modulo 5; its 0 means the fifth level, or the boss when the
//        home screen follows a level won in this scene with the boss pending. Units are those of
//        the pointer's canvas. Bobs of earlier redraws are not stopped.
#include <memory>

#include "platform/scene/scene.h"
#include "platform/ui/ui.h"

namespace tb {

class HomeScreenReferences : public Component {
 public:
  Ref<Transform> statusBars;          // child i is the bar of stage i + 1; Image + shine
  Ref<Transform> currentLevelRender;  // picture of the current stretch
  Ref<Transform> nextLevelRender;     // picture of the next stretch
  Ref<Transform> arrow;               // pointer of stages 1 to 5
  Ref<Transform> head;                // pointer of the boss stage
  Ref<Transform> currentPointer;      // arrow or head
  std::shared_ptr<Sprite> render1;    // levels 1 to 5
  std::shared_ptr<Sprite> render2;    // 6 to 10
  std::shared_ptr<Sprite> render3;    // 11 to 15
  std::shared_ptr<Sprite> greenRender;
  std::shared_ptr<Sprite> yellowRender;
  int currentLevel = 0;               // 1 to 6 once drawn

  void on_enable() override { UpdateHomeScreenLevelsStatus(); }

  void UpdateHomeScreenLevelsStatus();
  void SetEnvCurrentAndNextRenders(int level);  // pictures for a level number; others unchanged
};

}  // namespace tb
