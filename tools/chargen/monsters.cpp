// The boss monsters: an armoured brute twice a man's height on the figures' joints, its body-part
// boxes on the monster layer under one kinematic body (the hips, its forcePoint), a head box the
// weapon tells apart, the worn armour with the triggers that ring when the weapon passes, the
// loose armour that falls off when it breaks, the hand the items are held in and its own bar.
#include "chargen/chargen.h"
#include "chargen/kit.h"

namespace tbgen {
namespace {

using kit::mat;

constexpr int kMonsterLayer = 19;
constexpr float kHip = kit::kMonsterHipHeight;
constexpr float kWidth = 1.9f;       // torso
constexpr V3 kSpine{0, 0.04f, 0};    // in the hips
constexpr V3 kHead{0, 1.34f, 0};     // in the spine
constexpr float kShoulderY = 1.16f, kShoulderX = kWidth / 2 + 0.2f, kLegX = 0.42f;

// Material slots of the body and of the armour.
enum Slot { kSkin, kSkinDark, kPants, kBoots, kEyes, kInk, kArmour, kTrim, kHorn, kSlots };

struct Monster {
  std::string name, category;
  std::string palette[kSlots];
  bool helmet = false;  // the second monster wears one, and it breaks off with the armour
};

const std::vector<Monster>& monsters() {
  static const std::vector<Monster> m = {
      {"MonsterB1", "Monster_B1",
       {"ogre", "ogre_dark", "leather", "black", "glow_yellow", "ink", "bronze", "gold", "ivory"}},
      {"MonsterB2", "Monster_B2",
       {"slate", "slate_dark", "black", "steel_dark", "glow_red", "ink", "steel", "gold", "ivory"},
       true},
  };
  return m;
}

struct Part {
  std::string joint;  // under the root
  std::string shape;
  V3 offset, size;
  int slot;
};

const std::string kHips = "Hips", kSpinePath = "Hips/Spine", kHeadPath = "Hips/Spine/Head";

std::vector<Part> body_parts(const Monster& m) {
  std::vector<Part> p = {
      {kHips, "cube", {0, -0.08f, 0}, {kWidth * 0.94f, 0.44f, 0.8f}, kPants},
      {kSpinePath, "cube", {0, 0.68f, 0}, {kWidth, 1.28f, 0.84f}, kSkin},
      {kSpinePath, "sphere", {0, 0.42f, 0.1f}, {kWidth * 0.86f, 0.8f, 0.8f}, kSkin},  // the gut
      {kSpinePath, "cube", {0, 0.1f, 0}, {kWidth + 0.04f, 0.2f, 0.88f}, kPants},      // belt
      {kSpinePath, "cylinder", {0, 1.34f, 0}, {0.5f, 0.1f, 0.5f}, kSkin},            // neck
      {kHeadPath, "sphere", {0, 0.5f, 0}, {1.0f, 1.0f, 1.0f}, kSkin},
      {kHeadPath, "cube", {0, 0.25f, 0.2f}, {0.62f, 0.3f, 0.55f}, kSkin},             // jaw
      {kHeadPath, "sphere", {0, 0.48f, 0.46f}, {0.2f, 0.17f, 0.15f}, kSkinDark},      // nose
  };
  for (float x : {-0.18f, 0.18f}) {
    p.push_back({kHeadPath, "sphere", {x, 0.62f, 0.42f}, {0.16f, 0.1f, 0.08f}, kEyes});
    p.push_back({kHeadPath, "cube", {x, 0.72f, 0.43f}, {0.26f, 0.07f, 0.1f}, kInk});  // a scowl
  }
  if (!m.helmet) {
    for (float x : {-0.2f, 0.2f}) p.push_back({kHeadPath, "cube", {x, 0.4f, 0.46f}, {0.08f, 0.18f, 0.08f}, kHorn});
    p.push_back({kHeadPath, "cube", {0, 0.97f, -0.05f}, {0.14f, 0.22f, 0.7f}, kSkinDark});  // crest of hair
  } else {
    p.push_back({kHeadPath, "cube", {0, 0.14f, 0.36f}, {0.5f, 0.2f, 0.22f}, kSkinDark});  // beard
  }
  for (const char* side : {"L", "R"}) {
    const std::string arm = kSpinePath + "/Arm" + side, leg = kHips + "/Leg" + side;
    p.push_back({arm, "capsule", {0, -0.52f, 0}, {0.5f, 0.56f, 0.5f}, kSkin});
    p.push_back({arm, "cylinder", {0, -0.86f, 0}, {0.54f, 0.12f, 0.54f}, kPants});  // bracer
    p.push_back({arm, "sphere", {0, -1.14f, 0.04f}, {0.5f, 0.5f, 0.5f}, kSkinDark});
    p.push_back({leg, "capsule", {0, -0.74f, 0}, {0.6f, 0.74f, 0.6f}, kPants});
    p.push_back({leg, "cube", {0, -1.5f, 0.14f}, {0.66f, 0.3f, 0.86f}, kBoots});
  }
  return p;
}

// The plate over the chest and the pads on the shoulders.
std::vector<Part> armour_parts() {
  std::vector<Part> p = {
      {kSpinePath, "cube", {0, 0.8f, 0.02f}, {kWidth + 0.1f, 0.95f, 0.94f}, kArmour},
      {kSpinePath, "cube", {0, 1.2f, 0.49f}, {kWidth * 0.9f, 0.09f, 0.05f}, kTrim},  // collar
      {kSpinePath, "sphere", {0, 0.86f, 0.49f}, {0.34f, 0.34f, 0.06f}, kTrim},  // emblem
  };
  for (const char* side : {"L", "R"}) p.push_back({kSpinePath + "/Arm" + side, "sphere", {0, 0.02f, 0}, {0.72f, 0.5f, 0.72f}, kArmour});
  return p;
}

std::vector<Part> helmet_parts() {
  std::vector<Part> p = {
      // A dome over the brow, so the eyes glare out from under the brim.
      {kHeadPath, "sphere", {0, 0.8f, -0.02f}, {1.1f, 0.6f, 1.1f}, kArmour},
      {kHeadPath, "cylinder", {0, 0.72f, 0}, {1.08f, 0.03f, 1.08f}, kTrim},
      {kHeadPath, "cube", {0, 0.56f, 0.5f}, {0.09f, 0.3f, 0.05f}, kTrim},  // nose guard
      {kHeadPath, "cube", {0, 1.1f, -0.05f}, {0.1f, 0.12f, 0.8f}, kTrim},  // crest
  };
  for (float x : {-0.56f, 0.56f}) p.push_back({kHeadPath, "capsule", {x, 0.9f, 0}, {0.16f, 0.26f, 0.16f}, kHorn});
  return p;
}

Node skinned(const std::string& name, const Monster& m, const std::vector<Part>& parts) {
  J bones = J::array(), shapes = J::array(), offsets = J::array(), sizes = J::array(), slots = J::array();
  for (const Part& p : parts) {
    bones.push_back(m.name + "/" + p.joint);
    shapes.push_back(p.shape);
    offsets.push_back(js(p.offset));
    sizes.push_back(js(p.size));
    slots.push_back(p.slot);
  }
  J materials = J::array();
  for (const std::string& c : m.palette) materials.push_back(mat(c));
  Node n(name);
  n.layer(kMonsterLayer).comp("SkinnedRenderer", {{"materials", materials}, {"bones", bones}, {"bone_shapes", shapes},
                                                  {"bone_offsets", offsets}, {"bone_sizes", sizes}, {"bone_materials", slots}});
  return n;
}

// Worn armour: the skinned pieces on the joints and the trigger the weapon rings on its way in.
Node worn(const std::string& name, const Monster& m, const std::vector<Part>& parts, V3 center, V3 size) {
  Node n = skinned(name, m, parts);
  n.tag("armour").comp("BoxCollider", {{"center", js(center)}, {"size", js(size)}, {"is_trigger", true}});
  return n;
}

// Loose armour, hidden until it breaks off: the look of the worn pieces on a body of its own,
// caught by boxes that clear the monster's own, so it drops off instead of being thrown clear.
Node loose(const std::string& name, const Monster& m, std::vector<Part> looks, std::vector<std::pair<V3, V3>> boxes) {
  Node n(name);
  n.layer(kit::kDebrisLayer).active(false).comp("Rigidbody", {{"mass", 2.0f}, {"angular_drag", 0.5f}});
  int i = 0;
  for (const Part& p : looks)
    n.child(prim("Piece" + std::to_string(i++), p.shape, mat(m.palette[p.slot]), p.offset, p.size).layer(kit::kDebrisLayer));
  i = 0;
  for (const auto& [center, size] : boxes) {
    Node b("Catch" + std::to_string(i++));
    b.layer(kit::kDebrisLayer).comp("BoxCollider", {{"center", js(center)}, {"size", js(size)}});
    n.child(std::move(b));
  }
  return n;
}

Node joint(const std::string& name, V3 at, V3 box_center, V3 box_size) {
  Node n(name);
  n.layer(kMonsterLayer).pos(at).comp("BoxCollider", {{"center", js(box_center)}, {"size", js(box_size)}});
  return n;
}

Node skeleton(const Monster& m) {
  Node head("Head");
  head.layer(kMonsterLayer).pos(kHead);
  Node head_box("HeadCollider");
  head_box.tag("head").layer(kMonsterLayer).comp("BoxCollider", {{"center", js(V3{0, 0.5f, 0})}, {"size", js(V3{0.9f, 0.9f, 0.9f})}});
  head.child(std::move(head_box));
  if (m.helmet) {
    head.child(worn("Helmet", m, helmet_parts(), {0, 0.8f, 0}, {1.2f, 0.72f, 1.2f}));
    // A cap over the head box: the recoil of the hit that breaks it pulls the head out from under.
    head.child(loose("LooseHelmet", m, helmet_parts(), {{{0, 1.06f, -0.02f}, {0.72f, 0.08f, 0.72f}}}));
  }
  auto arm = [&](const char* name, float side) {
    Node a = joint(name, {side * kShoulderX, kShoulderY, 0}, {0, -0.58f, 0}, {0.44f, 1.2f, 0.44f});
    if (side > 0) {
      Node hand("rightHand");
      hand.layer(kMonsterLayer).pos({0, -1.22f, 0.3f});
      a.child(std::move(hand));
    }
    return a;
  };
  // The loose armour looks like the worn one, the shoulder pads moved from the arms into the
  // spine's frame; it is caught by thin boxes in front of and behind the torso box, clear of it
  // and of the arms.
  std::vector<Part> plate = armour_parts();
  for (Part& p : plate)
    if (p.joint != kSpinePath) p.offset = kit::add(p.offset, {(p.joint.back() == 'L' ? -1 : 1) * kShoulderX, kShoulderY, 0});
  Node spine = joint("Spine", kSpine, {0, 0.68f, 0}, {kWidth, 1.28f, 0.84f});
  spine.child(std::move(head))
      .child(arm("ArmL", -1))
      .child(arm("ArmR", 1))
      .child(worn("Armour", m, armour_parts(), {0, 0.8f, 0.02f}, {kWidth + 0.16f, 1.0f, 1.0f}))
      .child(loose("LooseArmour", m, plate,
                   {{{0, 0.8f, 0.5f}, {kWidth + 0.1f, 0.95f, 0.08f}}, {{0, 0.8f, -0.5f}, {kWidth + 0.1f, 0.95f, 0.08f}}}));
  Node hips = kit::bone("Hips", kMonsterLayer, {0, kHip, 0}, 30, {0, -0.08f, 0}, {kWidth * 0.9f, 0.44f, 0.78f});
  hips.child(std::move(spine))
      .child(joint("LegL", {-kLegX, 0, 0}, {0, -0.8f, 0}, {0.5f, 1.6f, 0.5f}))
      .child(joint("LegR", {kLegX, 0, 0}, {0, -0.8f, 0}, {0.5f, 1.6f, 0.5f}));
  return hips;
}

// High over the head, wide, facing the viewer like the figures' bars.
Node health_bar() {
  Node fill = ui("Fill", stretch(3));
  J f = image(kit::palette().at("bar_fill"), true, 6, false, false);
  f["fill_method"] = "horizontal";
  fill.layer(kMonsterLayer).comp("Image", f);
  Node frame = ui("Frame", stretch());
  frame.layer(kMonsterLayer).comp("Image", image(kit::palette().at("bar_back"), true, 8, false, false)).child(std::move(fill));
  Node bar = ui("HealthBar", centered({0.5f, 0.5f}, {0, 0}, {130, 16}));
  bar.layer(kMonsterLayer).pos({0, 4.5f, 0}).scale({0.02f, 0.02f, 0.02f}).comp("Canvas", {{"mode", "world"}}).child(std::move(frame));
  return bar;
}

Node monster(const Monster& m) {
  const std::string& r = m.name;
  const std::string spine = r + "/Hips/Spine";
  Node n(r);
  n.layer(kMonsterLayer)
      .comp("Animator", {{"controller", "monster"}})
      .comp("MonsterController", {{"monsterCategory", m.category},
                                  {"rightHand", spine + "/ArmR/rightHand"},
                                  {"forcePoint", r + "/Hips"},
                                  {"moveDistance", 4.0f},
                                  {"moveDistanceTime", 2.0f},
                                  {"filler", r + "/HealthBar/Frame/Fill"}});
  J armour = {{"bodySkin", spine + "/Armour"}, {"body", spine + "/LooseArmour"}};
  if (m.helmet) {
    armour["helmetSkin"] = spine + "/Head/Helmet";
    armour["helmet"] = spine + "/Head/LooseHelmet";
  }
  n.comp("ArmourReferences", armour);
  n.child(skeleton(m)).child(skinned("Skin", m, body_parts(m))).child(health_bar());
  return n;
}

}  // namespace

std::vector<std::string> monster_templates() {
  std::vector<std::string> out;
  for (const Monster& m : monsters()) out.push_back("Characters/" + m.name);
  return out;
}

void build_monsters(Output& out) {
  for (const Monster& m : monsters()) out.json("resources/Characters/" + m.name + ".json", monster(m).to_json());
}

}  // namespace tbgen
