#include "platform/scene/scene_graph.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/scene/fault.h"
#include "platform/scene/lifecycle_internal.h"
#include "platform/scene/scratch_internal.h"
#include "platform/scene/small_sort_internal.h"
#include "platform/scene/transform.h"
#include "platform/time/routine.h"

namespace tb {

// ---- Lifecycle ----

namespace {
// Parents before children, and an inactive object hides its whole subtree. Ancestors of `o` are
// not looked at, so the caller has to know that they are active.
void collect_active(SceneObject& o, std::vector<Ref<Component>>& out) {
  if (!o.active_self() || o.is_destroyed()) return;
  for (const auto& c : o.components()) out.emplace_back(c.get());
  for (const auto& child : o.children()) collect_active(*child, out);
}
// Takes inactive objects too: deactivate runs when the root's own flag is already off, and
// collect_active would then find nothing.
void collect_all(SceneObject& o, std::vector<Ref<Component>>& out) {
  for (const auto& c : o.components()) out.emplace_back(c.get());
  for (const auto& child : o.children()) collect_all(*child, out);
}

// Hooks run from a walk may activate, deactivate or destroy other trees. Never freed, like the
// engine: scenes may be torn down during exit.
ScratchLists<Ref<Component>>& component_lists() {
  static auto* lists = new ScratchLists<Ref<Component>>();
  return *lists;
}
ScratchLists<SceneObject*>& object_lists() {
  static auto* lists = new ScratchLists<SceneObject*>();
  return *lists;
}
}  // namespace

void Lifecycle::activate(SceneObject& root) {
  ScratchLists<Ref<Component>>::Lease list(component_lists());
  collect_active(root, *list);
  create_and_enable(*list);
}

// The stable sort keeps tree order within a priority; with priorities 5, 0, 5 the second runs
// first, then the first and the third. Create and enable of one component run together, before the
// next one's create. Each reference and the activity are asked again, because an earlier hook may
// have changed either.
void Lifecycle::create_and_enable(std::vector<Ref<Component>>& list) {
  stable_sort_small(list.begin(), list.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
    return a.raw()->type_->priority < b.raw()->type_->priority;
  });
  for (const Ref<Component>& ref : list) {
    Component* c = ref.get();
    if (!c || !c->object_->active_in_hierarchy()) continue;
    if (!c->created_) {
      // Set before the hook, so that an activation started inside on_create does not create the
      // component a second time.
      c->created_ = true;
      contain(c, "create", [&] { c->on_create(); });
    }
    c = ref.get();
    if (c && c->enabled_ && !c->live_ && c->object_->active_in_hierarchy()) enable(*c);
  }
}

// Routines are stopped for every component below the root, while the disable hook runs only for
// those that are live. The reference is read again after stop_all in case the component is gone by
// then.
void Lifecycle::deactivate(SceneObject& root) {
  ScratchLists<Ref<Component>>::Lease list(component_lists());
  collect_all(root, *list);
  Routines& routines = engine().routines();
  for (const Ref<Component>& ref : *list) {
    if (Component* c = ref.get()) routines.stop_all(*c);
    Component* c = ref.get();
    if (c && c->live_) disable(*c);
  }
}

void Lifecycle::enable(Component& c) {
  c.live_ = true;
  Scene* scene = c.object_->scene_;
  // Only what has a per-frame hook is listed: the rest (most of a level) costs no re-sort.
  if (c.type_->hooks & kHookFrame) {
    c.live_index_ = int(scene->live_components_.size());
    scene->live_components_.push_back(&c);
    scene->live_order_dirty_ = true;
    scene->hook_lists_dirty_ = true;
  }
  if (!c.started_) scene->pending_start_.push_back(&c);
  contain(&c, "enable", [&] { c.on_enable(); });
}

void Lifecycle::disable(Component& c) {
  c.live_ = false;
  Scene* scene = c.object_->scene_;
  if (scene && c.live_index_ >= 0 && std::size_t(c.live_index_) < scene->live_components_.size() &&
      scene->live_components_[c.live_index_] == &c) {
    scene->live_components_[c.live_index_] = nullptr;
    ++scene->live_holes_;
  }
  c.live_index_ = -1;
  if (scene && c.type_->hooks & kHookFrame) scene->hook_lists_dirty_ = true;
  contain(&c, "disable", [&] { c.on_disable(); });
}

// On an inactive object nothing happens yet; create_and_enable does both steps when the object is
// activated.
void Lifecycle::create_if_active(Component& c) {
  if (!c.object_->active_in_hierarchy()) return;
  Ref<Component> ref(&c);
  c.created_ = true;
  contain(&c, "create", [&] { c.on_create(); });
  if (Component* live = ref.get(); live && live->enabled_ && !live->live_ && live->object_->active_in_hierarchy())
    enable(*live);
}

