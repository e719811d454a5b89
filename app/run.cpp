#include "run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/content/content.h"
#include "platform/haptics/haptics.h"
#include "platform/headless/driver.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"
#if TB_HAS_DESKTOP
#include "platform/desktop/desktop.h"
#endif

namespace tb::app {
namespace {

bool has_display() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

int finish(const Options&, long long) { return 0; }

int run_headless(const Options& o) {
  const long long frames = o.frames.value_or(600);
  const auto wall_start = std::chrono::steady_clock::now();
  for (long long f = 1; f <= frames; ++f) engine().frame(headless::kFrameTime);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  Scene* scene = engine().scene();
  log_print("headless: frames=" + std::to_string(frames) + " scene=" + (scene ? scene->name() : "none") +
            " sim_seconds=" + std::to_string(frames * double(headless::kFrameTime)) +
            " wall_seconds=" + std::to_string(wall) + " errors=" + std::to_string(log_error_count()));
  return finish(o, frames);
}

#if TB_HAS_DESKTOP
int run_windowed(const Options& o) {
  DesktopOptions d;
  std::string error;
  std::unique_ptr<DesktopHost> host = DesktopHost::open(d, error);
  if (!host) {
    log_error("cannot open a window: " + error);
    return 1;
  }
  static haptics::NullBackend no_haptics;
  haptics::set_backend(&no_haptics);
  const bool shooting = !o.screenshot.empty();
  const long long frames = o.frames.value_or(shooting ? 120 : -1);
  std::vector<PointerEvent> events;
  auto last = std::chrono::steady_clock::now();
  long long f = 0;
  while (frames < 0 || f < frames) {
    events.clear();
    if (!host->pump_events(events)) break;
    for (const PointerEvent& e : events) {
      const auto action = e.phase == PointerEvent::down ? input::PointerAction::down
                          : e.phase == PointerEvent::up ? input::PointerAction::up
                                                        : input::PointerAction::move;
      input::push_pointer(e.finger, action, e.position);
    }
    ++f;
    const auto now = std::chrono::steady_clock::now();
    // Screenshots use the fixed frame time so they are reproducible.
    const float dt = shooting ? headless::kFrameTime : std::chrono::duration<float>(now - last).count();
    last = now;
    engine().frame(std::min(dt, 0.1f));
    host->render_frame();
    host->present();
  }
  if (shooting && !host->screenshot(o.screenshot)) {
    log_error("cannot write the screenshot " + o.screenshot);
    return 1;
  }
  return finish(o, f);
}
#endif

}  // namespace

int run_game(const Options& o) {
  if (!o.record.empty() || !o.replay.empty()) {
    log_error("--record and --replay are not available in this build yet");
    return 2;
  }
  if (o.autoplay) {
    log_error("--autoplay is not available in this build yet");
    return 2;
  }
  std::string error;
  if (!physics::load_layers(content::root() + "/physics/layers.json", &error))
    log_warning("physics layers: " + error + "; every layer collides");
  const std::string start = scenes::start_scene();
  if (start.empty() || !scenes::load(start)) {
    log_error("cannot open the start scene listed in " + content::root() + "/scenes/index.json");
    return 1;
  }
  const bool windowed = !o.headless && (has_display() || !o.screenshot.empty());
#if TB_HAS_DESKTOP
  if (windowed) return run_windowed(o);
#else
  if (windowed && !o.screenshot.empty()) {
    log_error("--screenshot needs the desktop backends, which this build lacks");
    return 1;
  }
#endif
  return run_headless(o);
}

}  // namespace tb::app
