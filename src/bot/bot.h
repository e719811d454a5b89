#pragma once
// The autoplay bot: a player that sees only the screen and acts only through input.
// It looks at the interface (which screens and buttons show), the screen positions of live
// opponents through the main camera, the hammer and the crosshair; every action is pointer
// input (input::push_pointer) a player could give: a button is pressed by a tap on the spot where
// it shows, and the aim is a drag released to throw. So a recording of its session replays.
// Notes: drive it once per frame with before_frame() before engine().frame(dt), and
//        after_frame() after it. A level attempt begins when a level shows with no screen over it and ends with
//        the complete or fail screen, or with the time limit (then the bot presses the HUD's
//        restart button, or stops when there is none). Stored cash is read only for the report;
//        at home the bot buys the damage upgrade while the cash shown covers the price on its
//        button, twice a visit, as the shop allows.
//        Each finished attempt is logged at once through log_print as level_line().
#include <optional>
#include <string>
#include <vector>

#include "bot/sight.h"
#include "platform/math/math.h"

namespace tb::bot {

struct Config {
  int levels = 5;                 // attempts to play, then done()
  float level_time_limit = 300;   // simulated seconds before an attempt counts as failed
  float idle_time_limit = 120;    // simulated seconds without any screen the bot can act on
};

struct LevelResult {
  int number = 0;                 // the level the HUD showed, else the attempt's ordinal
  bool won = false;
  double seconds = 0;             // simulated
  long long frames = 0;
  long long cash = 0;             // stored cash gained, collected reward and bonus included
  std::string reason;             // why a failed attempt failed; empty when the game said so
  bool boss = false;              // a boss fight; number is the level it follows
};

struct Summary {
  int played = 0, won = 0, failed = 0;
  long long cash = 0;
  long long frames = 0;
  double sim_seconds = 0;
};

// "level N: won|failed in S s (frames F), cash +C", or "boss N: ..." for the boss after level N.
std::string level_line(const LevelResult& r);
std::string summary_line(const Summary& s, double wall_seconds);  // "autoplay: played=P ... speed=X"

class Autoplay {
 public:
  enum class Phase { between, level, aiming, throwing, catching, outcome, after_level, done };

  explicit Autoplay(Config config = {});

  void before_frame();            // looks and queues this frame's input
  void after_frame(float dt);     // counts the frame's simulated time
  bool done() const { return phase_ == Phase::done; }
  Phase phase() const { return phase_; }
  // The outcome screen shows with its figures counted up; the next frame presses its button.
  bool outcome_counted() const { return phase_ == Phase::outcome && outcome_read_; }
  const std::vector<LevelResult>& results() const { return results_; }
  Summary summary() const;

 private:
  void begin_attempt();
  void end_attempt(bool won, std::string reason);
  void report_attempt();
  void play_level();
  void look();
  int look_direction(float finger_x);
  double idle_before_look() const;  // seconds with nothing in reach before the view is swept
  void begin_drag();
  void aim();
  bool out_of_reach() const;
  void hold();
  void release();                 // lifts the finger: the throw
  void finish_if_all_played();
  bool press(Button* b);          // false: it shows nowhere a finger can reach

  Config config_;
  Phase phase_ = Phase::between;
  std::vector<LevelResult> results_;
  LevelResult current_;
  bool reported_ = true;          // current_ has been logged
  bool outcome_read_ = false;     // the outcome screen has been looked at to the end
  long long cash_at_start_ = 0;
  long long frames_ = 0;
  double seconds_ = 0;
  double attempt_start_ = 0;
  long long attempt_frame_ = 0;
  double phase_since_ = 0;        // simulated time the phase began
  double pressed_at_ = -1e9;      // last press of Play
  bool in_hand_ = false;          // the hammer rested in the hand last frame
  double in_hand_since_ = 0;
  bool tapping_ = false;          // a tap for the tutorial hint is under way
  std::optional<Vec2> lift_at_;   // a button press lifts here next frame
  int bought_ = 0;                // damage upgrades bought on this visit to the home screen
  // Aiming: the finger, the target and the learned screen response to a drag.
  bool finger_down_ = false;
  float finger_x_ = 0, finger_y_ = 0;
  float gain_x_ = -1, gain_y_ = -1;  // change of the aim error per pixel dragged, kept between drags
  Vec2 ref_finger_{0}, ref_err_{0};  // where the finger and the error stood when this target was taken
  bool have_ref_ = false;
  int drag_frames_ = 0;
  int held_frames_ = 0;             // frames the finger has waited with no target
  int steady_frames_ = 0;           // frames in a row the throw line has been on the target
  float best_err_ = 0;              // the closest the drag has come to this target, and when
  int best_at_ = 0;
  struct PassedOver {
    const void* who;
    double until;
  };
  std::vector<PassedOver> passed_over_;  // targets found out of reach, for a while
  // What the bot saw this frame and the last, kept to reuse their storage.
  std::vector<sight::Target> seen_, last_seen_, reach_;
  struct Armed {
    const void* who;
    double since;
  };
  std::vector<Armed> armed_;        // throwers close by with something in hand, and since when
  bool await_throw() const;         // hold the hammer for a throw about to come
  // Leading what flies: its speed seen over the last frames, and the hammer's, as seen too.
  void lead_flights(float dt);
  float hammer_speed_ = 4.5f;       // world units a second on the way out
  double launch_delay_ = 0.3;       // seconds from the release of the finger to the hammer leaving
  double released_at_ = -1;
  float last_dt_ = 0;
  bool have_hammer_ = false;
  Vec3 last_hammer_{0};
  int look_side_ = 0;               // -1 left, 1 right: where an opponent last walked out of view
  double look_side_at_ = -1e9;
  bool scanning_ = false;           // this drag sweeps the view to look for one
  int scan_dir_ = 1;                // the sweep's way, and the last one's
  int last_look_ = -1;
  double in_reach_at_ = 0;          // last time something was in reach
  double walk_up_at_ = -1e9;        // last time a figure was seen coming closer
  const void* target_ = nullptr;  // the opponent this drag aims at
  // The view stands still (the rig has stopped) since this time.
  bool have_eye_ = false;
  Vec3 last_eye_{0};
  double still_since_ = 0;
  bool turned_ = false;             // the finger moved last frame

  void set_phase(Phase p);

  // What a strike takes off a figure's health bar, learned in the level from the bars and from
  // the head-shot notes that tell which part was met: per look of figure, for the head and for
  // the body. A player aims where one throw kills.
  struct Strike {
    float share = -1;       // seen taken by a strike that did not kill, -1 not seen yet
    float kills_from = 0;   // the fullest bar a strike has been seen to empty
  };
  static constexpr int kKinds = 8;
  Strike strikes_[kKinds][2] = {};  // [kind][0 head, 1 body]
  struct Thrown {
    const void* who = nullptr;
    int kind = -1;
    bool head_note = false;         // a head-shot note showed during the throw: the head was met
    float health = 1;
  };
  int notes_ = 0;                   // head-shot notes showing last frame
  Thrown thrown_;                   // the figure the last throw went for, and its bar then
  bool body_shot(const sight::Target& t) const;
  void aim_parts();                 // the figures in reach aimed where one strike kills
  void learn_strike();              // the hammer is home: what its throw took off the bar
};

}  // namespace tb::bot
