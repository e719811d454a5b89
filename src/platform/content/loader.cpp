// JSON to object trees. Two passes: build every object and component (copies of nested
// templates included), then read field values, so references by path may point anywhere in the
// file regardless of order.
#include <algorithm>

#include "platform/content/field_json_internal.h"
#include "platform/content/internal.h"
#include "platform/scene/lifecycle_internal.h"
#include "platform/scene/transform.h"

namespace tb::content::detail {
namespace {

using nlohmann::json;

// "/key" with the JSON pointer escapes.
std::string escape_token(std::string_view key) {
  std::string out = "/";
  for (char ch : key) {
    // A bare "/" inside a key would read as one more level, so the key "a/b~c" comes out as
    // "/a~1b~0c". Each input character is looked at once, so the "~" of an emitted "~1" is not
    // escaped again.
    if (ch == '~') out += "~0";
    else if (ch == '/') out += "~1";
    else out += ch;
  }
  return out;
}

// The root counts as well: an object with two childless children gives 3.
std::size_t tree_size(const SceneObject& o) {
  std::size_t n = 1;
  for (const auto& c : o.children()) n += tree_size(*c);
  return n;
}

// Loads one document. The order is fixed: build() for each top object, then set_tops(), then
// resolve(). build() queues field values as pointers into the parsed JSON and into the new
// components, so both the document and the trees have to stay alive until resolve() returns.
class Loader final : public FieldReadContext {
 public:
  Loader(const std::string& file, std::vector<Problem>& problems, ObjectPointers* pointers)
      : file_(file), problems_(problems), pointers_(pointers), first_problem_(problems.size()) {}

  // The list may already hold problems of other files, so only growth since construction counts: 3
  // at the start and 4 now means failure. Problems that a nested template adds while this file
  // loads count too.
  bool failed() const { return problems_.size() > first_problem_; }
  void problem(const std::string& ptr, const std::string& message) { problems_.push_back({file_, ptr, message}); }

  std::unique_ptr<SceneObject> build(const json& node, const std::string& ptr);
  void set_tops(std::vector<SceneObject*> tops) { tops_ = std::move(tops); }
  void resolve();

  // FieldReadContext
  void error(const std::string& message) override { problem(at_, message); }
  SceneObject* read_object(const json& value) override;
  Component* read_component(const json& value, const std::type_info& wanted,
                            bool (*is_wanted)(const Component&)) override;
  std::shared_ptr<Asset> read_asset(const char* kind, const json& value) override;

 private:
  // A field value seen in the first pass and read in resolve(). The value is not copied; it stays
  // inside the caller's document.
  struct Pending {
    Component* component;
    const FieldInfo* field;
    const json* value;
    std::string ptr;
  };
  // A component that this file adds or overrides, with its place for messages. Components merely
  // copied from a template are not listed, since loading the template has checked them already.
  struct Owned {
    Component* component;
    std::string ptr;
  };

  void check_tag(const std::string& ptr, const std::string& tag) {
    const auto& tags = known_tags();
    if (!tags.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
      problem(ptr, "unknown tag \"" + tag + "\"");
  }
  bool check_keys(const json& node, const std::string& ptr, std::initializer_list<const char*> keys);
  void read_transform(SceneObject& o, const json& t, const std::string& ptr);
  void read_components(SceneObject& o, const json& list, const std::string& ptr);
  void read_overrides(SceneObject& o, const json& list, const std::string& ptr);
  void queue_fields(Component& c, const json& fields, const std::string& ptr);
  SceneObject* resolve_path(const std::string& path);
  SceneObject* reference_target(const json& value, std::string& label);

  // This and the problem list are references to the caller's objects, which have to outlive the
  // loader.
  const std::string& file_;
  std::vector<Problem>& problems_;
  ObjectPointers* pointers_;
  std::size_t first_problem_;
  // The starting points for references by path. Empty during build(), so no path can be resolved
  // before set_tops().
  std::vector<SceneObject*> tops_;
  std::vector<Pending> pending_;
  std::vector<Owned> owned_;
  // Place of the value being read now. The error() callback gets no pointer of its own, so this is
  // set before each read_field call. A template loaded in the middle of a read has its own Loader
  // and leaves this one alone.
  std::string at_;
  // Running total for the whole document, not per top object; a template copy adds its full size.
  std::size_t objects_ = 0;
};

// The node has to be an object already, because key() is only valid on object iterators. Callers
// ignore the result and read on, so a misspelt key does not hide later problems; the recorded
// problem still fails the load.
bool Loader::check_keys(const json& node, const std::string& ptr, std::initializer_list<const char*> keys) {
  bool ok = true;
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) == keys.end()) {
      problem(ptr + escape_token(key), "unknown key \"" + key + "\"");
      ok = false;
    }
  }
  return ok;
}

