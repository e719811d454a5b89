// Figures: one skinned body of rounded parts on seven joints, a ragdoll bone per joint, the
// colliders the weapon tells apart (body box on the root, "head" box on the head), the held
// objects and the chair, a world-space health bar and the controller fields the fight reads.
#include "chargen/chargen.h"
#include "chargen/kit.h"

namespace tbgen {
namespace {

constexpr int kOpponentLayer = 11, kCivilianLayer = 22;
// Where a fighter walking at the player stops to strike: clear of his body as the view shows it.
constexpr float kStrikeDistance = 1.6f;
using kit::bone;
using kit::kHipHeight;
using kit::mat;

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

J cone_joint(const std::string& to, V3 axis, float swing, float twist) {
  return {{"connected_body", to}, {"axis", js(axis)}, {"swing_span1", swing}, {"swing_span2", swing}, {"twist_span", twist}};
}

// The vase, the bat and the lamp in the right hand, by the index the dressing reads; the vase and
// the lamp break and fly, the bat only swings.
Node held_objects(int layer) {
  Node vase = kit::breakable(
      "vase", "vass", {0, 0.03f, 0}, {0.36f, 0.5f, 0.36f},
      {{"Body", "sphere", "vase_glaze", {0, 0, 0}, {0.3f, 0.34f, 0.3f}},
       {"Band", "cylinder", "white", {0, 0.02f, 0}, {0.31f, 0.02f, 0.31f}},
       {"Neck", "cylinder", "vase_glaze", {0, 0.2f, 0}, {0.12f, 0.07f, 0.12f}},
       {"Lip", "cylinder", "white", {0, 0.27f, 0}, {0.17f, 0.02f, 0.17f}},
       {"Foot", "cylinder", "white", {0, -0.16f, 0}, {0.16f, 0.025f, 0.16f}}},
      {{"Shard1", "cube", "vase_glaze", {0.08f, 0.06f, 0.07f}, {0.15f, 0.16f, 0.05f}, {0, 40, 10}},
       {"Shard2", "cube", "vase_glaze", {-0.09f, 0.05f, 0.06f}, {0.14f, 0.15f, 0.05f}, {0, -40, -15}},
       {"Shard3", "cube", "vase_glaze", {0.08f, -0.08f, -0.06f}, {0.15f, 0.13f, 0.05f}, {10, 130, 0}},
       {"Shard4", "cube", "white", {-0.08f, -0.07f, -0.07f}, {0.13f, 0.12f, 0.05f}, {-10, -130, 20}},
       {"NeckPiece", "cylinder", "vase_glaze", {0, 0.22f, 0}, {0.12f, 0.06f, 0.12f}}});
  vase.pos({0, -0.05f, 0.12f});
  Node bat("bat");
  bat.layer(layer).active(false).euler({70, 0, 0})
      .child(prim("Grip", "cylinder", mat("black"), {0, 0.05f, 0}, {0.07f, 0.1f, 0.07f}).layer(layer))
      .child(prim("Barrel", "capsule", mat("khaki"), {0, 0.5f, 0}, {0.12f, 0.4f, 0.12f}).layer(layer));
  Node lamp = kit::breakable(
      "lamp", "", {0, 0.27f, 0}, {0.34f, 0.8f, 0.34f},
      {{"Base", "cylinder", "charcoal", {0, -0.08f, 0}, {0.2f, 0.025f, 0.2f}},
       {"Stand", "cylinder", "charcoal", {0, 0.18f, 0}, {0.05f, 0.25f, 0.05f}},
       {"Bulb", "sphere", "lamp_shade", {0, 0.44f, 0}, {0.1f, 0.1f, 0.1f}},
       {"Shade", "cylinder", "lamp_shade", {0, 0.52f, 0}, {0.3f, 0.12f, 0.3f}},
       {"Trim", "cylinder", "gold", {0, 0.41f, 0}, {0.31f, 0.015f, 0.31f}}},
      {{"BasePiece", "cylinder", "charcoal", {0, -0.08f, 0}, {0.2f, 0.025f, 0.2f}},
       {"StandLow", "cylinder", "charcoal", {0, 0.06f, 0}, {0.05f, 0.11f, 0.05f}, {0, 0, 8}},
       {"StandHigh", "cylinder", "charcoal", {0.02f, 0.3f, 0}, {0.05f, 0.11f, 0.05f}, {0, 0, -10}},
       {"ShadeFront", "cube", "lamp_shade", {0, 0.52f, 0.08f}, {0.28f, 0.22f, 0.12f}, {8, 0, 0}},
       {"ShadeBack", "cube", "lamp_shade", {0, 0.52f, -0.08f}, {0.28f, 0.22f, 0.12f}, {-8, 0, 0}}});
  lamp.pos({0, 0, 0.1f});
  Node holder("weaponHolder");
  holder.layer(layer).pos(kit::kHandInArm).child(std::move(vase)).child(std::move(bat)).child(std::move(lamp));
  return holder;
}

// The chair a Chair opponent lifts, standing beside it where the lift's hand comes down: its back
// faces away from the figure and the hand takes the front edge of the seat ("Intact/Grip").
Node chair(float girth) {
  using kit::Shape;
  constexpr float kSeat = 0.45f, kEdge = 0.21f, kYaw = -90;
  const V3 grip{0, kSeat + 0.02f, kEdge};
  const std::string wood = "chair_wood", seat = "chair_seat";
  std::vector<Shape> intact = {
      {"Seat", "cube", wood, {0, kSeat, 0}, {0.46f, 0.06f, 0.46f}},
      {"Cushion", "cube", seat, {0, kSeat + 0.04f, 0.01f}, {0.42f, 0.04f, 0.42f}},
      {"Back", "cube", wood, {0, 0.85f, -0.19f}, {0.43f, 0.22f, 0.04f}},
      {"PostL", "cube", wood, {-0.19f, 0.7f, -0.19f}, {0.05f, 0.5f, 0.05f}},
      {"PostR", "cube", wood, {0.19f, 0.7f, -0.19f}, {0.05f, 0.5f, 0.05f}},
  };
  std::vector<Shape> pieces = {
      {"SeatPiece", "cube", seat, {0, kSeat + 0.01f, 0}, {0.44f, 0.08f, 0.44f}, {0, 12, 0}},
      {"BackPiece", "cube", wood, {0, 0.78f, -0.19f}, {0.43f, 0.34f, 0.05f}, {6, 0, 0}},
  };
  int leg = 0;
  for (float x : {-0.19f, 0.19f})
    for (float z : {-0.19f, 0.19f}) {
      const std::string n = std::to_string(++leg);
      intact.push_back({"Leg" + n, "cube", wood, {x, kSeat / 2, z}, {0.05f, kSeat, 0.05f}});
      pieces.push_back({"LegPiece" + n, "cube", wood, {x * 1.05f, kSeat / 2, z * 1.05f}, {0.05f, kSeat * 0.9f, 0.05f}});
    }
  Node grip_marker("Grip");
  grip_marker.pos(grip);
  std::vector<Node> markers;
  markers.push_back(std::move(grip_marker));
  Node c = kit::breakable("chair", "chair", {0, 0.5f, -0.02f}, {0.55f, 1.0f, 0.55f}, intact, pieces, std::move(markers));
  // The hand and the grip meet at the grab; the grip turned into the figure's frame by the yaw.
  const V3 hand = kit::hand_at(kit::kLiftGrabPose, girth);
  const V3 turned = kit::rotate({0, kYaw, 0}, grip);
  c.pos({hand.x - turned.x, 0, hand.z - turned.z}).euler({0, kYaw, 0});
  return c;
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
  J f = image(kit::palette().at("bar_fill"), true, 5, false, false);
  f["fill_method"] = "horizontal";
  fill.layer(layer).comp("Image", f).comp("SetRef");
  Node frame = ui("Frame", stretch());
  frame.layer(layer).comp("Image", image(kit::palette().at("bar_back"), true, 7, false, false)).child(std::move(fill));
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
                                {"strikeDistance", kStrikeDistance},
                                {"myTrigger", r + "/Trigger"},
                                {"forcePoint", hips},
                                {"weaponHolder", hips + "/Spine/ArmR/weaponHolder"},
                                {"chair", r + "/chair"},
                                {"activeRagdollObjects", ragdoll}});
  if (k.swap) n.comp("CharactersUpdation");
  if (k.cat == "EF") n.comp("EF_References", {{"singleMesh", r + "/Skin"}, {"multiMesh", r + "/Shards"}});
  Node trigger("Trigger");
  trigger.layer(layer).comp("BoxCollider", {{"center", js(V3{0, 0.9f, 0})}, {"size", js(V3{1.0f, 1.8f, 1.0f})}, {"is_trigger", true}});
  n.child(skeleton(k, r, layer)).child(skin(k, r, layer)).child(std::move(trigger)).child(health_bar(layer));
  if (k.cat == "EF") n.child(shards(k, layer));
  n.child(chair(k.girth));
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

// The boss who rides the level-end carrier: a heavy figure in a white suit with a gold chain and
// shades, on plain joints (no ragdoll) round one solid box on the carrier's layer, which is the
// whole body the ending throws: a kinematic root that the last obstacle makes physical, its
// rotation held so the view that rides along flies level.
Node carrier_boss() {
  constexpr int kCarrierLayer = 16;
  Kind k{"CarrierBoss", "", {"white", "black", "skin", "black", "black", "ink", "gold"}};
  k.girth = 1.3f, k.hair = false, k.shades = true, k.chest = true, k.band = true;
  const float w = 0.7f * k.girth;
  auto joint = [&](const char* name, V3 at) {
    Node j(name);
    j.layer(kCarrierLayer).pos(at);
    return j;
  };
  Node spine = joint("Spine", {0, 0.02f, 0});
  spine.child(joint("Head", {0, 0.66f, 0})).child(joint("ArmL", {-(w / 2 + 0.1f), 0.58f, 0}))
      .child(joint("ArmR", {w / 2 + 0.1f, 0.58f, 0}));
  Node hips = joint("Hips", {0, kHipHeight, 0});
  hips.child(std::move(spine)).child(joint("LegL", {-0.17f * k.girth, 0, 0})).child(joint("LegR", {0.17f * k.girth, 0, 0}));
  Node n(k.name);
  n.layer(kCarrierLayer)
      .comp("Animator", {{"controller", "simple"}})
      .comp("Rigidbody", {{"mass", 60.0f}, {"is_kinematic", true}, {"angular_drag", 0.5f}, {"freeze_rotation_x", true},
                          {"freeze_rotation_y", true}, {"freeze_rotation_z", true}})
      // Clear of the feet, so the box does not start inside the carrier's bed when it is let go.
      .comp("BoxCollider", {{"center", js(V3{0, 0.97f, 0})}, {"size", js(V3{0.95f, 1.86f, 0.6f})}})
      .comp("BossHere", {{"forcePoint", k.name}})
      .child(std::move(hips))
      .child(skin(k, k.name, kCarrierLayer));
  return n;
}

// A figure of the home screen's cut scene: the skeleton with its ragdoll bones (kinematic while
// the animator poses them) and the body, with no part in the fight.
Node cast_member(const Kind& k) {
  Node n(k.name);
  n.layer(kCivilianLayer).comp("Animator", {{"controller", "simple"}});
  n.child(skeleton(k, k.name, kCivilianLayer)).child(skin(k, k.name, kCivilianLayer));
  return n;
}

}  // namespace

