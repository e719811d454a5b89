#include "run.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "bot/bot.h"
#include "headless_play.h"
#include "platform/haptics/haptics.h"
#include "platform/headless/driver.h"
#include "platform/input/input.h"
#include "platform/input/recording.h"
#include "platform/log/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state_out.h"
#include "platform/render/screen.h"
#include "platform/scene/engine.h"
#if TB_HAS_DESKTOP
#include "platform/audio/audio.h"
#include "platform/desktop/audio_openal.h"
#include "platform/desktop/desktop.h"
#endif

namespace tb::app {
namespace {

bool has_display() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#else
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
#endif
}

void press_button(const std::string& name) {
  if (Button* b = ui::find_button(name))
    ui::click(*b);
  else
    log_error("press: no active button named '" + name + "' at frame " + std::to_string(engine().clock().frame + 1));
}

// Clicks the buttons scripted with --press when their frame comes; feeds a recording or replay.
void before_frame(const Options& o, long long frame) {
  for (const Press& p : o.presses) {
    if (p.frame != frame) continue;
    input::record_press(p.button);
    press_button(p.button);
  }
  input::recording_frame();
}

// Starts --record; a replay (started with its stored values before the game) gets its presses.
bool start_input_file(const Options& o, const std::string& header) {
  if (!o.record.empty() && !input::start_recording(o.record, header)) {
    log_error("cannot record to " + o.record);
    return false;
  }
  if (!o.replay.empty()) input::set_replay_press_handler(press_button);
  return true;
}

int finish(const Options& o, long long frames) {
  const bool recorded = input::stop_recording();
  const bool flushed = prefs::flush();
  if (!o.state_out.empty() && !write_state(o.state_out, frames)) return 1;
  return flushed && recorded ? 0 : 1;
}

// Plays until the bot has attempted its levels (or --frames, if given, runs out).
int run_autoplay_headless(const Options& o, bot::Autoplay& player) {
  const auto wall_start = std::chrono::steady_clock::now();
  const long long f = play(player, o.frames.value_or(-1), [&](long long frame) { before_frame(o, frame); });
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  log_print(bot::summary_line(player.summary(), wall));
  return finish(o, f);
}

int run_headless(const Options& o) {
  // A replay without --frames runs to the end of the recording.
  const long long frames = o.frames.value_or(o.replay.empty() ? 600 : -1);
  const auto wall_start = std::chrono::steady_clock::now();
  long long f = 0;
  while (frames < 0 ? !input::replay_finished() : f < frames) {
    ++f;
    before_frame(o, f);
    engine().frame(headless::kFrameTime);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
  Scene* scene = engine().scene();
  log_print("headless: frames=" + std::to_string(f) + " scene=" + (scene ? scene->name() : "none") +
            " sim_seconds=" + std::to_string(f * double(headless::kFrameTime)) +
            " wall_seconds=" + std::to_string(wall) + " errors=" + std::to_string(log_error_count()));
  return finish(o, f);
}

#if TB_HAS_DESKTOP
int run_windowed(const Options& o, bot::Autoplay* player) {
  // Screenshots use the fixed frame time so they are reproducible, and run as fast as they can.
  const bool shooting = !o.screenshot.empty();
  const bool fixed = shooting || !o.presses.empty() || !o.record.empty() || !o.replay.empty();
  DesktopOptions d;
  d.vsync = !o.no_vsync;
  d.pass_times = o.pass_times;
  if (shooting) d.max_fps = 0;
  // Nobody watches a run the bot or a recording drives, so it goes on while the window is away.
  d.pause_when_away = !player && o.replay.empty() && !shooting;
  std::string error;
  std::unique_ptr<DesktopHost> host = DesktopHost::open(d, error);
  if (!host) {
    log_error("cannot open a window: " + error);
    return 1;
  }
  static haptics::NullBackend no_haptics;
  haptics::set_backend(&no_haptics);
  static std::unique_ptr<audio::Backend> sound = desktop::make_openal_backend();
  audio::set_backend(sound.get());
  // With the bot, the shot is of the first outcome screen it has read to the end, unless it
  // waits for a log line.
  bool shot = false;
  long long shot_at = -1;  // the frame of the log line's shot
  long long f = 0;
  const int sink = o.shot_on.empty() ? -1 : log_add_sink([&](LogLevel, std::string_view text) {
    if (shot_at < 0 && text.find(o.shot_on) != std::string_view::npos) shot_at = f + o.shot_delay;
  });
  struct Unsink {
    int id;
    ~Unsink() { if (id >= 0) log_remove_sink(id); }
  } unsink{sink};
  const long long frames = o.frames.value_or(shooting && !player ? 120 : -1);
  std::vector<PointerEvent> events;
  const auto wall_start = std::chrono::steady_clock::now();
  bool was_paused = false;
  while ((frames < 0 || f < frames) && !(player && player->done()) && !(shot && !o.shot_on.empty())) {
    events.clear();
    if (!host->pump_events(events)) break;
    if (host->paused() != was_paused) desktop::pause_openal_output(was_paused = host->paused());
    if (host->paused()) {  // the last frame stays on screen under the pause card
      host->render_frame();
      host->present();
      continue;
    }
    if (input::is_replaying() || player) events.clear();  // the recording or the bot drives the input
    for (const PointerEvent& e : events) {
      const auto action = e.phase == PointerEvent::down ? input::PointerAction::down
                          : e.phase == PointerEvent::up ? input::PointerAction::up
                                                        : input::PointerAction::move;
      input::push_pointer(e.finger, action, e.position);  // the interface reads it at the latch
    }
    ++f;
    before_frame(o, f);
    if (player) player->before_frame();
    const float dt = host->advance(fixed ? headless::kFrameTime : 0);
    if (player) player->after_frame(dt);
    host->render_frame();
    const bool moment = o.shot_on.empty() ? player && player->outcome_counted() : shot_at >= 0 && f >= shot_at;
    // The last frame is read before it is shown: after the swap the window's buffer is undefined.
    const bool last = f == frames || (player && player->done());
    if (shooting && !shot && (moment || last)) {
      if (!host->screenshot(o.screenshot)) {
        log_error("cannot write the screenshot " + o.screenshot);
        return 1;
      }
      shot = true;
    }
    host->present();
  }
  if (player) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    log_print(bot::summary_line(player->summary(), wall));
  }
  if (o.pass_times) log_print(host->pass_report());
  if (shooting && !shot && !host->screenshot(o.screenshot)) {
    log_error("cannot write the screenshot " + o.screenshot);
    return 1;
  }
  return finish(o, f);
}
#endif

}  // namespace

int run_game(const Options& o, const std::string& record_header) {
  std::string error;
  if (!open_start_scene(error)) {
    log_error(error);
    return 1;
  }
  if (!start_input_file(o, record_header)) return 1;
  const bool windowed = !o.headless && (has_display() || !o.screenshot.empty());
  std::unique_ptr<bot::Autoplay> player;
  if (o.autoplay) {
    bot::Config c;
    c.levels = o.levels;
    player = std::make_unique<bot::Autoplay>(c);
  }
#if TB_HAS_DESKTOP
  if (windowed) return run_windowed(o, player.get());
#else
  if (windowed && !o.screenshot.empty()) {
    log_error("--screenshot needs the desktop backends, which this build lacks");
    return 1;
  }
#endif
  return player ? run_autoplay_headless(o, *player) : run_headless(o);
}

}  // namespace tb::app
