/*
 * Keeps the pool of tweens: hands out slots, moves the top-level ones forward each frame, and
 * retires and recycles them. A frame goes from advance() to step(), which uses up the delay, reads
 * start values, evaluates the new time and then runs the callbacks. User callbacks can kill,
 * restart or create tweens, so step() and kill() compare generations after them and index slots_
 * again instead of keeping references. drop() only marks a slot dead and moves its generation on;
 * collect() makes it available again once the walk is over.
 */
#include "platform/tween/tween_system_internal.h"

#include <algorithm>

#include "platform/scene/fault.h"

namespace tb {

// Slots made ahead, with room for a shake's swings and a sequence's entries: a level's tweens
// (hits, deaths, the outcome's texts) take them without allocating.
TweenSystem::TweenSystem() {
  constexpr std::uint32_t kSlots = 256;
  slots_.reserve(2 * kSlots);
  live_.reserve(2 * kSlots);
  free_.reserve(2 * kSlots);
  dead_.reserve(2 * kSlots);
  // Starts at 1 because slot 0 already exists as the empty one.
  for (std::uint32_t i = 1; i < kSlots; ++i) {
    slots_.emplace_back();
    cold_.emplace_back();
    cold_.back().path.reserve(32);
    cold_.back().entries.reserve(8);
  }
  // Pushed from high to low, so create(), which takes from the back, hands out slot 1 first.
  for (std::uint32_t i = kSlots - 1; i >= 1; --i) free_.push_back(i);
}

TweenSystem& TweenSystem::get() {
  static TweenSystem* system = new TweenSystem();  // lives as long as the engine
  if (!system->registered_) {
    system->registered_ = true;
    engine().add_subsystem(system);
  }
  return *system;
}

std::uint32_t TweenSystem::create(TweenKind kind, float duration, Transform* target) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = std::uint32_t(slots_.size());
    slots_.emplace_back();
    cold_.emplace_back();
  }
  TweenSlot& s = slots_[index];
  // The generation outlives the wipe; starting again at 1 could bring old handles to this slot
  // back to life.
  const std::uint32_t generation = s.generation;
  s = TweenSlot{};
  s.generation = generation;
  s.kind = kind;
  s.alive = true;
  s.playing = true;
  s.duration = std::max(0.0f, duration);
  if (target) {
    s.subject.reset(target);
    s.has_subject = true;
    // The transform's address is the default key for kill_by_target().
    s.target = static_cast<const void*>(target);
  }
  live_.push_back(index);
  return index;
}

TweenSlot* TweenSystem::find(const Tween& handle) {
  const std::uint32_t i = handle.index();
  // The range check must come before same(), which indexes slots_ unchecked.
  if (i == 0 || i >= slots_.size() || !same(i, handle.generation())) return nullptr;
  return &slots_[i];
}

void TweenSystem::call(std::uint32_t index, InlineFunction<void()> TweenCold::*which, const char* hook) {
  const InlineFunction<void()>& fn = cold_[index].*which;
  if (!fn) return;
  const TweenSlot& s = slots_[index];
  // A linked component takes precedence over the driven transform as the owner passed to
  // contain().
  const Component* owner = s.link ? s.link.get() : s.subject.get();
  contain(owner, hook, fn);
}

void TweenSystem::advance(float dt, float unscaled_dt) {
  advancing_ = true;
  const std::size_t n = live_.size();  // tweens made by callbacks start next frame
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t i = live_[k];
    TweenSlot& s = slots_[i];
    // Nested tweens are moved by their sequence, and dead ones stay listed until compact().
    if (!s.alive || s.owner) continue;
    if (orphaned(s)) {
      drop(i);  // the target is gone: die silently
      continue;
    }
    if (s.playing && !s.complete) step(i, s.unscaled ? unscaled_dt : dt);
  }
  // Compacting waits for the end of the walk, as erasing would shift the indices. It also comes
  // before collect(): a recycled slot still listed here would be entered twice by create().
  if (retired_) compact();
  advancing_ = false;
  collect();
}

void TweenSystem::compact() {
  std::erase_if(live_, [this](std::uint32_t i) { return !slots_[i].alive || slots_[i].owner; });
  retired_ = 0;
}

void TweenSystem::step(std::uint32_t i, double dt) {
  // A frozen frame does nothing at all, so not even a zero-length tween starts or completes in it.
  if (dt <= 0) return;
  {
    TweenSlot& s = slots_[i];
    if (s.delay_left > 0) {
      s.delay_left -= dt;
      if (s.delay_left > 0) return;
      // Time left over from the delay counts towards the first leg: 0.1 s of delay and a 0.25 s
      // frame leave 0.15 s.
      dt = -s.delay_left;
      s.delay_left = 0;
    }
    if (!s.started && !start(i)) return;
  }
  const std::uint32_t generation = slots_[i].generation;
  slots_[i].elapsed += dt;
  const bool done = evaluate(i, slots_[i].elapsed);
  if (!same(i, generation)) return;  // a setter killed it
  if (done) {
    // Set before the callbacks, so a restart() from on_update clears it again and the completion
    // below is skipped.
    slots_[i].complete = true;
    slots_[i].playing = false;
  }
  if (slots_[i].has_update) call(i, &TweenCold::on_update, "tween update");
  if (!done || !same(i, generation) || !slots_[i].complete) return;
  call(i, &TweenCold::on_complete, "tween complete");
  // The completion may have restarted or killed it.
  if (same(i, generation) && slots_[i].complete && slots_[i].auto_kill) drop(i);
}