// Makes the object, either fresh or as a copy of a template, then applies the node's own settings
// on top, so they win over the template's. Null is returned only before the object exists. After
// that point bad parts are reported and skipped, which keeps the component pointers queued further
// down valid.
std::unique_ptr<SceneObject> Loader::build(const json& node, const std::string& ptr) {
  if (!node.is_object()) {
    problem(ptr, "expected an object");
    return nullptr;
  }
  check_keys(node, ptr, {"name", "tag", "layer", "active", "transform", "components", "children", "template", "overrides"});
  std::unique_ptr<SceneObject> obj;
  if (auto it = node.find("template"); it != node.end()) {
    if (!it->is_string()) {
      problem(ptr + "/template", "expected a resource path");
      return nullptr;
    }
    const std::string path = it->get<std::string>();
    if (std::string why = check_relative_path(path); !why.empty()) {
      problem(ptr + "/template", why);
      return nullptr;
    }
    // Checked here as well as in load_template so that the problem points at the node holding the
    // reference. If A nests B and B nests A, the chain is A, B when B is read, and its mention of
    // A is reported.
    if (template_loading(path)) {
      problem(ptr + "/template", "cyclic template nesting through \"" + path + "\"");
      return nullptr;
    }
    // The chain holds the templates being loaded now, so with 16 on it a seventeenth is refused,
    // even one that is already cached.
    if (template_depth() >= kMaxTemplateDepth) {
      problem(ptr + "/template", std::string("templates nested deeper than ") + std::to_string(kMaxTemplateDepth));
      return nullptr;
    }
    // The source belongs to the template cache and is only borrowed for cloning. Problems inside
    // it are listed under its own file, and the one below adds where it was used.
    SceneObject* source = load_template(path, problems_);
    if (!source) {
      problem(ptr + "/template", "template \"" + path + "\" could not be loaded");
      return nullptr;
    }
    // The size is tested before cloning, so an oversized copy is never made. With 199,990 objects
    // so far, a template of 10 still fits and one of 11 is refused.
    const std::size_t size = template_object_count(*source);
    if (objects_ + size > kMaxObjects) {
      problem(ptr, std::string("more than ") + std::to_string(kMaxObjects) + " objects");
      return nullptr;
    }
    objects_ += size;
    obj = clone_object_tree(*source);
  } else {
    if (++objects_ > kMaxObjects) {
      problem(ptr, std::string("more than ") + std::to_string(kMaxObjects) + " objects");
      return nullptr;
    }
    obj = std::make_unique<SceneObject>("Object");
  }
  // Only the root of a template copy is recorded, because the objects below it have no place of
  // their own in this file.
  if (pointers_) (*pointers_)[obj.get()] = ptr;

  if (auto it = node.find("name"); it != node.end()) {
    if (it->is_string()) obj->set_name(it->get<std::string>());
    else problem(ptr + "/name", "expected a string");
  }
  if (auto it = node.find("tag"); it != node.end()) {
    if (!it->is_string()) {
      problem(ptr + "/tag", "expected a string");
    } else {
      // An unknown tag is still set on the object; the problem recorded here is what makes the
      // load fail.
      check_tag(ptr + "/tag", it->get<std::string>());
      obj->set_tag(it->get<std::string>());
    }
  }
  if (auto it = node.find("layer"); it != node.end()) {
    // The JSON library keeps non-negative integers as unsigned and negative ones as signed, so
    // each is compared in its own type. 31 passes, 32 and -1 are out of range, and 3.0 is a float
    // and fails the integer test.
    if (!it->is_number_integer()) problem(ptr + "/layer", "expected an integer");
    else if (it->is_number_unsigned() ? it->get<unsigned long long>() > 31 : (it->get<long long>() < 0 || it->get<long long>() > 31))
      problem(ptr + "/layer", "layer outside 0..31");
    else obj->set_layer(int(it->get<long long>()));
  }
  if (auto it = node.find("active"); it != node.end()) {
    if (it->is_boolean()) obj->set_active(it->get<bool>());
    else problem(ptr + "/active", "expected true or false");
  }
  if (auto it = node.find("transform"); it != node.end()) read_transform(*obj, *it, ptr + "/transform");
  // Overrides come before this node's own components and children are added, so their paths and
  // indices see only what the template holds. Otherwise an added component could be picked where
  // the template has none.
  if (auto it = node.find("overrides"); it != node.end()) {
    if (!node.contains("template")) problem(ptr + "/overrides", "overrides need a template");
    else read_overrides(*obj, *it, ptr + "/overrides");
  }
  if (auto it = node.find("components"); it != node.end()) read_components(*obj, *it, ptr + "/components");
  if (auto it = node.find("children"); it != node.end()) {
    if (!it->is_array()) {
      problem(ptr + "/children", "expected an array");
    } else {
      // A refused child is left out and its siblings are still built, so their problems are
      // reported in the same run. The index in the pointer is the position in the JSON array, not
      // among the children kept.
      for (std::size_t i = 0; i < it->size(); ++i) {
        auto child = build((*it)[i], ptr + std::string("/children/") + std::to_string(i));
        if (!child) continue;
        Lifecycle::add_child(*obj, std::move(child));
        if (objects_ > kMaxObjects) break;
      }
    }
  }
  return obj;
}

