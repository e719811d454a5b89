#pragma once
// Singleten<T>: the class-wide accessor of a scene-wide manager.
// Instance() finds the active scene's active object holding a T on first use and caches it; after
// the cached object is destroyed (a scene reload destroys everything) the next access finds the
// new one. Inactive objects are not found; a disabled T on an active object is.
// The result is a weak reference: using it while empty raises a contained fault.
// `Base` is the component class it builds on (Component unless a shared base sits between).
#include "platform/scene/scene.h"

namespace tb {

template <class T, class Base = Component>
class Singleten : public Base {
 public:
  // Valid until the next call (the cache may be refilled then); copy it to keep it.
  static const Ref<T>& Instance() {
    if (!instance.handle().alive()) [[unlikely]]
      refind();
    return instance;
  }

 private:
  [[gnu::noinline]] static void refind() {
    Scene* scene = engine().scene();
    instance.reset(scene ? scene->find_first_of<T>() : nullptr);
  }
  static inline Ref<T> instance;
};

}  // namespace tb
