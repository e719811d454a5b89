// Sequences: a timeline of entries (tweens and callbacks) walked forwards or backwards.
// Entries are visited in timeline order going forwards and in reverse going backwards, so of two
// tweens on one target the later one has the last word, and each starts where the last ended.
#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/scene/fault.h"
#include "platform/tween/tween_system_internal.h"

namespace tb {

namespace {
constexpr double kEpsilon = 1e-6;
constexpr int kMostLegsPerFrame = 64;  // a tiny looping timeline skips ahead beyond this
}  // namespace

// Makes a tween a child of the sequence, which from then on drives it. A join starts with the last
// tween added, a negative time appends at the current end, and any other time is used as it is.
void TweenSystem::add_to_sequence(std::uint32_t seq, double at, bool join, const Tween& tween) {
  TweenSlot* child = find(tween);
  const std::uint32_t ci = tween.index();
  if (!child || child->owner || ci == seq) {
    log_error("sequence: the tween to add is not active, or already belongs to a sequence");
    return;
  }
  // Climbs from this sequence through its owners; index 0 means no owner and ends the climb. A
  // cycle would make the recursion of visits endless.
  for (std::uint32_t o = slots_[seq].owner; o; o = slots_[o].owner)
    if (o == ci) {
      log_error("sequence: a sequence cannot hold its own parent");
      return;
    }
  if (child->loops < 0) {
    log_warning("sequence: an endless tween plays one leg inside a sequence");
    child->loops = 1;
  }
  child->owner = seq;
  ++retired_;  // leaves the top-level list
  child->delay_left = child->delay;
  // Measured at this moment, so loops set on the child later do not lengthen its span. Delay 0.5,
  // duration 1 and 2 loops give 2.5.
  const double span = double(child->delay) + double(child->duration) * child->loops;
  TweenCold& c = cold_[seq];
  TweenSlot& s = slots_[seq];
  const double start = join ? c.last_start : at < 0 ? double(s.duration) : at;
  SequenceEntry e;
  e.index = ci;
  e.generation = child->generation;
  e.start = start;
  e.span = span;
  c.entries.push_back(std::move(e));
  c.last_start = start;
  // Grows only when the tween ends past the present end: start 1 and span 1 leave a sequence of 3
  // as it is, while start 3 and span 2 make it 5.
  s.duration = std::max(s.duration, float(start + span));
}

// The entry names no tween, and index 0 is how the walk tells a callback. last_start is left
// alone, so a later join still lines up with the last tween.
void TweenSystem::add_callback(std::uint32_t seq, double at, InlineFunction<void()> callback) {
  SequenceEntry e;
  e.start = std::max(0.0, at);
  e.callback = std::move(callback);
  cold_[seq].entries.push_back(std::move(e));
  slots_[seq].duration = std::max(slots_[seq].duration, float(at));
}

// Turns total elapsed time into a leg and a position in it. With duration 2, 3 loops and t = 3.5,
// it is leg 1 at 1.5; under yoyo odd legs run backwards, so the timeline moves to 0.5. Returns
// true once the last leg has ended.
bool TweenSystem::sequence_goto(std::uint32_t i, double t) {
  const std::uint32_t generation = slots_[i].generation;
  const double d = slots_[i].duration;
  const int loops = slots_[i].loops;
  const bool yoyo = slots_[i].loop_type == LoopType::yoyo;
  bool done = false;
  int leg = 0;
  double pos = d;
  if (loops >= 0 && t >= d * loops - kEpsilon) {
    done = true;
    leg = loops - 1;
  } else if (d > 0) {
    const double legs = std::floor(t / d);
    // Capped before the conversion, since turning a double too large for int is undefined.
    leg = legs > 2e9 ? 2000000000 : int(legs);
    pos = t - legs * d;
    if (pos >= d - kEpsilon) pos = d;
  }
  // Finish every leg passed since the last visit.
  if (leg - cold_[i].leg > kMostLegsPerFrame) cold_[i].leg = leg - kMostLegsPerFrame;
  // Each passed leg is played to its end, so a long frame still fires the callbacks on the way.
  while (cold_[i].leg < leg) {
    const bool backward = yoyo && (cold_[i].leg & 1);
    sequence_move(i, backward ? 0 : d);
    // A callback may have killed the sequence and its slot may be in use again; the generation
    // tells.
    if (!same(i, generation)) return false;
    ++cold_[i].leg;
    if (!yoyo) sequence_rewind(i);
    if (!same(i, generation)) return false;
  }
  cold_[i].leg = leg;
  const bool backward = yoyo && (leg & 1);
  sequence_move(i, backward ? d - pos : pos);
  if (same(i, generation)) slots_[i].legs_done = done ? loops : leg;
  return done;
}

void TweenSystem::sequence_move(std::uint32_t i, double u) {
  const std::uint32_t generation = slots_[i].generation;
  const bool forward = u >= cold_[i].u;
  cold_[i].u = u;
  const std::size_t n = cold_[i].entries.size();
  for (std::size_t step = 0; step < n; ++step) {
    if (!same(i, generation)) return;
    const std::size_t k = forward ? step : n - 1 - step;
    SequenceEntry& e = cold_[i].entries[k];
    if (e.index == 0) {
      if (forward && !e.reached && u >= e.start) {
        e.reached = true;
        InlineFunction<void()> callback = e.callback;  // the entries may grow while it runs
        const TweenSlot& s = slots_[i];
        if (callback) contain(s.link ? s.link.get() : s.subject.get(), "sequence callback", callback);
      } else if (!forward && e.reached && u <= e.start) {
        e.reached = false;  // fires again on the next pass forwards
      }
      continue;
    }
    // A negative local marks a tween not yet visited. Once visited it is moved even when u is
    // before its start, which takes it back to 0.
    if (e.local < 0 && u < e.start) continue;  // not reached yet
    // A large jump lands exactly on the end: start 1, span 2 and u = 5 give 2.
    const double local = std::clamp(u - e.start, 0.0, e.span);
    if (local == e.local) continue;
    entry_goto(i, k, local, forward);
  }
}

// Puts a restarting timeline back to 0 between legs. Going in reverse lets the earliest tween on a
// shared target write last; callbacks are only rearmed, not called.
void TweenSystem::sequence_rewind(std::uint32_t i) {
  const std::uint32_t generation = slots_[i].generation;
  const std::size_t n = cold_[i].entries.size();
  for (std::size_t step = 0; step < n; ++step) {
    if (!same(i, generation)) return;
    const std::size_t k = n - 1 - step;
    SequenceEntry& e = cold_[i].entries[k];
    if (e.index == 0)
      e.reached = false;
    else if (e.local > 0)
      entry_goto(i, k, 0, false);
  }
  if (same(i, generation)) cold_[i].u = 0;
}

void TweenSystem::entry_goto(std::uint32_t seq, std::size_t k, double local, bool forward) {
  SequenceEntry& e = cold_[seq].entries[k];
  e.local = local;
  const std::uint32_t ci = e.index;
  const std::uint32_t generation = e.generation;
  if (!same(ci, generation)) return;  // killed on its own
  if (orphaned(slots_[ci])) {
    drop(ci);
    return;
  }
  // Time within the tween proper, negative during its delay: local 0.3 with delay 0.5 gives -0.2.
  const double t = local - slots_[ci].delay;
  if (t < 0) {
    if (slots_[ci].started) evaluate(ci, 0);  // back before its delay ran out
    return;
  }
  if (!slots_[ci].started && !start(ci)) return;
  slots_[ci].elapsed = t;
  const bool done = evaluate(ci, t);
  if (!same(ci, generation)) return;
  call(ci, &TweenCold::on_update, "tween update");
  if (!same(ci, generation)) return;
  if (!done) {
    // Leaving the end clears the flag, so the next pass forwards completes the tween again.
    slots_[ci].complete = false;
  } else if (forward && !slots_[ci].complete) {
    slots_[ci].complete = true;
    call(ci, &TweenCold::on_complete, "tween complete");
  }
}

}  // namespace tb