// Disable hooks run over the whole tree first, then everything is marked destroyed, then the
// destroy hooks run, and the handles are released last. A component that was never created gets no
// destroy hook. The objects stay allocated and in their parent; the caller takes them out.
void Lifecycle::destroy_tree(SceneObject& root) {
  ScratchLists<Ref<Component>>::Lease list(component_lists());
  collect_all(root, *list);
  for (const Ref<Component>& ref : *list) {
    Component* c = ref.get();
    if (c && c->live_) disable(*c);
  }
  ScratchLists<SceneObject*>::Lease objects(object_lists());
  auto mark = [&](auto&& self, SceneObject& o) -> void {
    o.destroyed_ = true;
    objects->push_back(&o);
    for (const auto& child : o.children_) self(self, *child);
  };
  // A disable hook above may have destroyed this same root, and that inner call has then done the
  // rest.
  if (root.destroyed_) return;
  generation::tree_changed();
  mark(mark, root);
  Routines& routines = engine().routines();
  for (const Ref<Component>& ref : *list) {
    Component* c = ref.get();
    if (!c) continue;
    c->destroyed_ = true;
    generation::tree_changed();
    routines.stop_all(*c);
    if (c->created_) contain(c, "destroy", [&] { c->on_destroy(); });
  }
  // A destroy hook may have removed another component of the list, whose handle is then already
  // released; testing the reference keeps it from being released twice.
  for (const Ref<Component>& ref : *list)
    if (Component* c = ref.raw(); ref) release_handle(c->handle_);
  for (SceneObject* o : *objects) release_handle(o->handle_);
}

void Lifecycle::set_scene(SceneObject& root, Scene* scene) {
  root.scene_ = scene;
  for (const auto& child : root.children_) set_scene(*child, scene);
}

void Lifecycle::sort_live(Scene& scene) {
  auto& list = scene.live_components_;
  if (scene.live_holes_) std::erase(list, nullptr);
  // Creation order breaks every tie, so a plain sort (no heap buffer) gives the stable order.
  // What came live since the last sort stands at the end: a few of them are each put in place in
  // the sorted part, cheaper than sorting thousands again.
  if (scene.live_order_dirty_) {
    const auto before = [](const Component* a, const Component* b) {
      if (a->type_->priority != b->type_->priority) return a->type_->priority < b->type_->priority;
      return a->sequence_ < b->sequence_;
    };
    // Example with priorities 0, 0, 5, 0: the tail is the last entry, upper_bound gives the place
    // of the 5, and the rotate leaves 0, 0, 0, 5.
    const auto tail = std::is_sorted_until(list.begin(), list.end(), before);
    if (list.end() - tail > 32)
      std::sort(list.begin(), list.end(), before);
    else
      for (auto it = tail; it != list.end(); ++it) std::rotate(std::upper_bound(list.begin(), it, *it, before), it, it + 1);
  }
  // disable finds its slot by this index, so it is written again after any erase or sort. No null
  // may be left here, which is why live_holes_ has to count each one.
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->live_index_ = int(i);
  scene.live_holes_ = 0;
  scene.live_order_dirty_ = false;
  if (scene.hook_lists_dirty_) {
    const unsigned bits[3] = {kHookUpdate, kHookLateUpdate, kHookPhysicsStep};
    for (int k = 0; k < 3; ++k) {
      // Room for every live component, so that what play adds later rarely grows a list.
      if (scene.hook_lists_[k].capacity() < list.size()) scene.hook_lists_[k].reserve(2 * list.size());
      scene.hook_lists_[k].clear();
      for (Component* c : list)
        if (c->type_->hooks & bits[k]) scene.hook_lists_[k].push_back(c);
    }
    scene.hook_lists_dirty_ = false;
  }
}

// Returns the ownership, or null when the object has neither parent nor scene, or is no longer in
// the list. The scene pointers of the subtree are left as they were. With `within`, only the order
// generation moves, so lookups by type keep what they found and are just reordered.
std::unique_ptr<SceneObject> Lifecycle::detach(SceneObject& object, bool within) {
  auto& list = object.parent_ ? object.parent_->children_
                              : (object.scene_ ? object.scene_->roots_ : object.children_);
  if (&list == &object.children_) return nullptr;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == &object) {
      auto owned = std::move(*it);
      list.erase(it);
      object.parent_ = nullptr;
      within ? generation::order_changed() : generation::tree_changed();
      object.transform().parent_changed();
      return owned;
    }
  return nullptr;
}

