#pragma once
// Component: behaviour and data attached to a SceneObject; the game's classes derive from it.
// Lifecycle, in order: on_create (once, when the object is first active), on_enable (each time
// it becomes enabled and active), on_start (once, before its first update), on_update,
// on_late_update, on_physics_step, on_disable, on_destroy. Contacts arrive through
// on_trigger_enter / on_collision_enter whether or not the component is enabled.
// Notes: a component lives until its object is destroyed or it is removed; Ref<T> to it turns
//        empty at that moment. Faults thrown by a hook are contained by the runtime.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/handle.h"
#include "platform/scene/type_info.h"

namespace tb {

class SceneObject;
class Transform;
class BoxCollider;
struct Collision;

class Component {
 public:
  Component();
  Component(const Component& other);             // copies fields, not identity or lifecycle state
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  SceneObject& object() const;                   // the owner
  Transform& transform() const;                  // the owner's transform
  const TypeInfo& type() const;                  // declaration of the concrete type
  const TypeInfo* declared_type() const { return type_; }  // null before it joins an object
  const std::string& type_name() const { return type().name; }
  std::string describe() const;                  // "Type on 'path/of/object'" for diagnostics

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);                // on_enable / on_disable as the change demands
  bool is_active_and_enabled() const;            // enabled and the object active in hierarchy
  bool is_destroyed() const { return destroyed_; }
  const Handle& handle() const { return handle_; }

  // Hooks called by the runtime.
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_start() {}
  virtual void on_update() {}
  virtual void on_late_update() {}
  virtual void on_physics_step() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_trigger_enter(BoxCollider& /*other*/) {}
  virtual void on_collision_enter(const Collision& /*contact*/) {}

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Lifecycle;
  friend class Engine;

  SceneObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  Handle handle_;
  unsigned long long sequence_ = 0;  // creation order, for stable update order
  int live_index_ = -1;              // place in the scene's list of live components
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;                // received on_enable, not yet on_disable
  bool destroyed_ = false;
};

// Hooks T overrides: &T::hook names Component's own member unless T (or a base between)
// overrides it.
template <class T>
constexpr unsigned hooks_of() {
  using Plain = void (Component::*)();
  using OnTrigger = void (Component::*)(BoxCollider&);
  using OnCollision = void (Component::*)(const Collision&);
  return (std::is_same_v<decltype(&T::on_update), Plain> ? 0u : kHookUpdate) |
         (std::is_same_v<decltype(&T::on_late_update), Plain> ? 0u : kHookLateUpdate) |
         (std::is_same_v<decltype(&T::on_physics_step), Plain> ? 0u : kHookPhysicsStep) |
         (std::is_same_v<decltype(&T::on_trigger_enter), OnTrigger> ? 0u : kHookTriggerEnter) |
         (std::is_same_v<decltype(&T::on_collision_enter), OnCollision> ? 0u : kHookCollisionEnter);
}

// The component as a T, or null. Whether a concrete type is a T never changes, so the answer is
// kept per (T, type) pair: lookups by type, which walk many components, cost a table read each.
template <class T>
T* component_cast(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);
  } else {
    // By TypeInfo::index: 0 not asked yet, 1 a T, 2 not. Static storage: a first question in
    // play allocates nothing; types beyond it are always asked.
    static std::uint8_t known[512];
    const TypeInfo* type = c->declared_type();
    const int i = type ? type->index : -1;
    const bool kept = i >= 0 && std::size_t(i) < sizeof known;
    if (kept && known[i]) return known[i] == 1 ? static_cast<T*>(c) : nullptr;
    T* t = dynamic_cast<T*>(c);
    if (kept) known[i] = t ? 1 : 2;
    return t;
  }
}

}  // namespace tb
