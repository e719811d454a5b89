/*
 * Runs coroutines on behalf of components. start() lists a routine and resumes it up to its first
 * wait; resume_due() then goes through the list each frame, tests the wait kept in each routine's
 * promise and resumes those that are ready. Stopping only marks an entry: sweep() later destroys
 * the frame, and depth_ keeps start() and stop() from sweeping while a resume is under way. Frames
 * are recycled through free lists by size. The lists and entries have no lock, so all of this
 * belongs on one thread.
 */
#include "platform/time/routine.h"

#include "platform/scene/engine.h"
#include "platform/scene/fault.h"
#include "platform/scene/scene_object.h"

namespace tb {

// After this returns the coroutine goes to its final suspend, so done() is true and step() reports
// the routine as over.
void Routine::promise_type::unhandled_exception() { report_current_exception(owner, "routine"); }

namespace {
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kPooledFrame = 4096;  // larger frames go straight back to the heap
// One list per size class; a free frame holds the next one of its list.
void* free_frames[kPooledFrame / kFrameGrain] = {};
// Rounds up to a class index: 1 to 64 bytes give 0, 65 gives 1, and 4096 gives 63, the last list.
std::size_t frame_class(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain - 1; }

// The first frame made stocks the classes up to 2 KiB (where play's routines fall) with a few
// frames each, so that a routine first started in play (a hit's, a trigger's) finds one ready
// even while several of its kind still run.
constexpr std::size_t kStockedClasses = 2048 / kFrameGrain;
void stock_frames() {
  // Classes 0 to 15 (up to 1024 bytes) get 8 frames each and 16 to 31 get 2, which makes 160
  // frames.
  for (std::size_t c = 0; c < kStockedClasses; ++c)
    for (int i = 0, n = c < 16 ? 8 : 2; i < n; ++i) {
      void* frame = ::operator new((c + 1) * kFrameGrain);
      *static_cast<void**>(frame) = free_frames[c];
      free_frames[c] = frame;
    }
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  if (size > kPooledFrame) return ::operator new(size);
  // The static's initialiser runs once, on the first pooled request, and stocks the lists as a
  // side effect.
  static const bool stocked = (stock_frames(), true);
  (void)stocked;
  void*& head = free_frames[frame_class(size)];
  // Allocates the whole class size rather than the size asked for, since the frame may later serve
  // a larger routine of its class: a 70-byte request gets 128 bytes.
  if (!head) return ::operator new((frame_class(size) + 1) * kFrameGrain);
  void* frame = head;
  head = *static_cast<void**>(frame);
  return frame;
}

// The size is the one operator new was given, so the frame returns to the list of its own class.
// Pooled frames are kept, not given back to the heap.
void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (size > kPooledFrame) {
    ::operator delete(frame);
    return;
  }
  void*& head = free_frames[frame_class(size)];
  *static_cast<void**>(frame) = head;
  head = frame;
}

WaitAwaiter next_frame() { RoutineWait w;
  w.kind = RoutineWait::frame;
  return {std::move(w)}; }

WaitAwaiter wait_seconds(float seconds) {
  RoutineWait w;
  w.kind = RoutineWait::seconds;
  // The deadline is fixed when this is called, not when it is awaited: 0.5 at time 10 gives 10.5.
  // A negative wait counts as 0.
  w.until_time = engine().clock().time + std::max(0.0f, seconds);
  return {std::move(w)};
}

WaitAwaiter wait_unscaled(float seconds) {
  RoutineWait w;
  w.kind = RoutineWait::unscaled;
  w.until_time = engine().clock().unscaled_time + std::max(0.0f, seconds);
  return {std::move(w)};
}

WaitAwaiter wait_until(InlineFunction<bool()> condition) {
  RoutineWait w;
  w.kind = RoutineWait::until;
  w.condition = std::move(condition);
  return {std::move(w)};
}

Routines::Routines() {
  entries_.reserve(256);
  dead_.prepare(4, 64);
}

RoutineHandle Routines::start(Component& owner, Routine routine) {
  // release() empties the Routine, so from here the entry owns the frame and must see it
  // destroyed.
  Routine::Handle h = routine.release();
  if (!h) return {};
  h.promise().owner = &owner;
  Entry e{h, Ref<Component>(&owner), next_id_++, engine().clock().frame};
  // Id 0 means an empty handle, so the counter skips it when it wraps.
  if (next_id_ == 0) next_id_ = 1;
  const std::uint32_t id = e.id;
  entries_.push_back(std::move(e));
  // Run at once up to the first wait.
  ++depth_;
  // False means the routine finished or was stopped before its first wait, and the caller gets an
  // empty handle.
  const bool alive = step(entries_.back());
  --depth_;
  if (!alive) {
    for (Entry& entry : entries_)
      if (entry.id == id) entry.stopped = true;
    if (depth_ == 0) sweep();
    return {};
  }
  if (depth_ == 0) sweep();
  return {id};
}

bool Routines::step(Entry& entry) {
  Routine::Handle h = entry.handle;
  const std::uint32_t id = entry.id;
  // While this is set, sweep() and clear() leave the frame alone and resume_due() does not enter
  // it again.
  entry.running = true;
  h.resume();
  // The array may have grown during the resume; find the entry again.
  for (Entry& e : entries_)
    if (e.id == id) {
      e.running = false;
      e.suspended_frame = engine().clock().frame;
      return !h.done() && !e.stopped;
    }
  return false;
}

void Routines::stop(RoutineHandle handle) {
  for (Entry& e : entries_)
    if (e.id == handle.id) e.stopped = true;
  if (depth_ == 0) sweep();
}

void Routines::stop_all(const Component& owner) {
  bool any = false;
  for (Entry& e : entries_)
    if (e.owner.raw() == &owner && !e.stopped) e.stopped = any = true;
  if (any && depth_ == 0) sweep();
}

bool Routines::running(RoutineHandle handle) const {
  for (const Entry& e : entries_)
    if (e.id == handle.id) return !e.stopped && !e.handle.done();
  return false;
}

void Routines::resume_due() {
  const Clock& clock = engine().clock();
  ++depth_;
  // Routines started during the walk land past n; they have already run up to their first wait.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.stopped || e.running) continue;
    Component* owner = e.owner.get();
    if (!owner || !owner->object().active_in_hierarchy()) {
      // An inactive object ends the routine for good; activating it again does not bring it back.
      e.stopped = true;
      continue;
    }
    if (e.suspended_frame >= clock.frame) continue;  // suspended this frame: not before the next
    const RoutineWait& w = e.handle.promise().wait;
    bool ready = true;
    switch (w.kind) {
      case RoutineWait::none:
      case RoutineWait::frame: break;
      // The tolerance absorbs rounding in the clock, so a deadline of 10.5 is met at 10.4999995.
      case RoutineWait::seconds: ready = clock.time + 1e-6 >= w.until_time; break;
      case RoutineWait::unscaled: ready = clock.unscaled_time + 1e-6 >= w.until_time; break;
      case RoutineWait::until: {
        // Starts false, so a condition that fails before giving an answer leaves the routine
        // waiting.
        bool ok = false;
        contain(owner, "routine condition", [&] { ok = w.condition(); });
        ready = ok;
        break;
      }
    }
    if (!ready) continue;
    // Indexed afresh because the condition or the routine may have started others and moved the
    // array, leaving e dangling.
    if (!step(entries_[i])) entries_[i].stopped = true;
  }
  --depth_;
  sweep();
}