// These values are read at once rather than queued, since a vector cannot refer to an object that
// is not built yet. A part that is absent or unreadable leaves what the object had, which for a
// template copy is the template's value.
void Loader::read_transform(SceneObject& o, const json& t, const std::string& ptr) {
  if (!t.is_object()) {
    problem(ptr, "expected an object");
    return;
  }
  check_keys(t, ptr, {"position", "euler", "scale"});
  const FieldType& v3 = *field_type_for<Vec3>();
  Vec3 value;
  Transform& tr = o.transform();
  if (auto it = t.find("position"); it != t.end()) {
    at_ = ptr + "/position";
    if (read_field(v3, &value, *it, *this)) tr.set_local_position(value);
  }
  if (auto it = t.find("euler"); it != t.end()) {
    at_ = ptr + "/euler";
    if (read_field(v3, &value, *it, *this)) tr.set_local_euler_angles(value);
  }
  if (auto it = t.find("scale"); it != t.end()) {
    at_ = ptr + "/scale";
    if (read_field(v3, &value, *it, *this)) tr.set_local_scale(value);
  }
}

// A bad entry is reported and skipped, and the rest of the list is still read.
void Loader::read_components(SceneObject& o, const json& list, const std::string& ptr) {
  if (!list.is_array()) {
    problem(ptr, "expected an array");
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string cptr = ptr + std::string("/") + std::to_string(i);
    const json& node = list[i];
    if (!node.is_object()) {
      problem(cptr, "expected an object");
      continue;
    }
    check_keys(node, cptr, {"type", "enabled", "fields"});
    auto type_it = node.find("type");
    if (type_it == node.end() || !type_it->is_string()) {
      problem(cptr + "/type", "expected a component type name");
      continue;
    }
    const std::string name = type_it->get<std::string>();
    const TypeInfo* type = types::find(name);
    if (!type) {
      problem(cptr + "/type", "unknown component type \"" + name + "\"");
      continue;
    }
    // A type with no create function cannot be built from data. Transform is refused because the
    // object already has one, which read_transform fills.
    if (!type->create || type->type == typeid(Transform)) {
      problem(cptr + "/type", type->create ? "the transform is set through \"transform\""
                                           : name + " cannot be created from content");
      continue;
    }
    // The component starts with its default values; fields wait for resolve(), as a reference may
    // name an object further down the file.
    Component& c = o.add_component(*type);
    // Listed even when the node has no "fields", so that a required reference left out altogether
    // is noticed.
    owned_.push_back({&c, cptr});
    if (auto it = node.find("enabled"); it != node.end()) {
      if (it->is_boolean()) c.set_enabled(it->get<bool>());
      else problem(cptr + "/enabled", "expected true or false");
    }
    if (auto it = node.find("fields"); it != node.end()) queue_fields(c, *it, cptr + "/fields");
  }
}

