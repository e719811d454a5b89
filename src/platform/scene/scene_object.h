#pragma once
// SceneObject: a node of the scene tree with a name, tag, layer, active flag, its Transform and
// components. Objects are owned by their parent, by a Scene (roots) or by a template holder.
// Notes: an object is active in the hierarchy when it and all its ancestors are active.
//        Objects outside any scene (templates) never run hooks. Raw pointers to objects are valid
//        only within the current call; keep an ObjectRef across frames.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/generation_internal.h"
#include "platform/scene/handle.h"

namespace tb {

class Scene;
class Transform;
struct TreeCopier;

class SceneObject {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void set_layer(int layer) {
    layer_ = layer;
    generation::structure_changed();
  }
  std::string path() const;                       // "Root/Child/Name"
  // The same path written into the caller's buffer (cut short if it does not fit), for log lines
  // in play that must not allocate.
  std::string_view path(std::span<char> buffer) const;

  bool active_self() const { return active_; }
  bool active_in_hierarchy() const;              // it and every ancestor active
  void set_active(bool active);                  // runs creation/enable or disable hooks
  bool is_destroyed() const { return destroyed_; }
  bool is_template() const { return scene_ == nullptr; }
  Scene* scene() const { return scene_; }
  const Handle& handle() const { return handle_; }

  Transform& transform() const { return *transform_; }
  SceneObject* parent() const { return parent_; }
  std::size_t child_count() const { return children_.size(); }
  SceneObject& child(std::size_t index) const;   // fault when out of range
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  SceneObject* find_child(std::string_view path) const;  // "A/B" by names; null when missing
  int sibling_index() const;
  void make_room_for_children(std::size_t n);    // n more than it has room for, added later without allocating

  // Components.
  template <class T, class... Args>
  T& add_component(Args&&... args);                      // creation at once when active
  Component& add_component(const TypeInfo& type);         // any declared type
  template <class T>
  T& adopt_component(std::unique_ptr<T> made);           // as add_component, with one made ahead
  void remove_component(Component& component);           // destroyed at once
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T> T* get_component() const;           // first T on this object, or null
  template <class T> T& require_component() const;       // first T; a contained fault when none
  template <class T> std::vector<T*> get_components() const;
  template <class T> T* get_component_in_parent(bool include_inactive = false) const;  // self first
  template <class T> T* get_component_in_children(bool include_inactive = false) const; // self first
  template <class T> std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  template <class T>  // into `out`, cleared first: a list kept by the caller keeps its room
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Lifecycle;
  friend std::unique_ptr<SceneObject> clone_object_tree(const SceneObject&);
  friend struct TreeCopier;  // content: copies components with their declared type

  Component& attach(std::unique_ptr<Component> component, const TypeInfo& type);
  template <class T> void collect_in_children(std::vector<T*>& out, bool include_inactive) const;  // appends
  template <class T> T* first_in_children(bool include_inactive) const;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool destroyed_ = false;
  Handle handle_;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<SceneObject>> children_;
};

template <class T, class... Args>
T& SceneObject::add_component(Args&&... args) {
  return adopt_component(std::make_unique<T>(std::forward<Args>(args)...));
}

template <class T>
T& SceneObject::adopt_component(std::unique_ptr<T> made) {
  T& ref = *made;
  attach(std::move(made), types::implicit(typeid(T), typeid(T).name(), hooks_of<T>()));
  return ref;
}

template <class T>
T* SceneObject::get_component() const {
  for (const auto& c : components_)
    if (!c->is_destroyed())
      if (auto* t = component_cast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
T& SceneObject::require_component() const {
  T* c = get_component<T>();
  if (!c) raise_fault("'" + path() + "' has no " + types::implicit(typeid(T), typeid(T).name()).name);
  return *c;
}

template <class T>
std::vector<T*> SceneObject::get_components() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->is_destroyed())
      if (auto* t = component_cast<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::get_component_in_parent(bool include_inactive) const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!include_inactive && !o->active_in_hierarchy()) continue;
    if (T* t = o->get_component<T>()) return t;
  }
  return nullptr;
}

template <class T>
void SceneObject::collect_in_children(std::vector<T*>& out, bool include_inactive) const {
  if (!include_inactive && !active_) return;
  for (const auto& c : components_)
    if (!c->is_destroyed())
      if (auto* t = component_cast<T>(c.get())) out.push_back(t);
  for (const auto& child : children_)
    if (!child->destroyed_) child->collect_in_children(out, include_inactive);
}

template <class T>
T* SceneObject::first_in_children(bool include_inactive) const {
  if (!include_inactive && !active_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (const auto& child : children_)
    if (!child->destroyed_)
      if (T* t = child->first_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy()) return nullptr;
  return first_in_children<T>(include_inactive);
}

template <class T>
std::vector<T*> SceneObject::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  get_components_in_children(out, include_inactive);
  return out;
}

template <class T>
void SceneObject::get_components_in_children(std::vector<T*>& out, bool include_inactive) const {
  out.clear();
  if (include_inactive || active_in_hierarchy()) collect_in_children(out, include_inactive);
}

}  // namespace tb