// Does not set the child's scene; adopt does that for the whole tree beforehand. The parent is set
// before the transform is told of the change.
void Lifecycle::add_child(SceneObject& parent, std::unique_ptr<SceneObject> child, bool within) {
  child->parent_ = &parent;
  within ? generation::order_changed() : generation::tree_changed();
  child->transform().parent_changed();
  parent.children_.push_back(std::move(child));
}

// ---- Scene ----

Scene::Scene(std::string name, int build_index) : name_(std::move(name)), build_index_(build_index) {}

// Hooks of every root run before any root is freed, so a late hook can still reach objects of an
// earlier root.
Scene::~Scene() {
  for (auto& root : roots_) Lifecycle::destroy_tree(*root);
  roots_.clear();
}

void Scene::go_live() {
  if (live_) return;
  // Set before the hooks, so that objects they create in this scene get their own creation steps
  // at once.
  live_ = true;
  // One pass over the whole scene so priorities order creation across every root.
  std::vector<Ref<Component>> list;
  for (const auto& root : roots_) collect_active(*root, list);
  Lifecycle::create_and_enable(list);
}

Scene::Lookup& Scene::lookup(const std::type_info& type, void* (*cast)(Component*), bool by_type) const {
  // One type_info a type in this program: its address finds the lookup with no name compares.
  for (Lookup& l : lookups_)
    if (l.type == &type) return l;
  for (Lookup& l : lookups_)
    if (*l.type == type) return l;
  Lookup& l = lookups_.emplace_back();
  l.type = &type;
  l.cast = cast;
  l.by_type = by_type;
  // Room for what a level adds in play (a thrown vase, an effect), so that it grows no list.
  for (auto* list : {&l.found, &l.active}) list->reserve(16);
  l.objects.reserve(16);
  return l;
}

namespace {

constexpr int kDeepest = 64;  // tree depth a reorder handles; deeper trees are walked again

// `o` and its ancestors, from its root down; 0 when the tree is deeper than kDeepest.
int chain(const SceneObject* o, const SceneObject* (&out)[kDeepest]) {
  int n = 0;
  for (const SceneObject* p = o; p; p = p->parent()) {
    if (n == kDeepest) return 0;
    out[n++] = p;
  }
  std::reverse(out, out + n);
  return n;
}

int index_in(const std::vector<std::unique_ptr<SceneObject>>& list, const SceneObject* o) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == o) return int(i);
  return -1;
}

}  // namespace

// Moves within the scene leave the same components; a few of them are put in walk order by
// comparing where their objects stand, cheaper than a walk of the whole tree.
void Scene::reorder(Lookup& l) const {
  constexpr std::size_t kFew = 64;
  // Clearing `structure` makes find_all_of build the active list again, since that list follows
  // the order of `found`.
  l.order = generation::order();
  l.structure = 0;
  if (l.found.size() > kFew) {
    // refresh takes only lookups whose tree differs from the current one, so this one is made
    // stale first.
    l.tree = 0;
    refresh(l);
    return;
  }
  const SceneObject* a[kDeepest];
  const SceneObject* b[kDeepest];
  bool too_deep = false;
  // A walk visits an object's components, then its children in order: an ancestor comes first.
  const auto before = [&](const SceneObject* x, const SceneObject* y) {
    // Components of one object compare as equal, and the insertion sort below then leaves them in
    // their order.
    if (x == y) return false;
    const int nx = chain(x, a), ny = chain(y, b);
    if (nx == 0 || ny == 0) return too_deep = true, false;
    // Skips the shared ancestors and compares the places of the first two that differ. For R/A/X
    // and R/B the chains part at d = 1, so A and B are looked up among R's children.
    int d = 0;
    while (d < nx && d < ny && a[d] == b[d]) ++d;
    if (d == nx) return true;
    if (d == ny) return false;
    const auto& siblings = d == 0 ? roots_ : a[d - 1]->children();
    return index_in(siblings, a[d]) < index_in(siblings, b[d]);
  };
  // Insertion sort, swapping both lists in step because objects[i] must stay the owner of
  // found[i].
  for (std::size_t i = 1; i < l.found.size(); ++i)
    for (std::size_t j = i; j > 0 && before(l.objects[j], l.objects[j - 1]); --j) {
      std::swap(l.objects[j], l.objects[j - 1]);
      std::swap(l.found[j], l.found[j - 1]);
    }
  if (too_deep) {
    l.tree = 0;
    refresh(l);
  }
}

