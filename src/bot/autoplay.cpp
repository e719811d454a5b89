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
constexpr int kPurchasesPerVisit = 2; // the shop sells each upgrade twice a visit to the home screen
constexpr double kOutcomeLook = 2;    // the outcome screen's figures count up for 1.5 s
constexpr double kSettleTime = 0.22;  // the catch's recoil (0.2 s) locks the next throw until it ends
constexpr double kThrowWait = 1.5;    // a release that has not thrown by then threw nothing
constexpr double kCatchWait = 15;     // a hammer not back by then is given up on
constexpr float kAimTolerance = 6;    // pixels between the throw line and the target
constexpr float kMaxStep = 60;        // pixels the finger moves in one frame
constexpr int kMaxDragFrames = 120;   // an aim that does not settle is thrown as it is
constexpr double kStillTime = 0.2;    // the view stands this long before an aim: no throw while riding
constexpr float kStillDistance = 1e-3f;  // camera movement per frame that still counts as standing
constexpr float kMinGain = -3, kMaxGain = -0.2f;  // plausible screen response per pixel dragged
constexpr float kMinMeasuredDrag = 24;  // pixels dragged before the response is trusted
constexpr int kSteadyFrames = 3;       // frames on target before the release: a falling target is let be
constexpr int kMaxHoldFrames = 1200;  // frames the finger waits for a target before it lets go
constexpr int kNoProgressFrames = 12;  // frames without getting closer before a target counts as out of reach
constexpr double kPassOverTime = 3;    // seconds a target out of reach is passed over
constexpr float kEdgeMargin = 20;      // pixels the finger keeps from the screen's edge
constexpr float kSideBand = 0.2f;      // share of the width at each side where a target leaving the view is noted
constexpr double kLookAroundTime = 8;  // seconds an opponent that walked out of view is looked for
constexpr float kScanStep = 12;        // pixels per frame the finger turns the view while looking
constexpr double kIdleBeforeLook = 1;  // seconds with nothing in reach before the view is swept
constexpr double kApproachWait = 4;    // the same while opponents show beyond reach, standing
constexpr double kWalkUpWait = 15;     // the same while one of them is seen walking up
constexpr float kWalkingSpeed = 0.2f;  // world units a second closer to the hand: it walks up
constexpr float kMaxWalkingSpeed = 3;  // faster than this it was flung, or the view moved
constexpr float kThrowerRange = 13;    // world units from the hand: a thrower this close throws soon
constexpr double kArmedWait = 4;       // seconds the hammer is held for a thrower to let fly
constexpr float kDangerRange = 3;      // world units: an opponent this close is struck, throw or none
constexpr float kDeadFill = 0.02f;     // a health bar this low is empty
constexpr std::size_t kRoom = 64;      // targets a look holds without growing its lists

long long stored_cash() {
  if (!engine().scene()) return 0;
  Preferences* p = Preferences::Instance().get();
  return p ? p->Cash() : 0;
}


// The screen response to a drag, measured over the drag so far: how far the aim error moved per
// pixel the finger moved. One frame's response is too noisy (the target walks, the view sways).
float measured_gain(float gain, float dragged, float err_change) {
  if (std::fabs(dragged) < kMinMeasuredDrag) return gain;
  const float seen = err_change / dragged;
  if (seen > kMaxGain) return gain;  // no response: the aim is at its limit
  return std::clamp(seen, kMinGain, kMaxGain);
}

float next_step(float err, float gain) { return std::clamp(-0.8f * err / gain, -kMaxStep, kMaxStep); }

}  // namespace

Autoplay::Autoplay(Config config) : config_(config) {
  if (config_.levels <= 0) phase_ = Phase::done;
  // Room for a crowded level, so that play does not grow them.
  for (auto* list : {&seen_, &last_seen_, &reach_}) list->reserve(kRoom);
  passed_over_.reserve(kRoom);
  armed_.reserve(kRoom);
}

