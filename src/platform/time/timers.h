#pragma once
// Timers: call a component's method by its declared name after a delay, once or repeatedly.
// Notes: an unknown name logs an error and schedules nothing. A timer due at or before now fires
//        in the frame's timer phase; one scheduled during that phase fires no earlier than the
//        next frame. Timers pause while their owner's object is inactive in the hierarchy (they
//        keep their remaining time) and die with their owner.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/type_info.h"

namespace tb {

class Component;

class Timers {
 public:
  Timers() { entries_.reserve(128); }  // a burst in play (a barrier's crates each start one) finds room
  bool invoke(Component& owner, std::string_view method, float delay);  // false when unknown
  bool invoke_repeating(Component& owner, std::string_view method, float delay, float interval);
  void cancel(const Component& owner, std::string_view method = {});    // empty name: all of them
  bool is_invoking(const Component& owner, std::string_view method = {}) const;
  void fire_due();                 // the timer phase of a frame
  std::size_t pending() const;     // live timers
  void clear();

 private:
  struct Entry {
    Ref<Component> owner;
    const MethodInfo* method = nullptr;
    double due = 0;          // game time
    float interval = -1;     // < 0: once
    long long queued_frame;  // scheduled during this frame's timer phase: not before the next
    double last_checked = 0; // game time of the last phase, for pausing
    bool cancelled = false;
  };
  bool add(Component& owner, std::string_view method, float delay, float interval);
  std::vector<Entry> entries_;
  bool firing_ = false;
};

// Shorthands on the engine's timers.
bool invoke(Component& owner, std::string_view method, float delay);
bool invoke_repeating(Component& owner, std::string_view method, float delay, float interval);
void cancel_invoke(const Component& owner, std::string_view method = {});
bool is_invoking(const Component& owner, std::string_view method = {});

}  // namespace tb