// Looks up names now but converts values later. Unknown fields are reported here, while type
// errors in the values come out of resolve().
void Loader::queue_fields(Component& c, const json& fields, const std::string& ptr) {
  if (!fields.is_object()) {
    problem(ptr, "expected an object");
    return;
  }
  for (const auto& [key, value] : fields.items()) {
    const std::string fptr = ptr + escape_token(key);
    const FieldInfo* f = c.type().find_field(key);
    if (!f) {
      problem(fptr, "unknown field \"" + key + "\" of " + c.type_name());
      continue;
    }
    // The value is bound to the element inside the document, so its address outlives this loop.
    // Entries are read in queue order: when two overrides set the same field, the later one in the
    // list wins.
    pending_.push_back({&c, f, &value, fptr});
  }
}

// Each entry picks an object inside the template copy, the copy's root when no path is given, and
// then perhaps one of its components. "active" and "tag" take effect at once; field values are
// queued and later overwrite those cloned from the template.
void Loader::read_overrides(SceneObject& o, const json& list, const std::string& ptr) {
  if (!list.is_array()) {
    problem(ptr, "expected an array");
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string optr = ptr + std::string("/") + std::to_string(i);
    const json& node = list[i];
    if (!node.is_object()) {
      problem(optr, "expected an object");
      continue;
    }
    check_keys(node, optr, {"object", "type", "index", "fields", "active", "tag"});
    SceneObject* target = &o;
    if (auto it = node.find("object"); it != node.end()) {
      if (!it->is_string()) {
        problem(optr + "/object", "expected a path inside the template");
        continue;
      }
      const std::string path = it->get<std::string>();
      target = path.empty() ? &o : o.find_child(path);
      if (!target) {
        problem(optr + "/object", "no object \"" + path + "\" in the template");
        continue;
      }
    }
    if (auto it = node.find("active"); it != node.end()) {
      if (it->is_boolean()) target->set_active(it->get<bool>());
      else problem(optr + "/active", "expected true or false");
    }
    if (auto it = node.find("tag"); it != node.end()) {
      if (it->is_string()) {
        check_tag(optr + "/tag", it->get<std::string>());
        target->set_tag(it->get<std::string>());
      } else {
        problem(optr + "/tag", "expected a string");
      }
    }
    // An entry that only changes "active" or "tag" ends here, so it needs no "type".
    if (!node.contains("fields")) continue;
    auto type_it = node.find("type");
    if (type_it == node.end() || !type_it->is_string()) {
      problem(optr + "/type", "expected a component type name");
      continue;
    }
    long long index = 0;
    if (auto it = node.find("index"); it != node.end()) {
      // The integer test has to come first, because get throws on a string. A value too large for
      // long long, such as 18446744073709551615, turns negative and is refused as well.
      if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000) {
        problem(optr + "/index", "expected a small non-negative integer");
        continue;
      }
      index = it->get<long long>();
    }
    Component* found = nullptr;
    // The index counts only components of the named type, since it is decremented only after the
    // type matches. With Mover, Light, Mover and index 1, the first Mover brings it to 0, Light is
    // passed over and the second Mover is taken.
    for (const auto& c : target->components())
      if (c->type_name() == type_it->get<std::string>() && index-- == 0) {
        found = c.get();
        break;
      }
    if (!found) {
      problem(optr + "/type", "no component " + type_it->get<std::string>() + " on that object");
      continue;
    }
    queue_fields(*found, node["fields"], optr + "/fields");
    // Overridden fields are checked like the file's own: a copy dressed otherwise than its
    // template must still make sense (a thrower must hold what it throws).
    owned_.push_back({found, optr});
  }
}

