#pragma once
// Weak handles to scene objects and components.
// Notes: every SceneObject and Component owns a slot; destroying it bumps the slot's generation,
//        so every Ref and ObjectRef to it reads as empty from that moment on. Slots never move,
//        so a liveness check is one load and one compare.
//        Dereferencing an empty reference throws ReferenceFault; the runtime catches it at the
//        boundary of the hook, callback, timer or routine that raised it (see fault.h).
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tb {

class SceneObject;
class Component;

struct Slot {
  std::uint32_t generation = 1;
  std::uint32_t next_free = 0;
};

// Where empty handles point: its generation never matches theirs (0), so alive() needs no null test.
inline Slot empty_slot{};

// A slot claimed by a live object; valid while the object lives.
struct Handle {
  Slot* slot = &empty_slot;
  std::uint32_t generation = 0;
  bool alive() const { return slot->generation == generation; }
};

Handle acquire_handle();             // claim a slot for a new object
void release_handle(Handle& handle);  // the object is gone: every reference to it turns empty
void keep_spare_handles();            // a chunk of slots spare, made now rather than in play

// Raised when code dereferences an empty reference or asks for something that is not there.
class ReferenceFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void raise_fault(const std::string& what);  // throws ReferenceFault

// Weak reference to a component of type T. Valid until the component is destroyed; then empty.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.raw()), handle_(other.handle()) {}

  void reset(T* target = nullptr) {
    ptr_ = target;
    handle_ = target ? target->handle() : Handle{};
  }
  T* get() const { return handle_.alive() ? ptr_ : nullptr; }  // null when empty
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  explicit operator bool() const { return handle_.alive(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }
  T* raw() const { return ptr_; }  // the stored pointer, alive or not (for remapping only)
  const Handle& handle() const { return handle_; }

 private:
  T* checked() const {
    if (!handle_.alive()) raise_fault("empty reference dereferenced");
    return ptr_;
  }
  T* ptr_ = nullptr;
  Handle handle_;
};

// Weak reference to a scene object (or a template root). Same rules as Ref.
using ObjectRef = Ref<SceneObject>;

}  // namespace tb
