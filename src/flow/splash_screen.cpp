// The boot scene's timed loading bar and the held background load of the play scene.
#include "flow/splash_screen.h"

#include <algorithm>
#include <string>

#include "core/preferences.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/scene/type_builder.h"

namespace tb {

TB_COMPONENT(SplashScreen) {
  t.field("value", &SplashScreen::value);
  t.field("val", &SplashScreen::val);
  t.field("duration", &SplashScreen::duration);
  t.field("slidderFillerImg", &SplashScreen::slidderFillerImg, required);
  t.field("tapToPlay", &SplashScreen::tapToPlay);
  t.field("progressText", &SplashScreen::progressText, required);
  t.method("Oncomplete", &SplashScreen::Oncomplete);
  t.method("StartGame", &SplashScreen::StartGame);
}

// Starts the load first so that it proceeds behind the bar, then draws the random starting fill
// and runs the bar from there.
void SplashScreen::on_start() {
  preloadingGamePlayCo = start_routine(*this, LoadYourAsyncScene());
  val = random::range_float(0.1f, 0.45f);
  slidderFillerImg->set_fill_amount(val);
  Preferences& prefs = *Preferences::Instance();
  // Stored and saved before the bar can release the play scene, so that scene finds the flag
  // already set.
  prefs._justLoaded = 1;
  prefs.Save();
  // The 0.5 s wait comes on top of the random 3.5 to 4 s, so the bar is full roughly 4 to 4.5 s
  // after the start.
  splashSliderCo = start_routine(*this, changeValueOverTime(0.5f, val, 1, random::range_float(3.5f, 4.0f)));
  log_info("SplashScreen: loading GamePlay");
}

Routine SplashScreen::LoadYourAsyncScene() {
  asyncLoad = scenes::load_async("GamePlay");
  if (!asyncLoad) {
    // asyncLoad stays null here. The bar still runs to its end, and Oncomplete then has nothing to
    // release.
    log_error("SplashScreen: GamePlay cannot be loaded");
    co_return;
  }
  // Holds the loaded scene back until Oncomplete lifts the hold, so a fast load does not cut the
  // bar short.
  asyncLoad->allow_activation = false;
  while (!asyncLoad->is_done()) {
    if (asyncLoad->failed()) {
      log_error("SplashScreen: loading GamePlay failed");
      co_return;
    }
    co_await next_frame();
  }
}

Routine SplashScreen::changeValueOverTime(float initialDelay, float fromVal, float toVal, float duration) {
  co_await wait_seconds(initialDelay);
  float counter = 0;
  while (counter < duration) {
    counter += time::scale() != 0 ? time::delta() : time::unscaled_delta();
    const float f = std::clamp(counter / duration, 0.0f, 1.0f);
    value = f >= 1 ? toVal : fromVal + (toVal - fromVal) * f;  // the bar ends on exactly 100%
    slidderFillerImg->set_fill_amount(value);
    // The percentage is cut, not rounded: from 0.25, halfway through, value is 0.625 and the label
    // shows 62%.
    progressText->text = std::to_string(int(value * 100)) + "%";
    co_await next_frame();
  }
  // Ends by returning: stopping itself here would tear down the frame it is running in.
  Oncomplete();
}

// Reached from the end of the bar and from StartGame, which can therefore let the scene in early.
// A second call sets the same flag again and changes nothing.
void SplashScreen::Oncomplete() {
  if (asyncLoad) asyncLoad->allow_activation = true;
}

void SplashScreen::StartGame() {
  log_info("SplashScreen: start");
  Oncomplete();
}

}  // namespace tb
