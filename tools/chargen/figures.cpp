// Figures: one skinned body of rounded parts on seven joints, a ragdoll bone per joint, the
// colliders the weapon tells apart (body box on the root, "head" box on the head), the held
// objects, a world-space health bar and the controller fields the fight reads.
#include <map>

#include "chargen/chargen.h"

namespace tbgen {
namespace {

constexpr int kOpponentLayer = 11, kCivilianLayer = 22;
constexpr float kHipHeight = 0.82f;

// Material slots of a figure's skinned renderer.
enum Slot { kShirt, kPants, kSkin, kHair, kShoes, kInk, kAccent, kSlots };

struct Kind {
  std::string name;     // template name, e.g. "E1"
  std::string cat;      // OpponentCat, "" for the bystander
  std::string palette[kSlots];
  float girth = 1;      // torso width factor
  bool hair = true;     // hair cap (or hood, or cap with a bill)
  bool bill = false;    // a cap's bill over the eyes
  bool shades = false;  // dark band instead of eyes
  bool chest = false;   // an accent panel on the chest (open jacket, emblem)
  bool band = false;    // an accent band round the head
  bool swap = false;    // carries CharactersUpdation (replaced past the last level)
};

// Colours by name; themes light surfaces up to twice the base, so they are stored at 0.7.
const std::map<std::string, Rgba>& palette() {
  static const std::map<std::string, Rgba> p = {
      {"skin", rgb255(255, 200, 160)},    {"skin_tan", rgb255(210, 150, 110)}, {"ink", rgb255(25, 22, 30)},
      {"red", rgb255(225, 55, 50)},       {"red_deep", rgb255(150, 30, 35)},   {"charcoal", rgb255(55, 50, 65)},
      {"green", rgb255(70, 175, 80)},     {"green_deep", rgb255(35, 105, 55)}, {"brown", rgb255(110, 80, 55)},
      {"purple", rgb255(130, 70, 200)},   {"black", rgb255(35, 35, 45)},       {"gold", rgb255(250, 200, 60)},
      {"stone", rgb255(215, 210, 200)},   {"stone_dark", rgb255(150, 145, 140)}, {"white", rgb255(245, 245, 240)},
      {"denim", rgb255(60, 95, 170)},     {"olive", rgb255(120, 130, 60)},     {"orange", rgb255(245, 130, 40)},
      {"hair_dark", rgb255(50, 35, 25)},  {"pastel_blue", rgb255(150, 200, 240)}, {"pastel_pink", rgb255(245, 175, 195)},
      {"khaki", rgb255(225, 205, 160)},   {"blonde", rgb255(245, 215, 120)},   {"sneaker", rgb255(240, 240, 245)},
      {"bar_back", rgb255(30, 25, 35)},   {"bar_fill", rgb255(235, 60, 55)},
  };
  return p;
}

std::string mat(const std::string& colour) { return "characters/" + colour; }

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> k = [] {
    std::vector<Kind> v;
    Kind e1{"E1", "E1", {"red", "charcoal", "skin", "hair_dark", "black", "ink", "red_deep"}};
    e1.swap = true;
    Kind e2{"E2", "E2", {"green", "brown", "skin_tan", "green_deep", "black", "ink", "green_deep"}};
    e2.swap = true;
    Kind e3{"E3", "E3", {"purple", "black", "skin", "skin", "black", "ink", "gold"}};
    e3.girth = 1.2f, e3.hair = false, e3.shades = true, e3.chest = true;
    Kind ef{"EF", "EF", {"stone", "stone_dark", "stone", "stone_dark", "stone_dark", "ink", "gold"}};
    ef.chest = true;
    Kind n1{"E1New", "E1", {"red", "denim", "skin", "red_deep", "white", "ink", "white"}};
    n1.bill = true, n1.chest = true;
    Kind n2{"E2New", "E2", {"olive", "black", "skin_tan", "hair_dark", "orange", "ink", "orange"}};
    n2.band = true;
    Kind civ{"Civilian", "", {"pastel_blue", "khaki", "skin", "blonde", "sneaker", "ink", "pastel_pink"}};
    civ.girth = 0.9f;
    for (Kind* x : {&e1, &e2, &e3, &ef, &n1, &n2, &civ}) v.push_back(*x);
    return v;
  }();
  return k;
}

struct Part {
  std::string joint;  // path under the root
  std::string shape;
  V3 offset, size;
  int slot;
};

std::vector<Part> parts(const Kind& k) {
  const float w = 0.7f * k.girth;
  const std::string spine = "Hips/Spine", head = spine + "/Head";
  std::vector<Part> p = {
      {"Hips", "cube", {0, -0.04f, 0}, {w * 0.94f, 0.22f, 0.4f}, kPants},
      {spine, "cube", {0, 0.34f, 0}, {w, 0.64f, 0.42f}, kShirt},
      {spine, "cube", {0, 0.05f, 0}, {w + 0.02f, 0.1f, 0.44f}, k.cat == "EF" ? kAccent : kPants},
      {spine, "cube", {0, 0.62f, 0}, {w * 0.8f, 0.1f, 0.38f}, kShirt},  // shoulders
      {head, "sphere", {0, 0.27f, 0}, {0.56f, 0.56f, 0.56f}, kSkin},
      {head, "sphere", {0, 0.2f, 0.27f}, {0.1f, 0.1f, 0.08f}, kSkin},  // nose
  };
  if (k.chest) p.push_back({spine, "cube", {0, 0.36f, 0.2f}, {w * 0.34f, 0.5f, 0.04f}, kAccent});
  if (k.hair) p.push_back({head, "sphere", {0, 0.4f, -0.04f}, {0.6f, 0.42f, 0.6f}, kHair});
  if (k.bill) p.push_back({head, "cube", {0, 0.43f, 0.27f}, {0.42f, 0.05f, 0.22f}, kHair});
  if (k.band) p.push_back({head, "cube", {0, 0.4f, 0}, {0.6f, 0.08f, 0.6f}, kAccent});
  if (k.shades) {
    p.push_back({head, "cube", {0, 0.3f, 0.24f}, {0.46f, 0.09f, 0.08f}, kInk});
    p.push_back({head, "cube", {0, 0.07f, 0.22f}, {0.14f, 0.1f, 0.08f}, kHair});  // beard tuft
  } else {
    for (float x : {-0.1f, 0.1f}) {
      p.push_back({head, "sphere", {x, 0.29f, 0.255f}, {0.08f, 0.11f, 0.05f}, kInk});
      // Opponents frown; the bystander's brows sit high.
      p.push_back({head, "cube", {x, k.cat.empty() ? 0.4f : 0.37f, 0.25f}, {0.13f, 0.035f, 0.04f}, kInk});
    }
  }
  for (const char* side : {"L", "R"}) {
    const std::string arm = spine + "/Arm" + side, leg = std::string("Hips/Leg") + side;
    p.push_back({arm, "capsule", {0, -0.26f, 0}, {0.21f, 0.28f, 0.21f}, kShirt});
    p.push_back({arm, "sphere", {0, -0.56f, 0}, {0.2f, 0.2f, 0.2f}, kSkin});
    p.push_back({leg, "capsule", {0, -0.36f, 0}, {0.26f, 0.36f, 0.26f}, kPants});
    p.push_back({leg, "cube", {0, -0.76f, 0.07f}, {0.28f, 0.13f, 0.4f}, kShoes});
  }
  return p;
}

// A ragdoll bone: kinematic until the weapon knocks it, with a box for the ground to catch.
Node bone(const std::string& name, int layer, V3 at, float mass, V3 box_center, V3 box_size) {
  Node n(name);
  n.layer(layer).pos(at)
      .comp("Rigidbody", {{"mass", mass}, {"is_kinematic", true}, {"use_gravity", false}, {"angular_drag", 0.5f}})
      .comp("BoxCollider", {{"center", js(box_center)}, {"size", js(box_size)}});
  return n;
}

J cone_joint(const std::string& to, V3 axis, float swing, float twist) {
  return {{"connected_body", to}, {"axis", js(axis)}, {"swing_span1", swing}, {"swing_span2", swing}, {"twist_span", twist}};
}

Node held_objects(int layer) {
  auto piece = [&](const std::string& name, const std::string& shape, const std::string& colour, V3 at, V3 size) {
    Node n = prim(name, shape, mat(colour), at, size);
    n.layer(layer);
    return n;
  };
  Node vase("vase");
  vase.layer(layer).active(false).pos({0, -0.05f, 0.12f})
      .child(piece("Body", "sphere", "pastel_blue", {0, 0, 0}, {0.3f, 0.34f, 0.3f}))
      .child(piece("Neck", "cylinder", "white", {0, 0.2f, 0}, {0.14f, 0.08f, 0.14f}));
  Node bat("bat");
  bat.layer(layer).active(false).euler({70, 0, 0})
      .child(piece("Grip", "cylinder", "black", {0, 0.05f, 0}, {0.07f, 0.1f, 0.07f}))
      .child(piece("Barrel", "capsule", "khaki", {0, 0.5f, 0}, {0.12f, 0.4f, 0.12f}));
  Node lamp("lamp");
  lamp.layer(layer).active(false).pos({0, 0, 0.1f})
      .child(piece("Stand", "cylinder", "charcoal", {0, 0.2f, 0}, {0.05f, 0.25f, 0.05f}))
      .child(piece("Shade", "cylinder", "gold", {0, 0.5f, 0}, {0.3f, 0.12f, 0.3f}));
  Node holder("weaponHolder");
  holder.layer(layer).pos({0, -0.58f, 0.04f}).child(std::move(vase)).child(std::move(bat)).child(std::move(lamp));
  return holder;
}

// The jointed skeleton; `root` is the template root's name for the joints' references.
Node skeleton(const Kind& k, const std::string& root, int layer) {
  const std::string hips = root + "/Hips", spine = hips + "/Spine";
  const float w = 0.7f * k.girth;
  Node head = bone("Head", layer, {0, 0.66f, 0}, 1.0f, {0, 0.27f, 0}, {0.3f, 0.3f, 0.3f});
  head.comp("ConeTwistJoint", cone_joint(spine, {0, 1, 0}, 40, 30));
  // The head's own box, kept apart from the bone so the weapon can tell it by its tag.
  Node head_box("HeadCollider");
  head_box.tag("head").layer(layer).comp("BoxCollider", {{"center", js(V3{0, 0.27f, 0})}, {"size", js(V3{0.58f, 0.56f, 0.58f})}});
  head.child(std::move(head_box));

  auto arm = [&](const char* name, float x) {
    Node a = bone(name, layer, {x, 0.58f, 0}, 0.8f, {0, -0.3f, 0}, {0.2f, 0.6f, 0.2f});
    a.comp("ConeTwistJoint", cone_joint(spine, {0, -1, 0}, 70, 30));
    if (x > 0 && !k.cat.empty()) a.child(held_objects(layer));
    return a;
  };
  Node spine_bone = bone("Spine", layer, {0, 0.02f, 0}, 3.0f, {0, 0.34f, 0}, {w, 0.64f, 0.4f});
  spine_bone.comp("ConeTwistJoint", cone_joint(hips, {0, 1, 0}, 30, 20))
      .child(std::move(head))
      .child(arm("ArmL", -(w / 2 + 0.1f)))
      .child(arm("ArmR", w / 2 + 0.1f));

  auto leg = [&](const char* name, float x) {
    Node l = bone(name, layer, {x, 0, 0}, 1.2f, {0, -0.4f, 0}, {0.24f, 0.8f, 0.24f});
    l.comp("HingeJoint", {{"connected_body", hips}, {"axis", js(V3{1, 0, 0})}, {"use_limits", true},
                          {"min_angle", -90.0f}, {"max_angle", 20.0f}});
    return l;
  };
  Node hips_bone = bone("Hips", layer, {0, kHipHeight, 0}, 3.0f, {0, -0.04f, 0}, {w * 0.9f, 0.22f, 0.38f});
  hips_bone.child(std::move(spine_bone)).child(leg("LegL", -0.17f * k.girth)).child(leg("LegR", 0.17f * k.girth));
  return hips_bone;
}

Node skin(const Kind& k, const std::string& root, int layer) {
  J bones = J::array(), shapes = J::array(), offsets = J::array(), sizes = J::array(), slots = J::array();
  for (const Part& p : parts(k)) {
    bones.push_back(root + "/" + p.joint);
    shapes.push_back(p.shape);
    offsets.push_back(js(p.offset));
    sizes.push_back(js(p.size));
    slots.push_back(p.slot);
  }
  J materials = J::array();
  for (const std::string& c : k.palette) materials.push_back(mat(c));
  Node n("Skin");
  n.layer(layer).comp("SkinnedRenderer", {{"materials", materials}, {"bones", bones}, {"bone_shapes", shapes},
                                          {"bone_offsets", offsets}, {"bone_sizes", sizes}, {"bone_materials", slots}});
  return n;
}

// Loose pieces shown in place of the body when a breakable figure dies.
Node shards(const Kind& k, int layer) {
  Node n("Shards");
  n.layer(layer).active(false);
  int i = 0;
  for (const Part& p : parts(k)) {
    if (p.shape != "cube" && p.shape != "capsule" && p.size.x < 0.2f) continue;
    V3 at = p.offset;
    at.y += kHipHeight;
    if (p.joint.find("Spine") != std::string::npos) at.y += 0.02f;
    if (p.joint.find("Head") != std::string::npos) at.y += 0.66f;
    if (p.joint.find("Arm") != std::string::npos) at = {p.joint.back() == 'L' ? -0.45f : 0.45f, at.y + 0.58f, 0};
    if (p.joint.find("Leg") != std::string::npos) at.x = p.joint.back() == 'L' ? -0.17f : 0.17f;
    Node s = prim("Shard" + std::to_string(i++), p.shape == "sphere" ? "sphere" : "cube", mat(k.palette[p.slot]), at,
                  {p.size.x * 0.8f, p.size.y * 0.8f, p.size.z * 0.8f}, {float(i * 23 % 40), float(i * 41 % 90), 0});
    s.layer(layer).comp("Rigidbody", {{"mass", 0.5f}}).comp("BoxCollider");
    n.child(std::move(s));
  }
  return n;
}

// Over the head, always facing the viewer: a dark frame and the red fill SetRef hands over.
Node health_bar(int layer) {
  Node fill = ui("Fill", stretch(3));
  J f = image(palette().at("bar_fill"), true, 5, false, false);
  f["fill_method"] = "horizontal";
  fill.layer(layer).comp("Image", f).comp("SetRef");
  Node frame = ui("Frame", stretch());
  frame.layer(layer).comp("Image", image(palette().at("bar_back"), true, 7, false, false)).child(std::move(fill));
  Node bar = ui("HealthBar", centered({0.5f, 0.5f}, {0, 0}, {90, 16}));
  bar.layer(layer).pos({0, 2.4f, 0}).scale({0.01f, 0.01f, 0.01f}).comp("Canvas", {{"mode", "world"}}).child(std::move(frame));
  return bar;
}

// A bystander's call for help; hidden when it dances.
Node help_bubble() {
  Node label = ui("Label", stretch());
  label.layer(kCivilianLayer).comp("Text", text("HELP!", 20, rgb255(200, 40, 60)));
  Node bubble = ui("Bubble", stretch());
  bubble.layer(kCivilianLayer).comp("Image", image(rgb255(255, 255, 255), true, 12, true, false)).child(std::move(label));
  Node canvas = ui("canvs", centered({0.5f, 0.5f}, {0, 0}, {90, 36}));
  canvas.layer(kCivilianLayer).pos({0, 2.5f, 0}).scale({0.01f, 0.01f, 0.01f}).comp("Canvas", {{"mode", "world"}})
      .child(std::move(bubble));
  return canvas;
}

Node body_box(Node& n, float girth) {
  n.comp("BoxCollider", {{"center", js(V3{0, 0.74f, 0})}, {"size", js(V3{0.78f * girth, 1.48f, 0.5f})}});
  return n;
}

Node opponent(const Kind& k) {
  const int layer = kOpponentLayer;
  const std::string& r = k.name;
  const std::string hips = r + "/Hips";
  J ragdoll = J::array();
  for (const char* b : {"", "/Spine", "/Spine/Head", "/Spine/ArmL", "/Spine/ArmR", "/LegL", "/LegR"})
    ragdoll.push_back(hips + b);
  Node n(r);
  n.layer(layer).comp("Animator", {{"controller", "simple"}});
  body_box(n, k.girth);
  n.comp("OpponentController", {{"opponentType", "Simple"},
                                {"opponentCat", k.cat},
                                {"myTrigger", r + "/Trigger"},
                                {"forcePoint", hips},
                                {"weaponHolder", hips + "/Spine/ArmR/weaponHolder"},
                                {"activeRagdollObjects", ragdoll}});
  if (k.swap) n.comp("CharactersUpdation");
  if (k.cat == "EF") n.comp("EF_References", {{"singleMesh", r + "/Skin"}, {"multiMesh", r + "/Shards"}});
  Node trigger("Trigger");
  trigger.layer(layer).comp("BoxCollider", {{"center", js(V3{0, 0.9f, 0})}, {"size", js(V3{1.0f, 1.8f, 1.0f})}, {"is_trigger", true}});
  n.child(skeleton(k, r, layer)).child(skin(k, r, layer)).child(std::move(trigger)).child(health_bar(layer));
  if (k.cat == "EF") n.child(shards(k, layer));
  return n;
}

Node civilian(const Kind& k) {
  const int layer = kCivilianLayer;
  Node n(k.name);
  n.layer(layer).comp("Animator", {{"controller", "simple"}});
  body_box(n, k.girth);
  n.comp("FriendController", {{"forcePoint", k.name + "/Hips"}, {"canvs", k.name + "/canvs"}});
  n.child(skeleton(k, k.name, layer)).child(skin(k, k.name, layer)).child(help_bubble());
  return n;
}

}  // namespace

std::vector<std::string> character_templates() {
  std::vector<std::string> out;
  for (const Kind& k : kinds()) out.push_back("Characters/" + k.name);
  return out;
}

void build_characters(Output& out) {
  for (const auto& [name, colour] : palette())
    out.json("materials/characters/" + name + ".json", {{"shader", "lit"}, {"color", js(darker(colour, 0.7f))}});
  for (const Kind& k : kinds())
    out.json("resources/Characters/" + k.name + ".json", (k.cat.empty() ? civilian(k) : opponent(k)).to_json());
}

void build_character_content(Output& out) {
  build_characters(out);
  build_animators(out);
}

}  // namespace tbgen