void Scene::collect(const SceneObject& o, const std::vector<Lookup*>& into) {
  for (const auto& c : o.components()) {
    if (c->is_destroyed()) continue;
    const int type = c->declared_type() ? c->declared_type()->index : -1;
    for (Lookup* l : into) {
      // Most components are of none of the types asked: the table says so without a cast.
      const std::size_t i = std::size_t(type);
      // With a type of -1, `i` is a huge number, but `keyed` is then false and it is not used as
      // an index.
      const bool keyed = l->by_type && type >= 0;
      if (keyed && i < l->known.size() && l->known[i] == 2) continue;
      void* t = l->cast(c.get());
      if (keyed) {
        // The answer counts for every later component of that index: the first of index 7 is cast,
        // and if that gives null, the others of index 7 are skipped.
        if (i >= l->known.size()) l->known.resize(std::max<std::size_t>(i + 1, 512), 0);
        l->known[i] = t ? 1 : 2;
      }
      if (!t) continue;
      l->found.push_back(t);
      l->objects.push_back(&c->object());
    }
  }
  for (const auto& child : o.children())
    if (!child->is_destroyed()) collect(*child, into);
}

// A change of the tree makes every lookup stale at once, and the ones in use are asked again
// soon: one walk of the tree finds them all.
void Scene::refresh(Lookup& wanted) const {
  refreshing_.clear();
  for (Lookup& l : lookups_)
    if (l.tree != generation::tree() && (l.asked || &l == &wanted)) {
      l.found.clear();
      l.objects.clear();
      l.tree = generation::tree();
      l.order = generation::order();
      // Only a new request sets this again. A type not asked for since its last walk is left stale
      // and costs the next walk nothing.
      l.asked = false;
      l.structure = 0;
      refreshing_.push_back(&l);
    }
  for (const auto& root : roots_) collect(*root, refreshing_);
}

SceneObject& Scene::create_object(std::string name, SceneObject* parent) {
  return adopt(std::make_unique<SceneObject>(std::move(name)), parent);
}

// The scene is set before activation because enable reads it from the object. Under an inactive
// parent no hook runs until that parent is activated.
SceneObject& Scene::adopt(std::unique_ptr<SceneObject> tree, SceneObject* parent) {
  SceneObject& obj = *tree;
  Lifecycle::set_scene(obj, this);
  generation::tree_changed();
  if (parent)
    Lifecycle::add_child(*parent, std::move(tree));
  else
    roots_.push_back(std::move(tree));
  if (live_ && obj.active_in_hierarchy()) Lifecycle::activate(obj);
  return obj;
}

SceneObject* Scene::find_with_tag(std::string_view tag) const {
  auto all = find_all_with_tag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> Scene::find_all_with_tag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  auto walk = [&](auto&& self, SceneObject& o) -> void {
    if (!o.active_self() || o.is_destroyed()) return;
    if (o.tag() == tag) out.push_back(&o);
    for (const auto& c : o.children()) self(self, *c);
  };
  for (const auto& r : roots_) walk(walk, *r);
  return out;
}

// The first root with the name decides, even if a later one of the same name has the rest of the
// path. "Level/Door/Lock" finds the root Level and passes "Door/Lock" to find_child.
SceneObject* Scene::find(std::string_view path) const {
  const auto slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (const auto& r : roots_)
    if (!r->is_destroyed() && r->name() == head)
      return slash == std::string_view::npos ? r.get() : r->find_child(path.substr(slash + 1));
  return nullptr;
}

// Inactive objects count, and so do destroyed ones that are still attached.
std::size_t Scene::object_count() const {
  std::size_t n = 0;
  auto walk = [&](auto&& self, const SceneObject& o) -> void {
    ++n;
    for (const auto& c : o.children()) self(self, *c);
  };
  for (const auto& r : roots_) walk(walk, *r);
  return n;
}

// ---- Destroy ----

void destroy(SceneObject& object) { engine().defer_destroy(object); }
void destroy(SceneObject& object, float seconds) { engine().delay_destroy(object, seconds); }
void destroy(Component& component) { engine().defer_destroy(component); }
void deactivate(SceneObject& object, float seconds) { engine().delay_deactivate(object, seconds); }

// Hooks run while the object still has its place in the tree; only then is it taken out and its
// ownership handed to the engine. A repeated call, even from its own destroy hook, returns at
// once.
void destroy_now(SceneObject& object) {
  if (object.is_destroyed()) return;
  Lifecycle::destroy_tree(object);
  std::unique_ptr<SceneObject> owned = Lifecycle::detach(object);
  if (owned) engine().bury(std::move(owned));
}

}  // namespace tb
