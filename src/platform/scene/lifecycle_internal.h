#pragma once
// Internal to the scene model: the hook sequencing shared by objects, scenes and the engine.
#include <utility>
#include <vector>

#include "platform/scene/scene_graph.h"

namespace tb {

class Lifecycle {
 public:
  static void activate(SceneObject& root);        // root became active in a live scene
  static void create_and_enable(std::vector<Ref<Component>>& list);  // by priority, then list order
  static void deactivate(SceneObject& root);      // root stopped being active in the hierarchy
  static void enable(Component& c);
  static void disable(Component& c);
  static void create_if_active(Component& c);     // a component added at run time
  static void destroy_tree(SceneObject& root);    // hooks, then every handle released; not detached
  static void set_scene(SceneObject& root, Scene* scene);
  static void sort_live(Scene& scene);            // by priority, then creation order; drops holes
  // Fresh creation numbers for copies (second), in the creation order of their sources (first).
  static void number_like(std::vector<std::pair<const Component*, Component*>>& copies);
  // Out of its parent or scene, and under a parent; `within` when it stays in its scene.
  static std::unique_ptr<SceneObject> detach(SceneObject& object, bool within = false);
  static void add_child(SceneObject& parent, std::unique_ptr<SceneObject> child, bool within = false);
};

}  // namespace tb