void Autoplay::set_phase(Phase p) {
  if (p == Phase::between && phase_ != Phase::between) bought_ = 0;
  phase_ = p;
  phase_since_ = seconds_;
}

void Autoplay::after_frame(float dt) {
  ++frames_;
  seconds_ += dt;
  last_dt_ = dt;
  // The hammer's outbound speed and the delay before it leaves, as a player learns them.
  const std::optional<Vec3> h = sight::hammer();
  const std::optional<Vec3> rest = sight::hand();
  if (h && have_hammer_ && rest && dt > 0) {
    const float out = math::distance(*h, *rest), before = math::distance(last_hammer_, *rest);
    if (released_at_ >= 0 && out > 0.05f) {
      launch_delay_ = std::clamp(seconds_ - dt - released_at_, 0.0, 1.5);
      released_at_ = -1;
    }
    const float moved = math::distance(*h, last_hammer_) / dt;
    if (out > before + 1e-3f && moved > 1 && moved < 50) hammer_speed_ = 0.8f * hammer_speed_ + 0.2f * moved;
  }
  have_hammer_ = h.has_value();
  if (h) last_hammer_ = *h;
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

// The head unless only the body is known to kill; a head strike that does not kill sends the next
// throw at a fresh figure of that look to the body, to see whether that kills. Two strikes that
// do not kill empty the bar whichever part they take.
bool Autoplay::body_shot(const sight::Target& t) const {
  if (t.kind < 0 || t.kind >= kKinds) return false;
  const auto kills = [&](const Strike& s) {
    return (s.share >= 0 && s.share >= t.health - kDeadFill) || s.kills_from >= t.health - 1e-3f;
  };
  const Strike& head = strikes_[t.kind][0];
  const Strike& body = strikes_[t.kind][1];
  if (kills(head)) return false;
  if (kills(body)) return true;
  return head.share >= 0 && body.share < 0;
}

void Autoplay::aim_parts() {
  const std::optional<Vec3> hand = sight::hand();
  for (sight::Target& t : reach_)
    if (t.order == 0 && t.rank > 0 && hand && math::distance(*hand, t.trunk) >= kDangerRange && body_shot(t)) sight::aim_at_body(t);
}

void Autoplay::learn_strike() {
  if (!thrown_.who) return;
  const std::optional<float> now = sight::health(thrown_.who);
  Strike& s = strikes_[thrown_.kind][thrown_.head_note ? 0 : 1];
  if (now && *now < thrown_.health - 1e-3f) {
    if (*now > kDeadFill) s.share = thrown_.health - *now;
    else s.kills_from = std::max(s.kills_from, thrown_.health);
  }
  thrown_ = Thrown{};
}

void Autoplay::begin_attempt() {
  sight::ask_once();
  current_ = LevelResult{};
  current_.boss = sight::boss_level();
  // The boss's label shows no number: the report names the level it follows, as stored.
  const Preferences* stored = current_.boss ? Preferences::Instance().get() : nullptr;
  current_.number = stored ? stored->Level() + 1 : sight::level_number().value_or(int(results_.size()) + 1);
  cash_at_start_ = stored_cash();
  attempt_start_ = seconds_;
  attempt_frame_ = frames_;
  reported_ = false;
  outcome_read_ = false;
  in_hand_ = false;
  // Upgrades bought at home change what a body strike takes: the level teaches it afresh.
  for (auto& kind : strikes_) kind[0] = kind[1] = Strike{};
  thrown_ = Thrown{};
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
    log_warning(std::string("autoplay: ") + (current_.boss ? "boss " : "level ") + std::to_string(current_.number) +
                " failed: " + current_.reason);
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

// A button is pressed as a finger presses it: down on it this frame, up on the same spot the next.
bool Autoplay::press(Button* b) {
  const std::optional<Vec2> at = b ? ui::press_point(*b) : std::nullopt;
  if (!at) return false;
  if (finger_down_) input::push_pointer(0, input::PointerAction::up, {finger_x_, finger_y_});
  finger_down_ = false;
  input::push_pointer(0, input::PointerAction::down, *at);
  lift_at_ = *at;
  return true;
}

void Autoplay::before_frame() {
  if (lift_at_) {
    input::push_pointer(0, input::PointerAction::up, *lift_at_);
    lift_at_.reset();
    return;
  }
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
      if (Button* ok = sight::shop_alert_button()) {
        // A refused purchase: no more shopping on this visit.
        if (in_phase >= kLookTime && seconds_ - pressed_at_ >= kLookTime && press(ok)) pressed_at_ = seconds_;
        bought_ = kPurchasesPerVisit;
      } else if (Button* play = sight::play_button()) {
        // The phase keeps its start: a Play that leads nowhere (no level to make) runs into the
        // idle limit instead of being pressed for ever.
        if (in_phase >= kLookTime && seconds_ - pressed_at_ >= kLookTime) {
          Button* upgrade = bought_ < kPurchasesPerVisit ? sight::affordable_upgrade(true) : nullptr;
          if (upgrade) ++bought_;
          press(upgrade ? upgrade : play);
          pressed_at_ = seconds_;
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
      if (in_phase < kOutcomeLook) break;  // the reward counts up meanwhile
      if (!outcome_read_) {
        outcome_read_ = true;  // one frame with the counted reward on screen before the press
        break;
      }
      if (press(current_.won ? sight::collect_button() : sight::fail_button())) {
        set_phase(Phase::after_level);
      } else if (!sight::complete_screen() && !sight::fail_screen()) {
        set_phase(Phase::after_level);
      }
      break;
    case Phase::after_level:
      if (in_phase < kLookTime) break;
      if (sight::gift_screen()) {
        if (press(sight::gift_button())) phase_since_ = seconds_;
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
    if (press(sight::restart_button())) {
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
  // The view swings with a drag too: only a frame after a still finger tells riding from turning.
  if (const std::optional<Vec3> eye = sight::eye()) {
    if (!turned_ && (!have_eye_ || math::distance(*eye, last_eye_) > kStillDistance)) still_since_ = seconds_;
    last_eye_ = *eye;
    have_eye_ = true;
  }
  turned_ = false;
  look();
  const bool in_hand = sight::hammer_in_hand();
  if (in_hand && !in_hand_) in_hand_since_ = seconds_;
  in_hand_ = in_hand;
  const double in_phase = seconds_ - phase_since_;
  // Which part the hammer met shows as a head-shot note, or none.
  const int notes = sight::head_shot_notes();
  if ((phase_ == Phase::throwing || phase_ == Phase::catching) && notes > notes_) thrown_.head_note = true;
  notes_ = notes;
  switch (phase_) {
    case Phase::level:
      if (in_hand && seconds_ - in_hand_since_ >= kSettleTime && seconds_ - still_since_ >= kStillTime && !await_throw()) {
        if (!reach_.empty() || seconds_ - in_reach_at_ >= idle_before_look()) begin_drag();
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
      if (in_hand || in_phase > kCatchWait) {
        learn_strike();
        set_phase(Phase::level);
      }
      break;
    default:
      break;
  }
}

// What shows this frame: the opponents on screen, those in reach, and the side of the screen
// where one was last seen walking out of view.
void Autoplay::look() {
  // The target of the drag is looked at afresh every frame: the release waits on its mark.
  sight::live_opponents(seen_, phase_ == Phase::aiming ? target_ : nullptr);
  const float width = sight::screen_size().x;
  for (const sight::Target& before : last_seen_) {
    const bool gone = std::none_of(seen_.begin(), seen_.end(), [&](const sight::Target& t) { return t.who == before.who; });
    if (!gone || !sight::standing(before.who)) continue;  // it fell, it did not walk out
    const int side = before.screen.x < width * kSideBand ? -1 : before.screen.x > width * (1 - kSideBand) ? 1 : 0;
    if (side == 0) continue;
    look_side_ = side;
    look_side_at_ = seconds_;
  }
  lead_flights(last_dt_);
  // A figure coming closer (one walking up, or back up after a knock-down) is waited for, and
  // thrown at as it comes.
  if (const std::optional<Vec3> at = sight::hand(); at && last_dt_ > 0)
    for (sight::Target& t : seen_) {
      if (t.rank != 2 || t.order != 0) continue;
      auto before = std::find_if(last_seen_.begin(), last_seen_.end(), [&](const sight::Target& b) { return b.who == t.who; });
      if (before == last_seen_.end()) continue;
      const float closing = (math::distance(*at, before->trunk) - math::distance(*at, t.trunk)) / last_dt_;
      if (closing > kWalkingSpeed) walk_up_at_ = seconds_;
      if (closing > kWalkingSpeed && closing < kMaxWalkingSpeed) t.closing = closing;
    }
  last_seen_ = seen_;
  sight::in_reach(seen_, reach_, float(launch_delay_), hammer_speed_);
  if (!reach_.empty()) in_reach_at_ = seconds_;
  aim_parts();

  const std::optional<Vec3> hand = sight::hand();
  // One at arm's length strikes again and again: it comes before any throw.
  if (hand) {
    // In place and in order: a stable partition would take a buffer from the heap every frame.
    auto front = reach_.begin();
    for (auto it = reach_.begin(); it != reach_.end(); ++it)
      if (it->rank == 2 && it->order == 0 && math::distance(*hand, it->trunk) < kDangerRange) std::rotate(front++, it, it + 1);
  }
  // A thrower's time to let fly counts from the stop: riding up, it is not yet roused.
  if (seconds_ - still_since_ < kStillTime)
    for (Armed& a : armed_) a.since = seconds_;
  std::erase_if(armed_, [&](const Armed& a) {
    return std::none_of(seen_.begin(), seen_.end(), [&](const sight::Target& t) { return t.who == a.who && t.rank == 1; });
  });
  for (const sight::Target& t : seen_) {
    if (t.rank != 1 || !hand || math::distance(*hand, t.trunk) > kThrowerRange) continue;
    if (std::none_of(armed_.begin(), armed_.end(), [&](const Armed& a) { return a.who == t.who; }))
      armed_.push_back({t.who, seconds_});
  }
}

// What flies is aimed where it will be when the hammer gets there: the hammer takes the launch
// delay and then its flight to cover the way, and the throw keeps coming meanwhile.
void Autoplay::lead_flights(float dt) {
  const std::optional<Vec3> hand = sight::hand();
  if (!hand || dt <= 0) return;
  for (sight::Target& t : seen_) {
    if (t.rank != 0) continue;
    auto before = std::find_if(last_seen_.begin(), last_seen_.end(), [&](const sight::Target& b) { return b.who == t.who; });
    if (before == last_seen_.end()) continue;
    const Vec3 velocity = (t.seen_at - before->seen_at) / dt;
    float ahead = float(launch_delay_);
    for (int i = 0; i < 4; ++i)
      ahead = float(launch_delay_) + math::distance(*hand, t.seen_at + velocity * ahead) / std::max(hammer_speed_, 1.0f);
    sight::lead(t, velocity, ahead);
  }
}

// A thrower close by still holds what it will throw: the hammer waits in the hand to strike the
// throw in the air, unless something already flies, a figure is in reach (a strike on a thrower
// breaks what it holds, one on the monster does not) or an opponent is at arm's length. One that
// keeps holding it is struck like anyone else after a while.
bool Autoplay::await_throw() const {
  const std::optional<Vec3> hand = sight::hand();
  if (!hand) return false;
  for (const sight::Target& t : reach_)
    if (t.rank == 0 || (t.kind >= 0 && t.kind != sight::kMonsterKind) || math::distance(*hand, t.trunk) < kDangerRange) return false;
  return std::any_of(armed_.begin(), armed_.end(), [&](const Armed& a) { return seconds_ - a.since < kArmedWait; });
}

// A sweep ends in a throw at nothing, so the view is not swept while a figure is seen walking up
// (back from a knock-down, say), nor for a while when opponents show beyond reach.
double Autoplay::idle_before_look() const {
  if (seen_.empty()) return kIdleBeforeLook;
  return seconds_ - walk_up_at_ < kStillTime ? kWalkUpWait : kApproachWait;
}

// Which way to turn the view when nothing is in reach: where an opponent walked out of it of
// late, else the way with more room for the finger, else the other way from last time.
int Autoplay::look_direction(float finger_x) {
  if (look_side_ != 0 && seconds_ - look_side_at_ < kLookAroundTime) return look_side_;
  const float width = sight::screen_size().x;
  if (finger_x < width * 0.4f) return 1;
  if (finger_x > width * 0.6f) return -1;
  last_look_ = -last_look_;
  return last_look_;
}

// The finger goes down where the drag it will need fits on the screen. With nothing in reach
// it goes down at one side, to sweep the view across towards the other.
void Autoplay::begin_drag() {
  const Vec2 size = sight::screen_size();
  Vec2 at = size * 0.5f;
  target_ = nullptr;
  scanning_ = reach_.empty();
  if (scanning_) {
    scan_dir_ = look_direction(size.x * 0.5f);
    at.x = scan_dir_ < 0 ? size.x : 0;
  } else {
    target_ = reach_.front().who;
    if (const std::optional<Vec2> mark = sight::crosshair(reach_.front().world)) {
      const Vec2 err = reach_.front().screen - *mark;
      at.x += err.x / gain_x_;  // back from the middle by the travel the error will take
      at.y += err.y / gain_y_;
    }
  }
  at.x = std::clamp(at.x, kEdgeMargin, size.x - kEdgeMargin);
  at.y = std::clamp(at.y, kEdgeMargin, size.y - kEdgeMargin);
  // A drag that begins on a button could end as its press: start it beside the button.
  for (int i = 0; i < 8 && ui::control_at(at); ++i) at.y += (size.y * 0.5f - at.y) * 0.5f + (at.y < size.y * 0.5f ? 20 : -20);
  input::push_pointer(0, input::PointerAction::down, at);
  finger_x_ = at.x;
  finger_y_ = at.y;
  finger_down_ = true;
  drag_frames_ = 0;
  steady_frames_ = 0;
  held_frames_ = 0;
  have_ref_ = false;
  set_phase(Phase::aiming);
}

void Autoplay::release() {
  thrown_ = Thrown{};
  for (const sight::Target& t : reach_)
    if (t.who == target_ && t.kind >= 0 && t.kind < kKinds) thrown_ = {t.who, t.kind, false, t.health};
  released_at_ = seconds_;
  input::push_pointer(0, input::PointerAction::up, {finger_x_, finger_y_});
  finger_down_ = false;
  set_phase(Phase::throwing);
}

// No target in reach (all down, or out of the view): the finger waits a moment, then sweeps the
// view across; a sweep that finds nobody ends in a throw, and the next one goes the other way.
void Autoplay::hold() {
  // Riding on, a release throws nothing; the time limit only guards against a stuck level.
  if (seconds_ - still_since_ < kStillTime || ++held_frames_ > kMaxHoldFrames) return release();
  if (!scanning_) {
    if (seconds_ - in_reach_at_ < idle_before_look()) return;
    scanning_ = true;
    scan_dir_ = look_direction(finger_x_);
  }
  const float width = sight::screen_size().x;
  const float x = std::clamp(finger_x_ + float(scan_dir_) * kScanStep, 0.0f, width);
  if (x == finger_x_) {
    last_look_ = scan_dir_;
    // Against the boss a throw at nothing leaves the player bare to its next throw: look back.
    if (sight::boss_level()) {
      scan_dir_ = -scan_dir_;
      return;
    }
    return release();
  }
  finger_x_ = x;
  turned_ = true;
  input::push_pointer(0, input::PointerAction::move, {finger_x_, finger_y_});
}

// The drag has stopped closing on the target: the finger is at the screen's edge or the aim
// at its limit. A player turns to another opponent meanwhile.
bool Autoplay::out_of_reach() const {
  return have_ref_ && drag_frames_ - best_at_ > kNoProgressFrames;
}

void Autoplay::aim() {
  // One target through the drag: two at almost the same distance would swap places every frame.
  const std::vector<sight::Target>& targets = reach_;
  auto target = std::find_if(targets.begin(), targets.end(), [this](const sight::Target& t) { return t.who == target_; });
  std::erase_if(passed_over_, [this](const PassedOver& p) { return p.until < seconds_; });
  const auto fresh = [&] {
    return std::find_if(targets.begin(), targets.end(), [this](const sight::Target& t) {
      return std::none_of(passed_over_.begin(), passed_over_.end(), [&](const PassedOver& p) { return p.who == t.who; });
    });
  };
  // Something flying at the player comes before anyone standing further off: struck in the air it
  // never lands.
  if (!targets.empty() && targets.front().rank == 0 && (target == targets.end() || target->rank > 0)) {
    target = targets.begin();
    target_ = target->who;
    have_ref_ = false;
    scanning_ = false;
  }
  if (target != targets.end() && out_of_reach()) {
    // Once a target, once in the list: the list stays as short as the crowd.
    auto passed = std::find_if(passed_over_.begin(), passed_over_.end(), [this](const PassedOver& p) { return p.who == target_; });
    if (passed != passed_over_.end()) passed->until = seconds_ + kPassOverTime;
    else passed_over_.push_back({target_, seconds_ + kPassOverTime});
    // With the finger at the screen's edge only a new drag gets further: throw as close as it got.
    const float width = sight::screen_size().x;
    if (fresh() == targets.end() && (finger_x_ <= 0 || finger_x_ >= width) && !sight::boss_level()) return release();
    target = targets.end();
  }
  if (target == targets.end()) {
    target = fresh();
    if (target == targets.end()) return hold();
    target_ = target->who;
    have_ref_ = false;
    scanning_ = false;
  }
  const std::optional<Vec2> mark = sight::crosshair(target->world);
  if (!mark) return release();
  held_frames_ = 0;
  const Vec2 err = target->screen - *mark;
  if (!have_ref_) {
    ref_finger_ = {finger_x_, finger_y_};
    ref_err_ = err;
    best_err_ = std::fabs(err.x) + std::fabs(err.y);
    best_at_ = drag_frames_;
    have_ref_ = true;
  }
  if (const float e = std::fabs(err.x) + std::fabs(err.y); e < best_err_ - 1) {
    best_err_ = e;
    best_at_ = drag_frames_;
  }
  gain_x_ = measured_gain(gain_x_, finger_x_ - ref_finger_.x, err.x - ref_err_.x);
  gain_y_ = measured_gain(gain_y_, finger_y_ - ref_finger_.y, err.y - ref_err_.y);
  const bool on_target = std::fabs(err.x) <= kAimTolerance && std::fabs(err.y) <= kAimTolerance;
  steady_frames_ = on_target ? steady_frames_ + 1 : 0;
  if (steady_frames_ >= kSteadyFrames || drag_frames_ >= kMaxDragFrames) return release();
  const Vec2 size = sight::screen_size();
  float x = std::clamp(finger_x_ + next_step(err.x, gain_x_), 0.0f, size.x);
  float y = std::clamp(finger_y_ + next_step(err.y, gain_y_), 0.0f, size.y);
  if (std::fabs(x - finger_x_) < 1e-3f && std::fabs(y - finger_y_) < 1e-3f) x += x < size.x ? 0.5f : -0.5f;  // a still finger reports no move
  finger_x_ = x;
  finger_y_ = y;
  ++drag_frames_;
  turned_ = true;
  input::push_pointer(0, input::PointerAction::move, {finger_x_, finger_y_});
}

}  // namespace tb::bot
