/*
 * Keeps a list of method calls to make at set points of game time. Adding looks the method up by
 * name once and stores the result; fire_due() calls what is due, moves repeating entries on and
 * finally removes the cancelled ones. Cancelling only marks an entry, so it can be done from
 * inside a fired method.
 */
#include "platform/time/timers.h"

#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/fault.h"
#include "platform/scene/scene_object.h"

namespace tb {

namespace {
constexpr double kEpsilon = 1e-6;
}

bool Timers::add(Component& owner, std::string_view method, float delay, float interval) {
  const MethodInfo* m = owner.type().find_method(method);
  if (!m) {
    log_error("invoke: " + owner.type_name() + " has no method named \"" + std::string(method) + "\"");
    return false;
  }
  const Clock& clock = engine().clock();
  Entry e;
  e.owner.reset(&owner);
  e.method = m;
  e.due = clock.time + std::max(0.0f, delay);
  e.interval = interval;
  // Stamped only during the timer phase, which holds the new timer back until the next frame.
  e.queued_frame = firing_ ? clock.frame : -1;
  e.last_checked = clock.time;
  entries_.push_back(std::move(e));
  return true;
}

bool Timers::invoke(Component& owner, std::string_view method, float delay) {
  return add(owner, method, delay, -1.0f);
}

bool Timers::invoke_repeating(Component& owner, std::string_view method, float delay, float interval) {
  // The clamp matters because a negative interval would mean a single call.
  return add(owner, method, delay, std::max(0.0f, interval));
}

void Timers::cancel(const Component& owner, std::string_view method) {
  for (Entry& e : entries_)
    if (e.owner.get() == &owner && (method.empty() || e.method->name == method)) e.cancelled = true;
}

bool Timers::is_invoking(const Component& owner, std::string_view method) const {
  for (const Entry& e : entries_)
    if (!e.cancelled && e.owner.get() == &owner && (method.empty() || e.method->name == method)) return true;
  return false;
}

void Timers::fire_due() {
  const Clock& clock = engine().clock();
  const double now = clock.time;
  firing_ = true;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (entries_[i].cancelled) continue;
    Component* owner = entries_[i].owner.get();
    if (!owner) {
      entries_[i].cancelled = true;
      continue;
    }
    if (!owner->object().active_in_hierarchy()) {
      // With due 12, last check 10 and now 11, due becomes 13, so 2 seconds still remain.
      entries_[i].due += now - entries_[i].last_checked;  // paused: keeps its remaining time
      entries_[i].last_checked = now;
      continue;
    }
    entries_[i].last_checked = now;
    if (entries_[i].queued_frame == clock.frame || entries_[i].due > now + kEpsilon) continue;
    const MethodInfo* method = entries_[i].method;
    // Marked before the call, so the method sees itself as no longer pending and may schedule
    // itself again.
    if (entries_[i].interval < 0) entries_[i].cancelled = true;
    contain(owner, "invoke", method->name, [&] { method->call(*owner, MethodArg{}); });
    Entry& after = entries_[i];  // the call may have added timers and moved the array
    if (!after.cancelled && after.interval >= 0) {
      // Counts from the old due time, not from now, so late frames cause no drift: due 10 with
      // interval 0.5, fired at 10.02, is next due at 10.5. A timer that has fallen behind catches
      // up by one call a frame.
      after.due += after.interval;
      if (after.due <= now) after.queued_frame = clock.frame;  // zero interval: once a frame
    }
  }
  firing_ = false;
  std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

std::size_t Timers::pending() const {
  std::size_t n = 0;
  for (const Entry& e : entries_) n += !e.cancelled && e.owner;
  return n;
}

void Timers::clear() { entries_.clear(); }

bool invoke(Component& owner, std::string_view method, float delay) {
  return engine().timers().invoke(owner, method, delay);
}
bool invoke_repeating(Component& owner, std::string_view method, float delay, float interval) {
  return engine().timers().invoke_repeating(owner, method, delay, interval);
}
void cancel_invoke(const Component& owner, std::string_view method) { engine().timers().cancel(owner, method); }
bool is_invoking(const Component& owner, std::string_view method) {
  return engine().timers().is_invoking(owner, method);
}

}  // namespace tb