void TweenSystem::kill(std::uint32_t i, bool complete) {
  if (!slots_[i].alive) return;
  const std::uint32_t generation = slots_[i].generation;
  // A nested or already completed tween skips the jump and is simply dropped.
  if (complete && !slots_[i].owner && !slots_[i].complete) {
    if (orphaned(slots_[i])) {
      drop(i);
      return;
    }
    if (!slots_[i].started && !start(i)) return;
    TweenSlot& s = slots_[i];
    s.delay_left = 0;
    // With 2 legs done and 0.5 s a leg this gives 1.5 - 1e-7: short enough to stay in that leg,
    // yet within evaluate()'s epsilon, so it shows the leg's end.
    if (s.loops < 0) {
      // Endless: the end of the leg it is in.
      s.elapsed = std::max(0.0, (double(s.legs_done) + 1) * s.duration - 1e-7);
    } else {
      s.elapsed = double(s.duration) * s.loops;
    }
    evaluate(i, slots_[i].elapsed);
    if (!same(i, generation)) return;
    // Set before the callback, so a kill(true) from inside it goes straight to drop() and does not
    // complete twice.
    slots_[i].complete = true;
    call(i, &TweenCold::on_complete, "tween complete");
    if (!same(i, generation)) return;
  }
  drop(i);
}

void TweenSystem::drop(std::uint32_t i) {
  TweenSlot& s = slots_[i];
  if (!s.alive) return;
  s.alive = false;
  s.playing = false;
  // Handles go dead at this moment, not at recycling. 0 is skipped because it marks an empty
  // handle.
  if (++s.generation == 0) s.generation = 1;
  dead_.push_back(i);
  if (!s.owner) ++retired_;
  if (s.kind == TweenKind::sequence)
    for (const SequenceEntry& e : cold_[i].entries)
      if (e.index && same(e.index, e.generation)) drop(e.index);
}

void TweenSystem::collect() {
  for (std::uint32_t i : dead_) {
    clear_cold(i);
    slots_[i].link.reset();
    slots_[i].subject.reset();
    free_.push_back(i);
  }
  dead_.clear();
}

void TweenSystem::clear_cold(std::uint32_t i) {
  // The slot's next tween reuses the swing and entry storage.
  std::vector<Vec3> path = std::move(cold_[i].path);
  std::vector<SequenceEntry> entries = std::move(cold_[i].entries);
  // Destroys the callbacks with their captures. The vectors were moved out first, or their storage
  // would go too.
  cold_[i] = TweenCold{};
  path.clear();
  entries.clear();
  cold_[i].path = std::move(path);
  cold_[i].entries = std::move(entries);
}

void TweenSystem::restart(std::uint32_t i) {
  TweenSlot& s = slots_[i];
  if (!s.alive || s.owner) return;
  if (s.started) {
    if (s.kind == TweenKind::sequence) {
      sequence_rewind(i);
      cold_[i].leg = 0;
    } else
      evaluate(i, 0);
  }
  // Fetched again because evaluating can run a setter that makes slots_ reallocate or kills this
  // tween.
  TweenSlot& r = slots_[i];
  if (!r.alive) return;
  r.elapsed = 0;
  r.legs_done = 0;
  r.complete = false;
  r.playing = true;
  r.delay_left = r.delay;
}

int TweenSystem::kill_all(bool complete) {
  int count = 0;
  // Read once, so completions that keep creating tweens cannot keep the loop going.
  const std::size_t n = slots_.size();
  for (std::uint32_t i = 1; i < n; ++i)
    if (slots_[i].alive && !slots_[i].owner) {
      kill(i, complete);
      ++count;
    }
  return count;
}

int TweenSystem::kill_by_target(const void* target, bool complete) {
  // Null is the key of tweens without a target, so it would match them all.
  if (!target) return 0;
  int count = 0;
  const std::size_t n = slots_.size();
  for (std::uint32_t i = 1; i < n; ++i)
    if (slots_[i].alive && slots_[i].target == target) {
      kill(i, complete);
      ++count;
    }
  return count;
}

int TweenSystem::active_count() const {
  int count = 0;
  for (const TweenSlot& s : slots_) count += s.alive;
  return count;
}

void TweenSystem::scene_closing(Scene& /*scene*/) { kill_all(false); }

void TweenSystem::reset() {
  // Generations keep counting so handles from before the reset stay dead.
  free_.clear();
  // Slots that are already dead had their generation moved on by drop(), so only live ones need it
  // here.
  for (std::uint32_t i = std::uint32_t(slots_.size()) - 1; i >= 1; --i) {
    TweenSlot& s = slots_[i];
    if (s.alive && ++s.generation == 0) s.generation = 1;
    s.alive = false;
    s.playing = false;
    s.link.reset();
    s.subject.reset();
    clear_cold(i);
    free_.push_back(i);
  }
  live_.clear();
  // These slots are in free_ by now; left listed, collect() would free them a second time.
  dead_.clear();
  retired_ = 0;
  advancing_ = false;
}

}  // namespace tb
