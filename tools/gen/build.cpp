/*
 * Builds content JSON in memory and then writes it to disk. Chained setters gather an object's
 * head keys, transform, components and children, and to_json() flattens them into one document,
 * recursing through the children. The interface helpers return either plain field sets or a Node
 * that already carries a RectTransform. Finished documents are stored in an Output as text keyed
 * by path, and write_output() puts them under a root directory as the last step.
 */
#include "gen/build.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tbgen {

J js(V2 v) { return J::array({v.x, v.y}); }
J js(V3 v) { return J::array({v.x, v.y, v.z}); }
J js(Rgba c) { return J::array({c.r, c.g, c.b, c.a}); }

Rgba rgb255(int r, int g, int b, float a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
Rgba darker(Rgba c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Node::Node(std::string name) : name_(std::move(name)) {}
Node& Node::tag(const std::string& t) { head_["tag"] = t; return *this; }
Node& Node::layer(int l) { head_["layer"] = l; return *this; }
Node& Node::active(bool a) { head_["active"] = a; return *this; }
Node& Node::pos(V3 p) { transform_["position"] = js(p); return *this; }
Node& Node::euler(V3 e) { transform_["euler"] = js(e); return *this; }
Node& Node::scale(V3 s) { transform_["scale"] = js(s); return *this; }

Node& Node::comp(const std::string& type, J fields, bool enabled) {
  J c = J::object();
  c["type"] = type;
  if (!enabled) c["enabled"] = false;
  if (!fields.empty()) c["fields"] = std::move(fields);
  components_.push_back(std::move(c));
  return *this;
}

// Only the first component of the given type is changed. Indexing creates "fields" when comp()
// left it out for being empty; with no matching component the node stays as it was.
Node& Node::field(const std::string& type, const std::string& key, J value) {
  for (J& c : components_)
    if (c["type"] == type) {
      c["fields"][key] = std::move(value);
      break;
    }
  return *this;
}

Node& Node::child(Node c) { children_.push_back(std::move(c)); return *this; }
Node& Node::children(std::vector<Node> cs) {
  for (auto& c : cs) children_.push_back(std::move(c));
  return *this;
}

Node Node::raw(J j) {
  Node n(j.value("name", std::string()));
  n.raw_ = std::move(j);
  return n;
}

J Node::to_json() const {
  // Raw JSON wins over everything else, so setters called on a node made by raw() do not show in
  // the result.
  if (!raw_.is_null()) return raw_;
  J j = J::object();
  j["name"] = name_;
  for (auto& [k, v] : head_.items()) j[k] = v;
  if (!transform_.empty()) j["transform"] = transform_;
  if (!components_.empty()) j["components"] = components_;
  if (!children_.empty()) {
    J cs = J::array();
    for (const Node& c : children_) cs.push_back(c.to_json());
    j["children"] = std::move(cs);
  }
  return j;
}

Node prim(const std::string& name, const std::string& shape, const std::string& material, V3 pos, V3 scale,
          V3 euler) {
  Node n(name);
  n.pos(pos).scale(scale);
  if (euler.x != 0 || euler.y != 0 || euler.z != 0) n.euler(euler);
  n.comp("MeshRenderer", {{"shape", shape}, {"materials", J::array({material})}});
  return n;
}

Rect at(V2 anchor, V2 pos, V2 size) { return Rect{anchor, anchor, pos, size, anchor}; }
Rect centered(V2 anchor, V2 pos, V2 size) { return Rect{anchor, anchor, pos, size, {0.5f, 0.5f}}; }
// With the anchors at the parent's corners, size is a difference from the parent's size: an inset
// of 18 gives -36 on each axis, which is 18 off every side.
Rect stretch(float inset) { return Rect{{0, 0}, {1, 1}, {0, 0}, {-2 * inset, -2 * inset}, {0.5f, 0.5f}}; }

Node ui(const std::string& name, const Rect& r) {
  Node n(name);
  n.comp("RectTransform", {{"anchor_min", js(r.amin)},
                           {"anchor_max", js(r.amax)},
                           {"pivot", js(r.pivot)},
                           {"anchored_position", js(r.pos)},
                           {"size_delta", js(r.size)}});
  return n;
}

J image(Rgba color, bool rounded, float radius, bool lower_edge, bool raycast) {
  J f = {{"color", js(color)}};
  if (rounded) {
    f["style"] = "rounded";
    f["corner_radius"] = radius;
    f["lower_edge"] = lower_edge;
  }
  if (!raycast) f["raycast_target"] = false;
  return f;
}

J text(const std::string& s, float size, Rgba color, const std::string& align, bool bold) {
  J f = {{"text", s}, {"font_size", size}, {"color", js(color)}, {"alignment", align}};
  if (!bold) f["bold"] = false;
  return f;
}

J bind(const std::string& object, const std::string& method, const std::string& arg, J value) {
  J b = {{"object", object}, {"method", method}, {"arg", arg}};
  // Only null means no value. A number 0 is not null and is still written.
  if (!value.is_null()) b["value"] = std::move(value);
  return b;
}

void Output::json(const std::string& path, const J& doc) { files[path] = doc.dump(1) + "\n"; }

bool write_output(const Output& out, const std::string& root, std::string& error) {
  namespace fs = std::filesystem;
  for (const auto& [path, bytes] : out.files) {
    const fs::path full = fs::path(root) / path;
    // The error code is not read: if the directory is missing, the stream below cannot open and
    // the check after the write reports it.
    std::error_code ec;
    fs::create_directories(full.parent_path(), ec);
    std::ofstream f(full, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // A stream that failed to open stays failed through the write, so this also covers opening.
    // Files written before the failure remain on disk.
    if (!f) {
      error = "cannot write " + full.string();
      return false;
    }
  }
  return true;
}

}  // namespace tbgen
