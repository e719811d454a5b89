#pragma once
// Small builders for content JSON: objects, components, interface elements, assets.
// Output keeps insertion order so generated files read top-down like the scene.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tbgen {

using J = nlohmann::ordered_json;

struct V2 { float x = 0, y = 0; };
struct V3 { float x = 0, y = 0, z = 0; };
struct Rgba { float r = 1, g = 1, b = 1, a = 1; };

J js(V2 v);
J js(V3 v);
J js(Rgba c);
Rgba rgb255(int r, int g, int b, float a = 1);
Rgba darker(Rgba c, float f);

// One object of a scene or template.
class Node {
 public:
  explicit Node(std::string name);
  Node& tag(const std::string& t);
  Node& layer(int l);
  Node& active(bool a);
  Node& pos(V3 p);
  Node& euler(V3 e);
  Node& scale(V3 s);
  Node& comp(const std::string& type, J fields = J::object(), bool enabled = true);
  Node& field(const std::string& type, const std::string& key, J value);  // on the first such component
  Node& child(Node c);
  Node& children(std::vector<Node> cs);
  J to_json() const;
  static Node raw(J j);  // an object written by hand (a template copy with its own keys)
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  J head_ = J::object();
  J transform_ = J::object();
  J components_ = J::array();
  std::vector<Node> children_;
  J raw_;  // set: written as is
};

// A primitive with one material, optionally with a box collider matching the unit shape.
Node prim(const std::string& name, const std::string& shape, const std::string& material, V3 pos, V3 scale,
          V3 euler = {});

// Interface elements. Rects are in reference units (1080 x 1920 portrait).
struct Rect {
  V2 amin{0.5f, 0.5f}, amax{0.5f, 0.5f};
  V2 pos{};
  V2 size{100, 100};
  V2 pivot{0.5f, 0.5f};
};
Rect at(V2 anchor, V2 pos, V2 size);                    // anchored at one point, pivot there too
Rect centered(V2 anchor, V2 pos, V2 size);              // anchored at one point, pivot centre
Rect stretch(float inset = 0);                          // fills the parent
Node ui(const std::string& name, const Rect& r);
J image(Rgba color, bool rounded = true, float radius = 36, bool lower_edge = true, bool raycast = true);
J text(const std::string& s, float size, Rgba color = {}, const std::string& align = "middle_center",
       bool bold = true);
// A click binding to a method of an object's component, with the button or a number as argument.
J bind(const std::string& object, const std::string& method, const std::string& arg = "none", J value = nullptr);

// The files a generator produces, by path under the content root.
struct Output {
  std::map<std::string, std::string> files;
  void json(const std::string& path, const J& doc);
};
bool write_output(const Output& out, const std::string& root, std::string& error);

}  // namespace tbgen
