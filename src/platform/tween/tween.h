#pragma once
// Tweens: values and transforms driven over time, shakes, jumps, sequences, loops and easing.
//   Tween t = Tween::move(transform(), {0, 2, 0}, 0.5f).set_ease(Ease::in_out_quad);
//   Tween::value(0, cash, 0.5f, [this](int v) { label->text = std::to_string(v); });
//   Sequence s = Tween::sequence(); s.append(a); s.join(b); s.append_interval(0.2f);
// Notes:
// - Tweens advance in the frame's tween phase (after timers) on game time, so time scale 0
//   freezes them; set_unscaled() makes one run on real time. Callbacks run there, in creation
//   order; a throwing callback is logged and the others go on.
// - Defaults: ease out_quad, one loop, no delay, auto-kill on, game time, playing at once.
//   Start values are read when a tween starts (after its delay; inside a sequence, when the
//   sequence reaches it), so a tween queued behind another starts where the first one ended.
// - Loop counts count legs: 3 restart loops play the way three times, 10 yoyo loops go there
//   and back five times; any count below zero is endless (and never completes); 0 means 1.
// - Completion: on_complete runs once, after the last leg; then the tween is killed (auto-kill)
//   or stays alive at its end, stopped, until killed or restarted.
// - kill() stops a tween where it is, without its completion; kill(true) jumps to the end (the
//   end of the current leg when endless) and runs on_complete first. kill_all likewise.
// - Transform targets are held weakly: once the target (or a linked component) is destroyed the
//   tween dies silently, without callbacks. Closing a scene (a reload) kills every tween.
// - A Tween is a plain handle (index + generation). It stays valid until its tween is killed:
//   by kill, kill_all, kill_by_target, its target's destruction, a scene close, or completion
//   with auto-kill. After that every call on it does nothing and is_active() is false; a handle
//   never refers to a later tween that reuses the slot. Default-constructed handles are empty.
// - Tweens nested in a sequence are driven by it: pause/play on them do nothing, kill() drops
//   one from the sequence, and killing the sequence kills them. Set a tween's options before
//   handing it to a sequence: its place on the timeline is measured then.
// - Shakes and jumps end exactly at their start (shakes) or goal (jumps). Shakes draw their
//   path from the seeded tb::random when they start.
#include <cstdint>


#include "platform/math/math.h"
#include "platform/scene/inline_function.h"
#include "platform/scene/transform.h"

namespace tb {

class Component;

// The standard easing curves; every one maps 0 to 0 and 1 to 1.
enum class Ease : std::uint8_t {
  linear,
  in_sine, out_sine, in_out_sine,
  in_quad, out_quad, in_out_quad,
  in_cubic, out_cubic, in_out_cubic,
  in_quart, out_quart, in_out_quart,
  in_quint, out_quint, in_out_quint,
  in_expo, out_expo, in_out_expo,
  in_circ, out_circ, in_out_circ,
  in_back, out_back, in_out_back,        // overshoot slightly
  in_elastic, out_elastic, in_out_elastic,
  in_bounce, out_bounce, in_out_bounce,
};
inline constexpr int kEaseCount = int(Ease::in_out_bounce) + 1;

float ease(Ease curve, float t);  // eased progress for t in 0..1 (back and elastic leave 0..1)

enum class LoopType : std::uint8_t {
  restart,  // every leg plays from the start
  yoyo,     // every other leg plays backwards
};

enum class ShakeMode : std::uint8_t {
  full,      // each swing turns up to `randomness` degrees off the reverse of the last one,
             // with a random length (half to full strength)
  harmonic,  // swings go nearly back and forth (a quarter of the randomness), at even lengths
};

enum class Axis : std::uint8_t { x, y, z };

struct ShakeOptions {
  int vibrato = 10;          // swings per second
  float randomness = 90;     // degrees, 0..180
  bool snapping = false;     // round shaken positions to whole numbers
  bool fade_out = true;      // swings shrink towards the end
  ShakeMode mode = ShakeMode::full;
};

class Sequence;

class Tween {
 public:
  Tween() = default;

