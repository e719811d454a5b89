/*
 * Implements a component's identity, its description and its enabled flag. Changing the flag calls
 * Lifecycle only in a live scene, so it can be set freely before the component joins an object.
 */
#include "platform/scene/component.h"

#include "platform/scene/engine.h"
#include "platform/scene/lifecycle_internal.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace tb {

Component::Component() = default;

// Only the enabled flag is copied; owner, type, handle and lifecycle flags start fresh.
Component::Component(const Component& other) : enabled_(other.enabled_) {}

Component::~Component() { release_handle(handle_); }

SceneObject& Component::object() const {
  if (!object_) raise_fault("component has no object");
  return *object_;
}

Transform& Component::transform() const { return object().transform(); }

const TypeInfo& Component::type() const {
  // type_ is null until the component joins an object, so the type is then looked up from the C++
  // type.
  return type_ ? *type_ : types::implicit(typeid(*this), typeid(*this).name());
}

std::string Component::describe() const {
  return type().name + " on '" + (object_ ? object_->path() : std::string("?")) + "'";
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed_ && object_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled || destroyed_) return;
  enabled_ = enabled;
  generation::structure_changed();
  if (!object_ || !object_->scene() || !object_->scene()->is_live()) return;
  // A component not yet created, or on an inactive object, only has its flag recorded here.
  if (enabled && !live_ && created_ && object_->active_in_hierarchy())
    Lifecycle::enable(*this);
  else if (!enabled && live_)
    Lifecycle::disable(*this);
}

}  // namespace tb
