#pragma once
// What the bot can see: the interface state and screen positions, nothing the player cannot.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math/math.h"

namespace tb {
class Button;
class SceneObject;
}

namespace tb::bot::sight {

constexpr int kMonsterKind = 6;  // past the figures' categories
constexpr int kGlanceFrames = 4;  // frames a ray's answer (a head hidden, a line blocked) holds

struct Target {
  Vec3 world{0};   // the point aimed at: the head, or the body when the head is hidden
  Vec2 screen{0};  // pixels
  float depth = 0; // distance along the camera's forward
  const void* who = nullptr;  // identity only, to keep one target through a drag
  Vec3 trunk{0};   // the body's middle
  int rank = 2;    // what to strike first: 0 flying at the player, 1 about to throw, 2 the rest
  Vec3 seen_at{0}; // where it was seen this frame (world and screen above may lead it)
  // Within rank 2: -1 an explosive that takes several at once, 0 a figure, 1 a barrier or the
  // carrier, struck when no figure is left to strike.
  int order = 0;
  // A figure's look (its category: E1 E2 E3 ... as the model shows it), kMonsterKind for the
  // monster, -1 for anything else, and the fill of the health bar over it (the monster's own).
  int kind = -1;
  float health = 1;
  float closing = 0;  // world units a second it comes closer to the hand, as seen over a frame
  // What a ray must still tell before a throw at it; in_reach asks only for those it may reach, as
  // a player looks closely only at what he may throw at: whether the head shows (world is the
  // head until then), or where the hammer gets at a set piece (world is its middle until then).
  enum class Pending { none, head, strike } pending = Pending::none;
  const SceneObject* body = nullptr;  // whose head or set piece that is; null once told
};

// `t` aimed at its body's middle instead of its head, when that shows on the screen.
void aim_at_body(Target& t);
// Head-shot notes showing over the play: one more than a moment ago tells a strike on a head.
int head_shot_notes();
// The health bar's fill over that opponent, as it shows; nothing once it is gone.
std::optional<float> health(const void* who);

// `t` moved to where it will be `ahead` seconds on at `velocity`, on screen again; left where it
// was seen when that is off the screen.
void lead(Target& t, Vec3 velocity, float ahead);

// Asks the scene once for every kind of thing the bot looks for, as a level starts: a first
// question makes the scene's list for that kind, which play should not have to do.
void ask_once();

bool home_screen();                 // the Play button shows
Button* play_button();
bool tutorial_hint();               // the first-level hint asks for a tap
bool playing();                     // the HUD shows with no home, menu, outcome or gift screen over it
Button* restart_button();
bool complete_screen();
Button* collect_button();
bool fail_screen();
Button* fail_button();              // retry
bool gift_screen();
// The home screen's upgrade buttons, when the shown cash covers the price on their label and the
// ladder has not run out; and the buttons of the alert a refused purchase opens.
Button* affordable_upgrade(bool damage);
Button* shop_alert_button();
Button* gift_button();
std::optional<int> level_number();  // the number on the HUD's level label
bool boss_level();                  // the HUD's level label reads BOSS

// On screen and standing, by rank and then nearest first: what flies at the player, opponents
// with something in hand to throw, then the rest (the boss monster among them), with explosives
// that would take two or more (or the last of a gang) before them and barriers and the route's
// carrier after; the
// filling form reuses the caller's storage. What hides a head or blocks the hammer's way is left
// pending here and told by in_reach.
void live_opponents(std::vector<Target>& out, const void* tracked = nullptr);
std::vector<Target> live_opponents();
// Those of `seen` the hammer's flight reaches, nearest first; one coming closer (`closing`) is in
// reach when it will be by the time a hammer leaving after `launch_delay` seconds at
// `hammer_speed` gets there. What is pending is told for those the flight may reach: a ray's answer
// holds a glance (kGlanceFrames), and is asked afresh every frame for `tracked` of live_opponents.
void in_reach(const std::vector<Target>& seen, std::vector<Target>& out, float launch_delay = 0, float hammer_speed = 0);
bool standing(const void* who);     // that opponent is alive and on its feet, seen or not
bool hammer_in_hand();              // resting at its hand anchor
std::optional<Vec3> hand();         // where the hammer rests
std::optional<Vec3> hammer();       // where the hammer is
std::optional<Vec2> crosshair(Vec3 at);  // where the throw line passes at the distance of `at`
Vec2 screen_size();
std::optional<Vec3> eye();          // the main camera's position: the view rides while it moves

}  // namespace tb::bot::sight
