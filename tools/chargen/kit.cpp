/*
 * Turns named colours, offsets and shape lists into the node trees and material paths the figure,
 * monster and prop builders assemble. The palette is the one shared table: material files are
 * written from its entries, while nodes refer to them only by path. The vector helpers work out a
 * posed hand's position so that a prop can be placed under it. The breakable builder nests an
 * intact object and its hidden pieces under one inactive root.
 */
#include "chargen/kit.h"

#include <cmath>

namespace tbgen::kit {

// Themes light surfaces up to twice the base, so materials are stored at 0.7 of these.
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
      // Props in the hands.
      {"vase_glaze", rgb255(70, 150, 215)}, {"lamp_shade", rgb255(255, 225, 150)},
      {"chair_wood", rgb255(165, 105, 60)}, {"chair_seat", rgb255(200, 65, 60)},
      // The monsters.
      {"ogre", rgb255(125, 170, 80)},     {"ogre_dark", rgb255(70, 110, 50)},  {"leather", rgb255(100, 62, 40)},
      {"bronze", rgb255(200, 130, 55)},   {"ivory", rgb255(240, 230, 200)},    {"glow_yellow", rgb255(255, 235, 70)},
      {"slate", rgb255(105, 115, 150)},   {"slate_dark", rgb255(55, 60, 85)},  {"steel", rgb255(185, 195, 210)},
      {"steel_dark", rgb255(95, 100, 120)}, {"glow_red", rgb255(255, 60, 40)},
  };
  return p;
}

// The name is not checked against the palette, so a misspelt colour still gives a path, but one
// build_characters writes no file for.
std::string mat(const std::string& colour) { return "characters/" + colour; }

// The box is offset from the joint, so a limb pivots at its end: an arm's centre of -0.3 hangs the
// box below the shoulder.
Node bone(const std::string& name, int layer, V3 at, float mass, V3 box_center, V3 box_size) {
  Node n(name);
  n.layer(layer).pos(at)
      .comp("Rigidbody", {{"mass", mass}, {"is_kinematic", true}, {"use_gravity", false}, {"angular_drag", 0.5f}})
      .comp("BoxCollider", {{"center", js(box_center)}, {"size", js(box_size)}});
  return n;
}

V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// A yaw of -90 takes the chair's grip {0, 0.47, 0.21} to {-0.21, 0.47, 0}.
V3 rotate(V3 e, V3 v) {
  const float r = 3.14159265f / 180.0f;
  const float cz = std::cos(e.z * r), sz = std::sin(e.z * r);
  // The braces build the new vector before it is assigned, so both sums read the old x and y.
  v = {v.x * cz - v.y * sz, v.x * sz + v.y * cz, v.z};
  const float cx = std::cos(e.x * r), sx = std::sin(e.x * r);
  v = {v.x, v.y * cx - v.z * sx, v.y * sx + v.z * cx};
  const float cy = std::cos(e.y * r), sy = std::sin(e.y * r);
  return {v.x * cy + v.z * sy, v.y, -v.x * sy + v.z * cy};
}

// With kLiftGrabPose and girth 1 the hand comes to about {0.52, 0.46, 0.16}; a wider girth moves
// the shoulder, and so the hand.
V3 hand_at(const Reach& p, float girth) {
  // Down the chain: hips, spine, shoulder, hand, each in its parent's turned frame.
  const V3 arm = rotate(p.arm_r, kHandInArm);
  const V3 in_spine = add(shoulder(girth, 1), arm);
  // Each joint's offset is added after its own rotation, since a joint turns about itself; adding
  // it before would swing the joint too.
  const V3 in_hips = add(kSpineInHips, rotate(p.spine, in_spine));
  return add(p.hips_pos, rotate(p.hips, in_hips));
}

namespace {

// A piece, hidden until the shatter: the primitive with a small solid box on the debris layer,
// so it lands on the floor once the shatter gives it a body.
Node piece(const Shape& s) {
  Node n = prim(s.name, s.shape, mat(s.colour), s.at, s.size, s.euler);
  // Cylinders and capsules are two units tall before their scale.
  const bool tall = s.shape == "cylinder" || s.shape == "capsule";
  // A height of 1 would cover only the middle half of a cylinder; at 2, a y scale of 0.06 gives a
  // box 0.12 high.
  n.layer(kDebrisLayer).active(false).comp("BoxCollider", {{"size", js(V3{1, tall ? 2.0f : 1.0f, 1})}});
  return n;
}

}  // namespace

Node breakable(const std::string& name, const std::string& tag, V3 trigger_center, V3 trigger_size,
               const std::vector<Shape>& intact, const std::vector<Shape>& pieces, std::vector<Node> markers) {
  Node whole("Intact");
  whole.layer(kBreakableLayer)
      .comp("BoxCollider", {{"center", js(trigger_center)}, {"size", js(trigger_size)}, {"is_trigger", true}});
  // An empty tag, as the lamp passes, leaves the intact object untagged.
  if (!tag.empty()) whole.tag(tag);
  for (const Shape& s : intact)
    whole.child(prim(s.name, s.shape, mat(s.colour), s.at, s.size, s.euler).layer(kBreakableLayer));
  for (Node& m : markers) whole.child(std::move(m.layer(kBreakableLayer)));
  Node n(name);
  // The root and the pieces are switched off separately, so activating the root shows the intact
  // object alone.
  n.layer(kMarkerLayer).active(false)
      .comp("BoxCollider", {{"center", js(trigger_center)}, {"size", js(trigger_size)}, {"is_trigger", true}})
      .comp("ThrowAtTarget", {{"initialDelay", kHeldDelay}}, false)
      .comp("ExplodeObject", {{"force", kShatterForce}, {"MonsterLev", false}}, false)
      .child(std::move(whole));
  for (const Shape& s : pieces) n.child(piece(s));
  return n;
}

}  // namespace tbgen::kit
