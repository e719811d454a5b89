// Deep copies of object trees and instantiate.
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/content/internal.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/lifecycle_internal.h"
#include "platform/scene/transform.h"

namespace tb {

namespace {
// Sources and their copies, sorted once the tree is copied: a lookup costs a binary search and
// the copy no allocation an entry.
class CopyMap final : public RefRemapper {
 public:
  std::vector<std::pair<const SceneObject*, SceneObject*>> objects;
  std::vector<std::pair<const Component*, Component*>> components;
  // Has to run after the last pair is added and before the first map() call, because the lookup is
  // a binary search.
  void sort() {
    std::sort(objects.begin(), objects.end(), by_source<SceneObject>);
    std::sort(components.begin(), components.end(), by_source<Component>);
  }
  SceneObject* map(SceneObject* original) const override { return find(objects, original); }
  Component* map(Component* original) const override { return find(components, original); }

 private:
  template <class T>
  static bool by_source(const std::pair<const T*, T*>& a, const std::pair<const T*, T*>& b) {
    // The built-in < on pointers to unrelated objects has no guaranteed order; std::less has one.
    return std::less<const T*>()(a.first, b.first);
  }
  template <class T>
  static T* find(const std::vector<std::pair<const T*, T*>>& list, T* original) {
    auto it = std::lower_bound(list.begin(), list.end(), std::pair<const T*, T*>(original, nullptr), by_source<T>);
    // A pointer not in the list comes back unchanged, so a reference to something outside the
    // copied tree still points at it, and null stays null.
    return it != list.end() && it->first == original ? it->second : original;
  }
};
}  // namespace

// Works in two passes: copy() builds the objects and records each source with its copy, then
// remap() redirects references. One pass would not do, as a field may point at an object that is
// copied later.
struct TreeCopier {
  CopyMap map;
  std::vector<Component*> copies;
  bool complete = true;  // no component was left out

  std::unique_ptr<SceneObject> copy(const SceneObject& src) {
    auto dst = std::make_unique<SceneObject>(src.name());
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->active_ = src.active_;
    Transform& t = dst->transform();
    t.set_local_position(src.transform().local_position());
    t.set_local_rotation(src.transform().local_rotation());
    t.set_local_scale(src.transform().local_scale());
    map.objects.push_back({&src, dst.get()});
    map.components.push_back({&src.transform(), &t});
    for (const auto& c : src.components_) {
      // The new object already has its transform, which was filled in and paired above, so
      // attaching another would duplicate it.
      if (c.get() == static_cast<Component*>(src.transform_) || c->is_destroyed()) continue;
      const TypeInfo& type = c->type();
      if (!type.copy) {
        log_warning("cannot copy " + c->describe() + ": its type has no declaration");
        complete = false;
        continue;
      }
      Component& made = dst->attach(type.copy(*c), type);
      map.components.push_back({c.get(), &made});
      copies.push_back(&made);
    }
    for (const auto& child : src.children_) {
      if (child->is_destroyed()) continue;
      // The child's whole subtree is finished before it is attached, and appending in source order
      // keeps the child order.
      Lifecycle::add_child(*dst, copy(*child));
    }
    return dst;
  }

  void remap() {
    map.sort();
    // The copied fields still hold the source's pointers here. Field types without a remap
    // function are passed over.
    for (Component* c : copies)
      for (const FieldInfo& f : c->type().fields)
        if (f.type->remap) f.type->remap(f.address(*c), map);
  }
};

std::unique_ptr<SceneObject> clone_object_tree(const SceneObject& source) {
  TreeCopier copier;
  auto root = copier.copy(source);
  copier.remap();
  return root;
}

namespace content::detail {

std::vector<std::unique_ptr<SceneObject>> copy_roots(const std::vector<std::unique_ptr<SceneObject>>& roots,
                                                     bool* complete) {
  // One copier serves all the roots, so a reference from one root's tree into another's is also
  // redirected.
  TreeCopier copier;
  std::vector<std::unique_ptr<SceneObject>> out;
  out.reserve(roots.size());
  for (const auto& root : roots) out.push_back(copier.copy(*root));
  copier.remap();
  Lifecycle::number_like(copier.map.components);  // every copy and its source, the map done with
  if (complete) *complete = copier.complete;
  return out;
}

}  // namespace content::detail

namespace {
SceneObject& place(std::unique_ptr<SceneObject> copy, Transform* parent) {
  if (parent && parent->object().is_template()) {
    // Taken before the move, which leaves copy null.
    SceneObject& ref = *copy;
    Lifecycle::add_child(parent->object(), std::move(copy));  // a template grows; no hooks
    return ref;
  }
  Scene* scene = parent ? parent->object().scene() : engine().scene();
  if (!scene) raise_fault("instantiate with no open scene");
  return scene->adopt(std::move(copy), parent ? &parent->object() : nullptr);
}
}  // namespace

SceneObject& instantiate(const SceneObject& source, Transform* parent) {
  if (source.is_destroyed()) raise_fault("instantiate of a destroyed object");
  // The copy is complete before it is placed, so a parent inside source does not make the tree
  // copy itself.
  return place(clone_object_tree(source), parent);
}

SceneObject& instantiate(const SceneObject& source, Vec3 position, Quat rotation, Transform* parent) {
  if (source.is_destroyed()) raise_fault("instantiate of a destroyed object");
  auto copy = clone_object_tree(source);
  Transform& t = copy->transform();
  if (parent) {
    // position and rotation are in world space. With an unrotated, unscaled parent at (10,0,0),
    // position (12,0,0) becomes local (2,0,0). The local scale stays the source's.
    t.set_local_position(Vec3(parent->world_to_local() * Vec4(position, 1.0f)));
    t.set_local_rotation(glm::inverse(parent->rotation()) * rotation);
  } else {
    t.set_local_position(position);
    t.set_local_rotation(rotation);
  }
  // Placed only after the pose is set, so creation steps run by the scene already see it.
  return place(std::move(copy), parent);
}

}  // namespace tb
