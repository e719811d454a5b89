// The bot's state machine: between levels it presses what the screens offer; in a level it
// aims the nearest live opponent by dragging, releases, and waits for the catch.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bot/bot.h"
#include "bot/sight.h"
#include "core/preferences.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/ui.h"

namespace tb::bot {
namespace {

constexpr double kLookTime = 0.5;     // a screen is looked at this long before its button is pressed
constexpr double kSettleTime = 0.3;   // the hammer rests this long in the hand before the next aim
constexpr double kThrowWait = 1.5;    // a release that has not thrown by then threw nothing
constexpr double kCatchWait = 15;     // a hammer not back by then is given up on
constexpr float kAimTolerance = 6;    // pixels between the throw line and the target
constexpr float kMaxStep = 60;        // pixels the finger moves in one frame
constexpr int kMaxDragFrames = 120;   // an aim that does not settle is thrown as it is

long long stored_cash() {
  if (!engine().scene()) return 0;
  Preferences* p = Preferences::Instance().get();
  return p ? p->Cash() : 0;
}

void press(Button* b) {
  if (b) ui::click(*b);
}

// The gain learned from one moved frame: how far the error moved per pixel dragged.
float learn(float gain, float step, float before, float after) {
  if (std::fabs(step) < 1) return gain;
  const float seen = (after - before) / step;
  if (seen > -0.02f || seen < -200) return gain;  // no response (a limit) or a target that jumped
  return 0.5f * gain + 0.5f * seen;
}

float next_step(float err, float gain) { return std::clamp(-0.8f * err / gain, -kMaxStep, kMaxStep); }

}  // namespace

Autoplay::Autoplay(Config config) : config_(config) {
  if (config_.levels <= 0) phase_ = Phase::done;
}

void Autoplay::set_phase(Phase p) {
  phase_ = p;
  phase_since_ = seconds_;
}

void Autoplay::after_frame(float dt) {
  ++frames_;
  seconds_ += dt;
}

Summary Autoplay::summary() const {
  Summary s;
  for (const LevelResult& r : results_) {
    ++s.played;
    (r.won ? s.won : s.failed)++;
    s.cash += r.cash;
  }
  s.frames = frames_;
  s.sim_seconds = seconds_;
  return s;
}

void Autoplay::begin_attempt() {
  current_ = LevelResult{};
  current_.number = sight::level_number().value_or(int(results_.size()) + 1);
  cash_at_start_ = stored_cash();
  attempt_start_ = seconds_;
  attempt_frame_ = frames_;
  reported_ = false;
  in_hand_ = false;
  set_phase(Phase::level);
}

void Autoplay::end_attempt(bool won, std::string reason) {
  current_.won = won;
  current_.seconds = seconds_ - attempt_start_;
  current_.frames = frames_ - attempt_frame_;
  current_.reason = std::move(reason);
  if (finger_down_) {
    input::push_pointer(0, input::PointerAction::up, {finger_x_, finger_y_});
    finger_down_ = false;
  }
  if (!current_.reason.empty())
    log_warning("autoplay: level " + std::to_string(current_.number) + " failed: " + current_.reason);
}

void Autoplay::report_attempt() {
  if (reported_) return;
  reported_ = true;
  current_.cash = stored_cash() - cash_at_start_;
  results_.push_back(current_);
  log_print(level_line(current_));
}

void Autoplay::finish_if_all_played() {
  if (int(results_.size()) >= config_.levels) set_phase(Phase::done);
}

void Autoplay::before_frame() {
  if (phase_ == Phase::done) return;
  const double in_phase = seconds_ - phase_since_;
  const bool idle = phase_ == Phase::between || phase_ == Phase::after_level || phase_ == Phase::outcome;
  if (idle && in_phase > config_.idle_time_limit) {
    log_warning("autoplay: nothing to act on for " + std::to_string(int(in_phase)) + " s; stopping");
    report_attempt();
    set_phase(Phase::done);
    return;
  }
  switch (phase_) {
    case Phase::between:
      if (Button* play = sight::play_button()) {
        if (in_phase >= kLookTime) {
          press(play);
          phase_since_ = seconds_;
        }
      } else if (sight::playing()) {
        begin_attempt();
        play_level();
      }
      break;
    case Phase::level:
    case Phase::aiming:
    case Phase::throwing:
    case Phase::catching:
      play_level();
      break;
    case Phase::outcome:
      if (in_phase < kLookTime * 2) break;  // the reward counts up meanwhile
      if (Button* b = current_.won ? sight::collect_button() : sight::fail_button()) {
        press(b);
        set_phase(Phase::after_level);
      } else if (!sight::complete_screen() && !sight::fail_screen()) {
        set_phase(Phase::after_level);
      }
      break;
    case Phase::after_level:
      if (in_phase < kLookTime) break;
      if (sight::gift_screen()) {
        if (Button* b = sight::gift_button()) {
          press(b);
          phase_since_ = seconds_;
        }
      } else if (sight::home_screen() || sight::playing()) {
        report_attempt();
        set_phase(Phase::between);
        finish_if_all_played();
      }
      break;
    case Phase::done:
      break;
  }
}

void Autoplay::play_level() {
  if (sight::complete_screen() || sight::fail_screen()) {
    end_attempt(sight::complete_screen(), "");
    set_phase(Phase::outcome);
    return;
  }
  const double played = seconds_ - attempt_start_;
  if (played > config_.level_time_limit) {
    char why[96];
    std::snprintf(why, sizeof why, "neither won nor failed within %.0f s", double(config_.level_time_limit));
    end_attempt(false, why);
    if (Button* restart = sight::restart_button()) {
      press(restart);
      set_phase(Phase::after_level);
    } else {
      log_warning("autoplay: no restart button to leave the level; stopping");
      report_attempt();
      set_phase(Phase::done);
    }
    return;
  }
  // The first-level hint waits for a tap.
  if (sight::tutorial_hint() || tapping_) {
    const Vec2 at = sight::screen_size() * 0.5f;
    if (!finger_down_) {
      input::push_pointer(0, input::PointerAction::down, at);
      finger_x_ = at.x;
      finger_y_ = at.y;
      finger_down_ = true;
      tapping_ = true;
    } else {
      input::push_pointer(0, input::PointerAction::up, {finger_x_, finger_y_});
      finger_down_ = false;
      tapping_ = false;
    }
    return;
  }
  const bool in_hand = sight::hammer_in_hand();
  if (in_hand && !in_hand_) in_hand_since_ = seconds_;
  in_hand_ = in_hand;
  const double in_phase = seconds_ - phase_since_;
  switch (phase_) {
    case Phase::level:
      if (in_hand && seconds_ - in_hand_since_ >= kSettleTime && !sight::live_opponents().empty()) {
        const Vec2 at = sight::screen_size() * 0.5f;
        input::push_pointer(0, input::PointerAction::down, at);
        finger_x_ = at.x;
        finger_y_ = at.y;
        finger_down_ = true;
        drag_frames_ = 0;
        have_err_ = false;
        set_phase(Phase::aiming);
      }
      break;
    case Phase::aiming:
      aim();
      break;
    case Phase::throwing:
      if (!in_hand) set_phase(Phase::catching);
      else if (in_phase > kThrowWait) set_phase(Phase::level);
      break;
    case Phase::catching:
      if (in_hand || in_phase > kCatchWait) set_phase(Phase::level);
      break;
    default:
      break;
  }
}

void Autoplay::aim() {
  auto release = [this] {
    input::push_pointer(0, input::PointerAction::up, {finger_x_, finger_y_});
    finger_down_ = false;
    set_phase(Phase::throwing);
  };
  const std::vector<sight::Target> targets = sight::live_opponents();
  const std::optional<Vec2> mark = targets.empty() ? std::nullopt : sight::crosshair(targets.front().world);
  if (!mark) return release();
  const Vec2 err = targets.front().screen - *mark;
  if (have_err_) {
    gain_x_ = learn(gain_x_, step_x_, last_err_x_, err.x);
    gain_y_ = learn(gain_y_, step_y_, last_err_y_, err.y);
  }
  if ((std::fabs(err.x) <= kAimTolerance && std::fabs(err.y) <= kAimTolerance && drag_frames_ > 0) ||
      drag_frames_ >= kMaxDragFrames)
    return release();
  const Vec2 size = sight::screen_size();
  const float x = std::clamp(finger_x_ + next_step(err.x, gain_x_), 0.0f, size.x);
  const float y = std::clamp(finger_y_ + next_step(err.y, gain_y_), 0.0f, size.y);
  step_x_ = x - finger_x_;
  step_y_ = y - finger_y_;
  if (std::fabs(step_x_) < 1e-3f && std::fabs(step_y_) < 1e-3f) {
    if (drag_frames_ > 0) return release();  // the finger is at the edge: throw as it is
    step_x_ = 1;                             // a finger held still does not turn the aim
  }
  finger_x_ += step_x_;
  finger_y_ += step_y_;
  last_err_x_ = err.x;
  last_err_y_ = err.y;
  have_err_ = true;
  ++drag_frames_;
  input::push_pointer(0, input::PointerAction::move, {finger_x_, finger_y_});
}

}  // namespace tb::bot
