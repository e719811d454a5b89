#pragma once
// SplashScreen: the boot scene's loading screen. Stores JustLoaded = 1, loads "GamePlay" in the
// background with activation held, and runs a timed bar (a random start, then full over 3.5 to
// 4 s); the play scene is let in when the bar is full, or when its load finishes if later.
#include <memory>

#include "platform/content/content.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"

namespace tb {

class SplashScreen : public Component {
 public:
  float value = 0;
  float val = 0;
  float duration = 3;
  RoutineHandle preloadingGamePlayCo;
  RoutineHandle splashSliderCo;
  Ref<Image> slidderFillerImg;
  ObjectRef tapToPlay;
  std::shared_ptr<scenes::LoadOperation> asyncLoad;
  Ref<Text> progressText;

  void on_start() override;
  Routine LoadYourAsyncScene();
  Routine changeValueOverTime(float initialDelay, float fromVal, float toVal, float duration);
  void Oncomplete();
  void StartGame();
};

}  // namespace tb