// The first part of the path names a top object and the rest is looked up below it:
// "Room/Door/Handle" finds the top "Room" and asks it for "Door/Handle". In a template file the
// only top is its root, so paths there begin with the root's name. If two tops share a name, the
// first decides the result, even when the rest is not found under it.
SceneObject* Loader::resolve_path(const std::string& path) {
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (SceneObject* top : tops_)
    if (top->name() == head)
      return slash == std::string::npos ? top : top->find_child(std::string_view(path).substr(slash + 1));
  return nullptr;
}

// Accepts "A/B", {"object": "A/B"} or {"template": path}; "template" wins when both keys are
// present. Each null return has already reported its reason, so callers just pass the null on. The
// label is filled in for the caller's own messages.
SceneObject* Loader::reference_target(const json& value, std::string& label) {
  std::string path;
  if (value.is_string()) {
    path = value.get<std::string>();
  } else if (value.is_object()) {
    if (auto it = value.find("template"); it != value.end()) {
      if (!it->is_string()) {
        error("expected a resource path");
        return nullptr;
      }
      const std::string rpath = it->get<std::string>();
      label = "template \"" + rpath + "\"";
      if (std::string why = check_relative_path(rpath); !why.empty()) {
        error(why);
        return nullptr;
      }
      // A template still being loaded has no cache entry yet, so there is no root to point at.
      if (template_loading(rpath)) {
        error("cyclic template reference through \"" + rpath + "\"");
        return nullptr;
      }
      // The result is the cache's own root, not a copy as in build(), so references to the same
      // template share one object.
      SceneObject* t = load_template(rpath, problems_);
      if (!t) error("template \"" + rpath + "\" could not be loaded");
      return t;
    }
    auto it = value.find("object");
    if (it == value.end() || !it->is_string()) {
      error("expected {\"object\": path} or {\"template\": resource path}");
      return nullptr;
    }
    path = it->get<std::string>();
  } else {
    error("expected a reference (a path, {\"object\": path} or {\"template\": resource path})");
    return nullptr;
  }
  label = "object \"" + path + "\"";
  SceneObject* o = resolve_path(path);
  if (!o) error("dangling reference: no object \"" + path + "\" in this file");
  return o;
}

SceneObject* Loader::read_object(const json& value) { 
  std::string label;
  return reference_target(value, label);
}

// The first component that passes is_wanted is taken, in the object's component order. An optional
// "type" narrows this when several would fit; the plain string form has no place for it.
Component* Loader::read_component(const json& value, const std::type_info&, bool (*is_wanted)(const Component&)) {
  std::string label;
  SceneObject* o = reference_target(value, label);
  if (!o) return nullptr;
  std::string type;
  if (value.is_object())
    if (auto it = value.find("type"); it != value.end()) {
      if (!it->is_string()) {
        error("expected a component type name");
        return nullptr;
      }
      type = it->get<std::string>();
    }
  for (const auto& c : o->components())
    if (is_wanted(*c) && (type.empty() || c->type_name() == type)) return c.get();
  error("dangling reference: no component of the wanted type on " + label);
  return nullptr;
}

std::shared_ptr<Asset> Loader::read_asset(const char* kind, const json& value) {
  if (!value.is_string()) {
    error("expected a resource path");
    return nullptr;
  }
  std::string why;
  // A missing file may still give a placeholder asset here, in which case no problem is recorded
  // and the load goes on.
  auto asset = load_asset_checked(kind, value.get<std::string>(), why);
  if (!asset) error(why);
  return asset;
}

