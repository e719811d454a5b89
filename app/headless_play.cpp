/*
 * Opens the start scene and steps the game at one constant frame time, with the bot called on both
 * sides of each engine step. The scene has to be open before the first frame. A caller with a stop
 * condition of its own can step single frames and still get the same order.
 */
#include "headless_play.h"

#include "bot/bot.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/engine.h"

namespace tb::app {

bool open_start_scene(std::string& error) {
  std::string layers_error;
  if (!physics::load_layers(content::root() + "/physics/layers.json", &layers_error))
    log_warning("physics layers: " + layers_error + "; every layer collides");
  const std::string start = scenes::start_scene();
  if (start.empty() || !scenes::load(start)) {
    error = "cannot open the start scene listed in " + content::root() + "/scenes/index.json";
    return false;
  }
  return true;
}

void play_frame(bot::Autoplay& player) {
  player.before_frame();
  engine().frame(headless::kFrameTime);
  player.after_frame(headless::kFrameTime);
}

long long play(bot::Autoplay& player, long long max_frames, const std::function<void(long long)>& before,
               const std::function<void(long long)>& after) {
  long long f = 0;
  // A negative limit means no limit, while 0 plays nothing and returns 0.
  while (!player.done() && (max_frames < 0 || f < max_frames)) {
    ++f;
    if (before) before(f);
    play_frame(player);
    if (after) after(f);
  }
  return f;
}

}  // namespace tb::app
