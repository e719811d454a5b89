#pragma once
// Routines: C++20 coroutines owned by a component, resumed once a frame after update.
//   Routine Fly() { co_await wait_seconds(0.5f); ... co_await next_frame(); }
//   start_routine(*this, Fly());
// Notes: starting runs the routine at once up to its first wait. A routine stops when its owner
//        is destroyed or its owner's object is deactivated; disabling the component alone does
//        not stop it. A routine that stops itself ends at its next wait. A fault inside a routine
//        is logged and ends it. A RoutineHandle is valid for the routine's life; afterwards
//        stop() on it does nothing and running() is false.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/inline_function.h"
#include "platform/scene/scratch_internal.h"

namespace tb {

class Component;

struct RoutineWait {
  enum Kind { none, frame, seconds, unscaled, until } kind = none;
  double until_time = 0;
  InlineFunction<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    const Component* owner = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames are kept by size once freed: play starts the same routines again and again.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() { if (handle_) handle_.destroy(); }
  Handle release() { auto h = handle_; handle_ = {}; return h; }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

struct RoutineHandle {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Awaitables.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};
WaitAwaiter next_frame();                              // resume next frame
WaitAwaiter wait_seconds(float seconds);               // game time; 0 waits one frame
WaitAwaiter wait_unscaled(float seconds);              // real time
WaitAwaiter wait_until(InlineFunction<bool()> condition);  // checked once a frame

class Routines {
 public:
  Routines();  // with room for the routines of a busy level
  RoutineHandle start(Component& owner, Routine routine);
  void stop(RoutineHandle handle);
  void stop_all(const Component& owner);
  bool running(RoutineHandle handle) const;
  void resume_due();                  // the routine phase of a frame
  std::size_t count() const;          // live routines
  void clear();

 private:
  struct Entry {
    Routine::Handle handle;
    Ref<Component> owner;
    std::uint32_t id;
    long long suspended_frame;
    bool stopped = false;
    bool running = false;
  };
  bool step(Entry& entry);  // resume once; false when the routine is over
  void sweep();
  std::vector<Entry> entries_;
  ScratchLists<Routine::Handle> dead_;  // a dying frame's destructors may stop and sweep again
  std::uint32_t next_id_ = 1;
  int depth_ = 0;
};

RoutineHandle start_routine(Component& owner, Routine routine);
void stop_routine(RoutineHandle handle);
void stop_all_routines(const Component& owner);

}  // namespace tb