// The second pass, run once after the trees are complete. Its steps are ordered: the required and
// check steps look at final values, so each queued field has to be read before them.
void Loader::resolve() {
  for (const Pending& p : pending_) {
    at_ = p.ptr;
    void* address = p.field->address(*p.component);
    // The result is not needed, because failures arrive through error() at the place set above.
    read_field(*p.field->type, address, *p.value, *this);
  }
  for (const Owned& o : owned_)
    for (const FieldInfo& f : o.component->type().fields)
      if (f.required && !f.type->is_set(f.address(*o.component)))
        problem(o.ptr + "/fields" + escape_token(f.name), "required reference \"" + f.name + "\" is missing");
  // These checks run even when a field above failed to read, so a check function has to cope with
  // references that are still unset. The validate_check results count only during validation; a
  // normal load does not refuse a file over them.
  for (const Owned& o : owned_) {
    if (const auto& check = o.component->type().check)
      if (std::string why = check(*o.component); !why.empty()) problem(o.ptr + "/fields", why);
    if (const auto& check = o.component->type().validate_check; check && validating())
      if (std::string why = check(*o.component); !why.empty()) problem(o.ptr + "/fields", why);
  }
}

}  // namespace

std::size_t count_objects(const SceneObject& root) { return tree_size(root); }

std::unique_ptr<SceneObject> load_template_json(const json& doc, const std::string& file,
                                                std::vector<Problem>& problems, ObjectPointers* pointers) {
  Loader loader(file, problems, pointers);
  auto root = loader.build(doc, "");
  // Without a root nothing is left to resolve, and build() has already reported why.
  if (!root) return nullptr;
  // Fields are read even after a problem so one run reports everything wrong with the file.
  loader.set_tops({root.get()});
  loader.resolve();
  // One problem refuses the whole file; the finished tree is freed and no partial result gets out.
  if (loader.failed()) return nullptr;
  return root;
}

std::unique_ptr<Scene> load_scene_json(const json& doc, const std::string& file, const std::string& name,
                                       int build_index, std::vector<Problem>& problems, ObjectPointers* pointers) {
  Loader loader(file, problems, pointers);
  if (!doc.is_object()) {
    loader.problem("", "expected an object with \"objects\"");
    return nullptr;
  }
  auto it = doc.find("objects");
  if (it == doc.end() || !it->is_array()) {
    loader.problem("/objects", "expected an array of objects");
    return nullptr;
  }
  // Unknown keys are noted but do not stop the load, so problems in the objects are reported in
  // the same run.
  for (const auto& [key, value] : doc.items())
    if (key != "objects") loader.problem(escape_token(key), "unknown key \"" + key + "\"");
  auto scene = std::make_unique<Scene>(name, build_index);
  std::vector<SceneObject*> tops;
  for (std::size_t i = 0; i < it->size(); ++i) {
    auto root = loader.build((*it)[i], std::string("/objects/") + std::to_string(i));
    // The scene takes ownership, and adopt returns the object in its new place for path lookups. A
    // refused top object is skipped, so a reference to it is reported as dangling too.
    if (root) tops.push_back(&scene->adopt(std::move(root)));
  }
  loader.set_tops(std::move(tops));
  loader.resolve();
  if (loader.failed()) return nullptr;
  return scene;
}

}  // namespace tb::content::detail

namespace tb::content {

// The tree goes to the caller and is entered neither in the template cache nor on the chain. The
// parsed document stays in this function until loading ends, as queued fields point into it.
std::unique_ptr<SceneObject> load_template_text(std::string_view text, const std::string& file,
                                                std::vector<Problem>& problems) {
  auto doc = detail::parse(text, file, problems);
  return doc ? detail::load_template_json(*doc, file, problems, nullptr) : nullptr;
}

std::unique_ptr<Scene> load_scene_text(std::string_view text, const std::string& file, const std::string& name,
                                       int build_index, std::vector<Problem>& problems) {
  auto doc = detail::parse(text, file, problems);
  return doc ? detail::load_scene_json(*doc, file, name, build_index, problems, nullptr) : nullptr;
}

}  // namespace tb::content