std::vector<std::string> character_templates() {
  std::vector<std::string> out;
  for (const Kind& k : kinds()) out.push_back("Characters/" + k.name);
  return out;
}

void build_characters(Output& out) {
  for (const auto& [name, colour] : kit::palette())
    out.json("materials/characters/" + name + ".json", {{"shader", "lit"}, {"color", js(darker(colour, 0.7f))}});
  for (const Kind& k : kinds())
    out.json("resources/Characters/" + k.name + ".json", (k.cat.empty() ? civilian(k) : opponent(k)).to_json());
  out.json("resources/Characters/CarrierBoss.json", carrier_boss().to_json());
  Kind villain{"CutVillain", "", {"charcoal", "black", "skin_tan", "black", "black", "ink", "red"}};
  villain.girth = 1.3f, villain.hair = false, villain.shades = true, villain.chest = true;
  Kind girl{"CutGirl", "", {"pastel_pink", "denim", "skin", "blonde", "sneaker", "ink", "white"}};
  girl.girth = 0.85f;
  out.json("resources/Characters/CutVillain.json", cast_member(villain).to_json());
  out.json("resources/Characters/CutGirl.json", cast_member(girl).to_json());
}

void build_character_content(Output& out) {
  build_characters(out);
  build_monsters(out);
  build_animators(out);
}

}  // namespace tbgen
