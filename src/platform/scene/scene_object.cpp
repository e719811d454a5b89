/*
 * Builds and tears down one node of the scene tree and keeps its component list in step with hooks
 * and lookups. Components, the built-in Transform included, enter through attach(), which fills in
 * owner, type, handle and sequence number before a hook can run. Adding a component or flipping
 * the active flag reaches Lifecycle only while the scene is live. Edits bump a generation counter
 * before those hooks start.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/scene/fault.h"
#include "platform/scene/lifecycle_internal.h"
#include "platform/scene/transform.h"
#include "platform/time/routine.h"

namespace tb {

namespace {
unsigned long long next_sequence() {
  static unsigned long long counter = 0;
  return ++counter;
}
}  // namespace

SceneObject::SceneObject(std::string name) : name_(std::move(name)), handle_(acquire_handle()) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  // Looked up once: Transform is never declared, so its implicit type stays the one.
  static const TypeInfo& transform_type = types::implicit(typeid(Transform), "Transform", hooks_of<Transform>());
  // scene_ is still null during construction, so attach() starts no lifecycle here.
  attach(std::move(t), transform_type);  // no hooks: never listed
}

SceneObject::~SceneObject() {
  generation::tree_changed();
  // Children go first, while this object's components and handle still exist.
  children_.clear();
  components_.clear();
  release_handle(handle_);
}

std::string SceneObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

std::string_view SceneObject::path(std::span<char> buffer) const {
  std::size_t used = 0;
  if (parent_) {
    // Ancestors write first and their length is the offset for this name. With 7 chars,
    // "Root/Child" gets 4, then the slash, then min(5, 2) letters: "Root/Ch".
    used = parent_->path(buffer).size();
    if (used < buffer.size()) buffer[used++] = '/';
  }
  const std::size_t n = std::min(name_.size(), buffer.size() - used);
  std::copy_n(name_.data(), n, buffer.data() + used);
  return {buffer.data(), used + n};
}

bool SceneObject::active_in_hierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void SceneObject::set_active(bool active) {
  if (active_ == active || destroyed_) return;
  const bool was = active_in_hierarchy();
  active_ = active;
  generation::structure_changed();
  // Under an inactive ancestor both readings are false: the flag is stored, but no hook runs.
  const bool now = active_in_hierarchy();
  if (!scene_ || !scene_->is_live() || was == now) return;
  if (now)
    Lifecycle::activate(*this);
  else
    Lifecycle::deactivate(*this);
}

SceneObject& SceneObject::child(std::size_t index) const {
  if (index >= children_.size())
    raise_fault("child " + std::to_string(index) + " of '" + path() + "' does not exist");
  return *children_[index];
}

SceneObject* SceneObject::find_child(std::string_view path) const {
  const SceneObject* at = this;
  // "A/B" takes "A", then "B". An empty path returns this object itself. Among siblings of one
  // name only the first is followed, with no backtracking.
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& c : at->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(at);
}

int SceneObject::sibling_index() const {
  // A parentless object outside a scene searches its own children, finds no match and gets 0.
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return int(i);
  return 0;
}

void SceneObject::make_room_for_children(std::size_t n) { children_.reserve(children_.capacity() + n); }

Component& SceneObject::attach(std::unique_ptr<Component> component, const TypeInfo& type) {
  Component& c = *component;
  c.object_ = this;
  c.type_ = &type;
  c.handle_ = acquire_handle();
  c.sequence_ = next_sequence();
  components_.push_back(std::move(component));
  generation::tree_changed();
  // Comes last, so a creation hook already finds the component in the list.
  if (scene_ && scene_->is_live()) Lifecycle::create_if_active(c);
  return c;
}

void Lifecycle::number_like(std::vector<std::pair<const Component*, Component*>>& copies) {
  // Copies get fresh numbers in their sources' order: sources 7, 3, 5 are renumbered as 3, 5, 7.
  std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first->sequence_ < b.first->sequence_; });
  for (auto& [source, copy] : copies) copy->sequence_ = next_sequence();
}

Component& SceneObject::add_component(const TypeInfo& type) {
  if (!type.create) raise_fault("type " + type.name + " cannot be created by name");
  return attach(type.create(), type);
}

void SceneObject::remove_component(Component& component) {
  if (&component == transform_) raise_fault("a transform cannot be removed");
  if (component.destroyed_) return;
  if (component.live_) Lifecycle::disable(component);
  if (component.created_) contain(&component, "destroy", [&] { component.on_destroy(); });
  component.destroyed_ = true;
  generation::tree_changed();
  engine().routines().stop_all(component);
  release_handle(component.handle_);
  for (auto it = components_.begin(); it != components_.end(); ++it)
    if (it->get() == &component) {
      // Handed over before the erase, which would otherwise delete the component on the spot,
      // perhaps inside one of its own calls.
      engine().bury(std::move(*it));
      components_.erase(it);
      break;
    }
}

}  // namespace tb
