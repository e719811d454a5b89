#pragma once
// Scene: owns a tree of objects; finding by type, tag and path; the three kinds of destroy.
// Notes: a scene runs hooks only once it is live (Engine::open_scene, or a background load that
//        is let in). Objects created in a live scene run their creation steps at once.
//        Lookups by type are remembered until generation::tree() moves (put in tree order again
//        when only generation::order() moved), and which of them are active until
//        generation::structure() moves.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_object.h"

namespace tb {

class Scene {
 public:
  explicit Scene(std::string name = "Scene", int build_index = -1);
  ~Scene();  // disables and destroys every object
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int build_index() const { return build_index_; }
  bool is_live() const { return live_; }
  void go_live();  // creation and enable hooks of every active object, by priority then order

  SceneObject& create_object(std::string name, SceneObject* parent = nullptr);  // active, empty
  SceneObject& adopt(std::unique_ptr<SceneObject> tree, SceneObject* parent = nullptr);  // last child
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  template <class T> T* find_first_of() const;  // first active object holding a T (enabled or not)
  template <class T> std::vector<T*> find_all_of(bool include_inactive = false) const;
  template <class T> void find_all_of(std::vector<T*>& out, bool include_inactive = false) const;  // reuses out
  SceneObject* find_with_tag(std::string_view tag) const;               // first active, or null
  std::vector<SceneObject*> find_all_with_tag(std::string_view tag) const;
  SceneObject* find(std::string_view path) const;                        // "Root/Child", any state
  std::size_t object_count() const;                                      // every object in the tree

 private:
  friend class SceneObject;
  friend class Transform;
  friend class Lifecycle;
  friend class Engine;

  std::string name_;
  int build_index_;
  bool live_ = false;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Component*> live_components_;  // enabled and active with a per-frame hook; null where one left
  bool live_order_dirty_ = false;
  std::vector<Component*> hook_lists_[3];    // live components with update, late update, physics hooks
  bool hook_lists_dirty_ = true;
  std::vector<Component*> pending_start_;    // enabled, not yet started
  std::size_t live_holes_ = 0;
  // Every T of the tree, active or not, in tree order, as T* stored untyped, and the tree it was
  // found in: toggling objects on and off, the common change, keeps it. Those of them active in
  // the hierarchy are kept too, until the next change of structure.
  struct Lookup {
    const std::type_info* type;
    void* (*cast)(Component*);  // the component as a T, or null
    bool by_type;               // T is a component type: the declared type tells what casts
    std::vector<std::uint8_t> known;  // by TypeInfo::index: 0 not asked yet, 1 a T, 2 not
    std::uint64_t tree = 0;
    std::uint64_t order = 0;
    bool asked = false;  // since it was last found
    std::vector<void*> found;
    std::vector<SceneObject*> objects;  // of each found
    std::uint64_t structure = 0;
    std::vector<void*> active;
  };
  mutable std::vector<Lookup> lookups_;
  mutable std::vector<Lookup*> refreshing_;
  Lookup& lookup(const std::type_info& type, void* (*cast)(Component*), bool by_type) const;
  void refresh(Lookup& wanted) const;  // finds it again, with every other one asked since it was found
  static void collect(const SceneObject& o, const std::vector<Lookup*>& into);
  void reorder(Lookup& l) const;  // what it holds, in tree order again
};

// Destroy at the end of this frame, after a delay of game time, or at once.
void destroy(SceneObject& object);
void destroy(SceneObject& object, float seconds);
void destroy_now(SceneObject& object);
// Deactivated at the end of the frame once the delay of game time is over (a pooled copy's end).
void deactivate(SceneObject& object, float seconds);
void destroy(Component& component);  // removes one component at the end of the frame

template <class T>
T* Scene::find_first_of() const {
  for (const auto& root : roots_)
    if (T* t = root->get_component_in_children<T>(false)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Scene::find_all_of(bool include_inactive) const {
  std::vector<T*> out;
  find_all_of(out, include_inactive);
  return out;
}

template <class T>
void Scene::find_all_of(std::vector<T*>& out, bool include_inactive) const {
  out.clear();
  Lookup& l = lookup(typeid(T), [](Component* c) -> void* { return component_cast<T>(c); }, std::is_base_of_v<Component, T>);
  if (l.tree != generation::tree()) refresh(l);
  else if (l.order != generation::order()) reorder(l);
  l.asked = true;
  if (include_inactive) {
    for (void* t : l.found) out.push_back(static_cast<T*>(t));
    return;
  }
  // An inactive object's subtree is skipped by a walk: the same as asking each one.
  if (l.structure != generation::structure()) {
    l.active.clear();
    for (std::size_t i = 0; i < l.found.size(); ++i)
      if (l.objects[i]->active_in_hierarchy()) l.active.push_back(l.found[i]);
    l.structure = generation::structure();
  }
  for (void* t : l.active) out.push_back(static_cast<T*>(t));
}

}  // namespace tb