  // Transforms (the transform is the target for kill_by_target and is held weakly).
  static Tween move(Transform& target, Vec3 to, float duration);                // world position
  static Tween move_axis(Transform& target, Axis axis, float to, float duration,
                         Space space = Space::world);                           // one coordinate
  static Tween local_move(Transform& target, Vec3 to, float duration);          // local position
  static Tween scale(Transform& target, Vec3 to, float duration);               // local scale
  static Tween scale(Transform& target, float to, float duration);              // uniform
  static Tween rotate(Transform& target, Vec3 euler_to, float duration);        // world, shortest way
  static Tween rotate(Transform& target, Quat to, float duration);
  static Tween local_rotate(Transform& target, Vec3 euler_to, float duration);  // local, shortest way
  static Tween local_rotate(Transform& target, Quat to, float duration);
  static Tween jump(Transform& target, Vec3 to, float power, int jumps, float duration,
                    bool snapping = false);  // world position; `jumps` arcs `power` high
  static Tween shake_position(Transform& target, float duration, Vec3 strength,
                              ShakeOptions options = {});  // local position
  static Tween shake_position(Transform& target, float duration, float strength, ShakeOptions options = {});
  static Tween shake_rotation(Transform& target, float duration, Vec3 strength_degrees,
                              ShakeOptions options = {});  // local rotation
  static Tween shake_rotation(Transform& target, float duration, float strength_degrees,
                              ShakeOptions options = {});

  // Values handed to a setter on every update (ints rounded to the nearest).
  static Tween value(int from, int to, float duration, InlineFunction<void(int)> setter);
  static Tween value(float from, float to, float duration, InlineFunction<void(float)> setter);
  static Tween value(Vec3 from, Vec3 to, float duration, InlineFunction<void(Vec3)> setter);
  static Tween value(Color from, Color to, float duration, InlineFunction<void(Color)> setter);

  static Sequence sequence();  // an empty timeline; see Sequence

  // Every tween.
  static int kill_all(bool complete = false);                               // returns how many
  static int kill_by_target(const void* target, bool complete = false);     // top-level and nested
  static int kill_by_target(const Transform& target, bool complete = false);
  static int active_count();                                                // live tweens, nested included

  // Options; each returns the handle so calls chain. Set them before the first frame.
  Tween set_ease(Ease curve) const;
  Tween set_loops(int count, LoopType type = LoopType::restart) const;
  Tween set_delay(float seconds) const;          // once, before the first leg
  Tween set_unscaled(bool unscaled = true) const;
  Tween set_auto_kill(bool auto_kill) const;
  Tween set_target(const void* target) const;       // key for kill_by_target (value tweens)
  Tween set_link(const Component& owner) const;     // dies silently with this component
  Tween on_update(InlineFunction<void()> callback) const;    // after each advance
  Tween on_complete(InlineFunction<void()> callback) const;  // once, after the last leg

  // Control.
  void pause() const;                        // holds where it is
  void play() const;                         // resumes a paused tween
  void restart() const;                      // back to the start and playing (delay included)
  void kill(bool complete = false) const;    // see the notes
  bool is_active() const;                    // not yet killed
  bool is_playing() const;                   // active, not paused and not complete
  bool is_complete() const;                  // ran all its legs (only seen without auto-kill)
  float duration() const;                    // one leg, seconds (0 when dead)
  explicit operator bool() const { return is_active(); }

  std::uint32_t index() const { return index_; }
  std::uint32_t generation() const { return generation_; }

 protected:
  Tween(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}
  friend class TweenSystem;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;  // 0: empty
};

// A timeline of tweens and callbacks, itself a tween (loops, delay, pause, kill, callbacks);
// its timeline runs linearly: set_ease on it does nothing, its tweens keep their own.
// Appending hands a tween to the sequence; a tween belongs to one sequence at most.
class Sequence : public Tween {
 public:
  Sequence() = default;
  Sequence append(Tween tween) const;                      // after everything so far
  Sequence join(Tween tween) const;                        // with the last appended or inserted
  Sequence insert(float at, Tween tween) const;            // at a time from the start
  Sequence append_interval(float seconds) const;           // a pause at the end
  Sequence append_callback(InlineFunction<void()> callback) const;  // runs when reached
  Sequence insert_callback(float at, InlineFunction<void()> callback) const;

 private:
  friend class Tween;
  friend class TweenSystem;
  Sequence(std::uint32_t index, std::uint32_t generation) : Tween(index, generation) {}
};

}  // namespace tb
