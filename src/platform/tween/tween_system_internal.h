#pragma once
// Internal to the tween module, behind tween.h: the pool of tweens and the subsystem that advances them.
// Hot state lives in a vector of small plain structs walked once a frame; callbacks, shake paths
// and sequence entries live in a parallel deque (stable addresses: a callback may create tweens
// while it runs). Killed slots are recycled only after the tween phase, so a callback never
// runs from a freed slot and a handle never sees a reused one (the generation moves on).
#include <deque>
#include <functional>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/handle.h"
#include "platform/tween/tween.h"

namespace tb {

enum class TweenKind : std::uint8_t {
  value, move, move_axis, local_move_axis, local_move, scale, rotate, local_rotate, jump,
  shake_position, shake_rotation, sequence,
};

struct TweenSlot {
  std::uint32_t generation = 1;
  std::uint32_t owner = 0;     // index of the sequence holding it, 0 at top level
  TweenKind kind = TweenKind::value;
  Ease ease = Ease::out_quad;
  LoopType loop_type = LoopType::restart;
  std::uint8_t axis = 0;
  bool alive = false;
  bool playing = false;
  bool started = false;        // start values read
  bool complete = false;
  bool auto_kill = true;
  bool unscaled = false;
  bool snapping = false;
  bool has_subject = false;
  bool has_link = false;
  bool has_update = false;     // on_update set: saves a look into the cold data each frame
  int loops = 1;               // legs; -1 endless
  int legs_done = 0;
  int jumps = 1;
  float power = 0;
  float duration = 0;          // one leg (a sequence: its whole timeline)
  float delay = 0;
  double delay_left = 0;
  double elapsed = 0;          // since the start, delay excluded
  Vec4 from{0};                // positions in xyz, rotations as quaternion xyzw
  Vec4 to{0};
  Ref<Transform> subject;      // the transform it drives, held weakly
  Ref<Component> link;         // a component it lives and dies with (set_link)
  const void* target = nullptr;
};

struct SequenceEntry {
  std::uint32_t index = 0;     // 0: a callback
  std::uint32_t generation = 0;
  double start = 0;
  double span = 0;             // delay + all legs
  double local = -1;           // where the entry stands on its own time; -1 untouched
  bool reached = false;        // callbacks: fired on this pass
  InlineFunction<void()> callback;
};

// Holds a public setter (one of the value overloads) wrapped to take the four components.
using ValueSetter = InlineFunction<void(Vec4), sizeof(InlineFunction<void(float)>) + 16>;

struct TweenCold {
  ValueSetter setter;
  InlineFunction<void()> on_update;
  InlineFunction<void()> on_complete;
  Vec3 strength{0};
  ShakeOptions shake;
  std::vector<Vec3> path;      // shake swings, unit scale; the last one is zero
  std::vector<SequenceEntry> entries;
  double last_start = 0;       // where join() places the next tween
  double u = 0;                // sequence: where its timeline stands
  int leg = 0;                 // sequence: the leg it stands in
};

class TweenSystem final : public Subsystem {
 public:
  static TweenSystem& get();  // registers with the engine on first use

  std::uint32_t create(TweenKind kind, float duration, Transform* target);  // playing at once
  TweenSlot* find(const Tween& handle);   // null when dead or empty
  TweenSlot& slot(std::uint32_t index) { return slots_[index]; }
  TweenCold& cold(std::uint32_t index) { return cold_[index]; }
  Tween handle(std::uint32_t index) const { return Tween(index, slots_[index].generation); }
  Sequence sequence_handle(std::uint32_t index) const { return Sequence(index, slots_[index].generation); }

  void kill(std::uint32_t index, bool complete);
  void restart(std::uint32_t index);
  int kill_all(bool complete);
  int kill_by_target(const void* target, bool complete);
  int active_count() const;
  void add_to_sequence(std::uint32_t sequence, double at, bool join, const Tween& tween);  // at < 0: the end
  void add_callback(std::uint32_t sequence, double at, InlineFunction<void()> callback);

  void advance(float dt, float unscaled_dt) override;
  void scene_closing(Scene& scene) override;
  void reset() override;

 private:
  bool orphaned(const TweenSlot& s) const {  // its target or linked component is gone
    return (s.has_subject && !s.subject) || (s.has_link && !s.link);
  }
  bool same(std::uint32_t index, std::uint32_t generation) const {
    return slots_[index].alive && slots_[index].generation == generation;
  }
  void step(std::uint32_t index, double dt);
  bool start(std::uint32_t index);                  // false when the target is gone
  bool evaluate(std::uint32_t index, double t);     // sets the state at time t; true at the end
  bool sequence_goto(std::uint32_t index, double t);
  void apply(std::uint32_t index, float eased);
  void build_shake(std::uint32_t index);
  void sequence_move(std::uint32_t index, double u);  // walk the timeline to u
  void sequence_rewind(std::uint32_t index);
  void entry_goto(std::uint32_t sequence, std::size_t entry, double local, bool forward);
  void call(std::uint32_t index, InlineFunction<void()> TweenCold::*which, const char* hook);
  TweenSystem();
  void clear_cold(std::uint32_t index);             // empty, keeping its storage
  void drop(std::uint32_t index);                   // dead now, recycled after the phase
  void collect();
  void compact();                                   // drop dead and nested tweens from live_

  std::vector<TweenSlot> slots_{1};  // slot 0 stays empty so index 0 means none
  std::deque<TweenCold> cold_{1};
  std::vector<std::uint32_t> live_;  // top-level tweens in creation order
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> dead_;
  std::size_t retired_ = 0;          // top-level tweens gone since live_ was last compacted
  bool advancing_ = false;
  bool registered_ = false;
};

}  // namespace tb