void Routines::sweep() {
  // Destroying a frame runs its locals' destructors; take the entries out first.
  ScratchLists<Routine::Handle>::Lease dead(dead_);
  std::erase_if(entries_, [&](const Entry& e) {
    // A frame cannot be destroyed while it executes; a stopped one stays listed until a later
    // sweep.
    if (e.running) return false;
    if (e.stopped || e.handle.done()) {
      dead->push_back(e.handle);
      return true;
    }
    return false;
  });
  for (Routine::Handle h : *dead) h.destroy();
}

std::size_t Routines::count() const {
  std::size_t n = 0;
  for (const Entry& e : entries_) n += !e.stopped && !e.handle.done();
  return n;
}

void Routines::clear() {
  for (Entry& e : entries_) e.stopped = true;
  std::vector<Routine::Handle> dead;
  for (Entry& e : entries_)
    if (!e.running) dead.push_back(e.handle);
  std::erase_if(entries_, [](const Entry& e) { return !e.running; });
  for (Routine::Handle h : dead) h.destroy();
}

RoutineHandle start_routine(Component& owner, Routine routine) {
  return engine().routines().start(owner, std::move(routine));
}
void stop_routine(RoutineHandle handle) { engine().routines().stop(handle); }
void stop_all_routines(const Component& owner) { engine().routines().stop_all(owner); }

}  // namespace tb
