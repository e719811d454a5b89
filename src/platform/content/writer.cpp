// Object trees back to JSON, in the format the loader reads.
#include "platform/content/field_json_internal.h"
#include "platform/content/internal.h"
#include "platform/scene/transform.h"

namespace tb::content {
namespace detail {
namespace {

using nlohmann::json;

// Decides how a reference held in a field is put into the file. It works either on a whole scene
// or on one tree: write_scene() sets only the scene and write_template() only the root, and the
// scene decides if it is set.
class Writer final : public FieldWriteContext {
 public:
  Writer(const SceneObject* tree_root, const Scene* scene) : root_(tree_root), scene_(scene) {}

  // Gives one of three forms: a plain string path for an object inside what is written,
  // {"template": path} for one that came from a resource, or JSON null.
  json write_object(const SceneObject* o) override {
    if (!o) return nullptr;
    if (inside(*o)) return o->path();
    const std::string path = resources::path_of(*o);
    if (!path.empty()) return json{{"template", path}};
    return nullptr;  // outside what is written: not expressible in a file
  }
  // Builds on the form chosen for the owning object. A path "Cup" becomes {"object": "Cup",
  // "type": ...}, while a template keeps its "template" key and gains the type beside it. If the
  // object cannot be expressed, neither can its component.
  json write_component(const Component* c) override {
    if (!c) return nullptr;
    json target = write_object(&c->object());
    if (target.is_null()) return nullptr;
    if (target.is_string()) target = json{{"object", target}};
    target["type"] = c->type_name();
    return target;
  }
  // An asset without a resource path, such as one made at run time, has no name a file could use,
  // so the reference is written as null.
  json write_asset(const Asset* a) override {
    if (!a || a->resource_path.empty()) return nullptr;
    return a->resource_path;
  }

 private:
  // In tree mode this climbs to the topmost parent and compares that with the root, so the root
  // given must have no parent itself.
  bool inside(const SceneObject& o) const {
    if (scene_) return o.scene() == scene_;
    const SceneObject* top = &o;
    while (top->parent()) top = top->parent();
    return top == root_;
  }
  const SceneObject* root_;
  const Scene* scene_;
};

// Writes the object and then its children, depth first, with the one Writer shared by the whole
// tree. Every key is written even when its value is the default.
json write_node(const SceneObject& o, Writer& w) {
  json node = json::object();
  node["name"] = o.name();
  node["tag"] = o.tag();
  node["layer"] = o.layer();
  node["active"] = o.active_self();
  const Transform& t = o.transform();
  const Vec3 p = t.local_position(), e = t.local_euler_angles(), s = t.local_scale();
  node["transform"] = {{"position", {p.x, p.y, p.z}}, {"euler", {e.x, e.y, e.z}}, {"scale", {s.x, s.y, s.z}}};
  json comps = json::array();
  for (const auto& c : o.components()) {
    // The transform already has its own key above. Destroyed components can still be in the list,
    // and are left out so they do not come back on loading.
    if (c.get() == static_cast<const Component*>(&o.transform()) || c->is_destroyed()) continue;
    json cj = {{"type", c->type_name()}, {"enabled", c->enabled()}};
    json fields = json::object();
    for (const FieldInfo& f : c->type().fields) fields[f.name] = write_field(*f.type, f.address(*c), w);
    cj["fields"] = std::move(fields);
    comps.push_back(std::move(cj));
  }
  node["components"] = std::move(comps);
  json children = json::array();
  for (const auto& child : o.children())
    if (!child->is_destroyed()) children.push_back(write_node(*child, w));
  node["children"] = std::move(children);
  return node;
}

}  // namespace

// The same field loop as in write_node(), for callers that want one component's values without the
// tree around it.
json write_fields(const Component& c, const SceneObject* tree_root, const Scene* scene) {
  Writer w(tree_root, scene);
  json fields = json::object();
  // address() takes a mutable component, hence the cast; the fields are read here, not changed.
  for (const FieldInfo& f : c.type().fields) fields[f.name] = write_field(*f.type, f.address(const_cast<Component&>(c)), w);
  return fields;
}

}  // namespace detail

nlohmann::json write_template(const SceneObject& root) {
  detail::Writer w(&root, nullptr);
  return detail::write_node(root, w);
}

nlohmann::json write_scene(const Scene& scene) {
  detail::Writer w(nullptr, &scene);
  nlohmann::json objects = nlohmann::json::array();
  for (const auto& r : scene.roots())
    if (!r->is_destroyed()) objects.push_back(detail::write_node(*r, w));
  // The inner braces pair a string with a value, which nlohmann reads as an object with one key
  // and not as an array.
  return {{"objects", std::move(objects)}};
}

}  // namespace tb::content
