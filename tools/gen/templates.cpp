// Effect templates, the boss's items and the jointed figure shared by the player and the scenery.
#include <cmath>

#include "gen/gen.h"

namespace tbgen {
namespace {

// Effect templates are stored inactive; the spawner activates its copy, which starts the burst.
Node effect(const std::string& name, const std::string& kind, J tuning) {
  // The tuning entries are copied over the two defaults, so one that repeats "kind" or
  // "play_on_enable" would replace it. None of the templates below does.
  J f = {{"kind", kind}, {"play_on_enable", true}};
  for (auto& [k, v] : tuning.items()) f[k] = v;
  Node n(name);
  n.active(false).comp("ParticleEffect", f);
  return n;
}

// What the boss throws: a trigger on the breakables' layer (the weapon breaks it, and it meets the
// player's trigger), the shatter and the breaking check; every child is a piece with a small
// solid box on the debris layer, so the pieces land once the shatter gives them bodies.
struct Piece {
  // These are borrowed pointers, so the text must outlive the piece. The string literals used here
  // do; the c_str() of a temporary string would dangle.
  const char* name;
  const char* shape;
  const char* material;
  // The euler angles are in degrees, and an empty {} gives no turn.
  V3 at, size, euler;
};

// The trigger argument is the full size of the box around the whole item, not a half extent, and
// has to be chosen to enclose the pieces.
Node boss_item(const std::string& name, V3 trigger, const std::vector<Piece>& pieces) {
  Node n(name);
  // The aim mask in hammer_rig includes bit 18, so moving the item to another layer means changing
  // that mask as well.
  n.layer(18)
      .comp("BoxCollider", {{"size", js(trigger)}, {"is_trigger", true}})
      .comp("ExplodeObject", {{"force", 3.0f}, {"MonsterLev", true}}, false)
      .comp("CheckAndBreak");
  for (const Piece& p : pieces) {
    // Cylinders are two units tall before their scale.
    const bool tall = std::string(p.shape) == "cylinder";
    // The collider size is given before the piece's own scale. The barrel lid is scaled by 0.03 in
    // height, so its box of 2 comes out 0.06 thick; a box of 1 would cover only half of it.
    n.child(prim(p.name, p.shape, p.material, p.at, p.size, p.euler)
                .layer(3)
                .comp("BoxCollider", {{"size", js(V3{1, tall ? 2.0f : 1.0f, 1})}}));
  }
  return n;
}

}  // namespace

// The origin lies inside the grip, so the hammer turns about the place where it is held. The
// handle runs from -0.06 to 0.78 and ends at the centre of the head, which hides its tip. The
// rig's trigger box is 0.92 high to take in the head, whose top is at 0.91.
std::vector<Node> hammer_parts() {
  Node head = prim("Head", "cube", "hammer_steel", {0, 0.78f, 0}, {0.5f, 0.26f, 0.26f});
  std::vector<Node> parts;
  parts.push_back(prim("Handle", "cylinder", "hammer_wood", {0, 0.36f, 0}, {0.09f, 0.42f, 0.09f}).layer(9));
  parts.push_back(prim("Grip", "cylinder", "hammer_grip", {0, 0.06f, 0}, {0.11f, 0.1f, 0.11f}).layer(9));
  parts.push_back(std::move(head.layer(9)));
  // The 90 degree roll lays the cylinder's axis along x. Each face is 0.08 thick, from 0.23 to
  // 0.31 off centre, so it is sunk into the head, which ends at 0.25, and stands out by 0.06.
  parts.push_back(prim("FaceL", "cylinder", "hammer_face", {-0.27f, 0.78f, 0}, {0.24f, 0.04f, 0.24f}, {0, 0, 90}).layer(9));
  parts.push_back(prim("FaceR", "cylinder", "hammer_face", {0.27f, 0.78f, 0}, {0.24f, 0.04f, 0.24f}, {0, 0, 90}).layer(9));
  return parts;
}

// The reduced hammer rig: a player figure whose throw events reach a HammerController, the
// hammer resting in the right hand, the point it aims at and the holder it flies under.
static Node hammer_rig() {
  // These paths are plain strings that must match the nesting built below and the joint names
  // "Body" and "ArmR" made in figure(). Renaming a node in either place breaks them with no
  // compile error.
  const std::string arm = "HammerRig/PLAYER/Body/ArmR/WeaponHolder/";
  // It starts inactive and sits at 0.78, the centre of the hammer's head.
  Node glint("Boultening");
  glint.layer(9).active(false).pos({0, 0.78f, 0}).comp("ParticleEffect", {{"kind", "sparks"}, {"loop", true}, {"count", 3},
                                                                         {"burst_interval", 0.04f}, {"lifetime", 0.25f},
                                                                         {"speed", 1.5f}, {"gravity", 0.0f}});
  Node hammer("Hammer");
  hammer.layer(9)
      .comp("Rigidbody", {{"is_kinematic", true}, {"use_gravity", false}, {"collision_detection", "continuous"}})
      .comp("BoxCollider", {{"center", js(V3{0, 0.46f, 0})}, {"size", js(V3{0.56f, 0.92f, 0.28f})}, {"is_trigger", true}})
      .comp("HammerController", {{"aimMask", (1 << 0) | (1 << 5) | (1 << 8) | (1 << 11) | (1 << 14) | (1 << 18) | (1 << 20) | (1 << 22)},
                                 {"characterAnimator", "HammerRig/PLAYER"},
                                 {"holder", "HammerRig"},
                                 {"weaponPosition", arm + "WeaponPosition"},
                                 {"weaponHolder", "HammerRig/PLAYER/Body/ArmR/WeaponHolder"},
                                 {"HammerBoulteningEffect", arm + "Hammer/Boultening"},
                                 {"aimtarget", "HammerRig/Aim"}})
      .children(hammer_parts())
      .child(std::move(glint));
  Node hand("WeaponHolder");
  // WeaponPosition and the hammer are siblings with no offset of their own, so the marker keeps
  // the resting pose when the hammer moves away.
  hand.pos({0, -0.56f, 0.04f}).euler({55, 0, 0}).child(Node("WeaponPosition")).child(std::move(hammer));
  std::vector<Node> held;
  held.push_back(std::move(hand));
  FigureLook look;
  // This pitch and the holder's 55 degrees turn about the same axis and add up to -15, so the
  // hammer rests nearly upright although the arm is raised. Change one and the other has to
  // follow.
  look.right_arm_pitch = -70;
  Node player = figure("PLAYER", look, std::move(held));
  player.comp("Animator", {{"controller", "player"}})
      .comp("PlayerAnimationEvents1", {{"Hammer", arm + "Hammer"}, {"WeaponHolder", "HammerRig/PLAYER/Body/ArmR/WeaponHolder"}});
  Node aim("Aim");
  // The aim point hangs on the rig and not on the figure, so posing the figure's joints doesn't
  // move it.
  aim.pos({0, 1.4f, 9});
  Node rig("HammerRig");
  rig.child(std::move(aim)).child(std::move(player));
  return rig;
}

// Builds the figure as joints whose meshes hang below them, so turning a joint swings the limb
// from its upper end. The origin is at the feet: legs start at 1.0 and the shoes end about there.
// Legs are children of the root, not of Body, so moving Body leaves them standing.
Node figure(const std::string& name, const FigureLook& look, std::vector<Node> in_right_hand) {
  auto limb = [](const std::string& joint, V3 at, const std::string& mat, V3 size, float drop) {
    Node j(joint);
    // The drop is about half the limb's length, which puts the top of the capsule at the joint.
    j.pos(at).child(prim("Mesh", "capsule", mat, {0, -drop, 0}, size));
    return j;
  };
  Node head("Head");
  head.pos({0, 0.62f, 0})
      .child(prim("Mesh", "sphere", look.skin, {0, 0.2f, 0}, {0.42f, 0.42f, 0.42f}))
      .child(prim("Hair", "sphere", look.hair, {0, 0.25f, -0.05f}, {0.46f, 0.38f, 0.44f}))
      .child(prim("EyeL", "sphere", "player_shoes", {-0.08f, 0.22f, 0.19f}, {0.07f, 0.09f, 0.05f}))
      .child(prim("EyeR", "sphere", "player_shoes", {0.08f, 0.22f, 0.19f}, {0.07f, 0.09f, 0.05f}));
  Node arm_l = limb("ArmL", {-0.38f, 0.52f, 0}, look.shirt, {0.17f, 0.27f, 0.17f}, 0.26f);
  Node arm_r = limb("ArmR", {0.38f, 0.52f, 0}, look.shirt, {0.17f, 0.27f, 0.17f}, 0.26f);
  arm_l.child(prim("Hand", "sphere", look.skin, {0, -0.56f, 0}, {0.17f, 0.17f, 0.17f}));
  arm_r.child(prim("Hand", "sphere", look.skin, {0, -0.56f, 0}, {0.17f, 0.17f, 0.17f}));
  // The turn is on the joint, so the mesh, the hand and whatever is held go with it.
  if (look.right_arm_pitch != 0) arm_r.euler({look.right_arm_pitch, 0, 0});
  // Held nodes must be added before arm_r is moved into the body; afterwards they would go into a
  // moved-from node.
  arm_r.children(std::move(in_right_hand));
  Node body("Body");
  body.pos({0, 1.0f, 0})
      .child(prim("Torso", "cube", look.shirt, {0, 0.3f, 0}, {0.62f, 0.62f, 0.36f}))
      .child(prim("Belt", "cube", look.pants, {0, 0.02f, 0}, {0.64f, 0.1f, 0.38f}))
      .child(std::move(head))
      .child(std::move(arm_l))
      .child(std::move(arm_r));
  auto leg = [&](const std::string& joint, float x) {
    // From inside the belt down into the shoe, so no floor shows between body, leg and shoe.
    Node l = limb(joint, {x, 1.0f, 0}, look.pants, {0.22f, 0.46f, 0.22f}, 0.46f);
    l.child(prim("Shoe", "cube", look.shoes, {0, -0.95f, 0.06f}, {0.22f, 0.12f, 0.32f}));
    return l;
  };
  Node n(name);
  n.child(std::move(body)).child(leg("LegL", -0.15f)).child(leg("LegR", 0.15f));
  return n;
}

void build_templates(Output& out) {
  // The end colour has zero alpha, so the sparks fade out as they turn blue.
  const J white_spark = {{"count", 28}, {"speed", 7.0f}, {"lifetime", 0.45f}, {"size", 0.14f},
                         {"start_color", js(Rgba{0.8f, 1, 1, 1})}, {"end_color", js(Rgba{0.2f, 0.7f, 1, 0})}};
  out.json("resources/Effects/LaserExplosion.json", effect("LaserExplosion", "sparks", white_spark).to_json());
  out.json("resources/Effects/confletti.json",
           effect("confletti", "confetti", {{"count", 90}, {"bursts", 3}, {"burst_interval", 0.25f},
                                            {"speed", 9.0f}, {"spread", 35.0f}, {"gravity", 4.0f},
                                            {"lifetime", 2.5f}, {"size", 0.18f}, {"end_size", 0.14f}})
               .to_json());
  out.json("resources/Effects/opponentHit.json",
           effect("opponentHit", "sparks", {{"count", 22}, {"speed", 6.0f}, {"lifetime", 0.4f}}).to_json());
  out.json("resources/Effects/wallHit.json",
           effect("wallHit", "dust", {{"count", 16}, {"speed", 2.5f}, {"lifetime", 0.8f}, {"gravity", 1.0f}}).to_json());
  out.json("resources/Effects/fallOnGround.json",
           effect("fallOnGround", "dust", {{"count", 20}, {"speed", 2.0f}, {"spread", 80.0f}, {"lifetime", 1.0f},
                                           {"gravity", 0.5f}})
               .to_json());
  out.json("resources/Effects/bloodParticles.json",
           effect("bloodParticles", "blood", {{"count", 26}, {"speed", 4.5f}, {"lifetime", 0.7f}}).to_json());
  // Gravity is negative here, unlike in the dust effects, so the smoke drifts up while it grows
  // from 0.4 to 0.9.
  out.json("resources/Effects/smokeParticles.json",
           effect("smokeParticles", "smoke", {{"count", 14}, {"speed", 1.2f}, {"lifetime", 1.8f}, {"gravity", -0.6f},
                                              {"size", 0.4f}, {"end_size", 0.9f}})
               .to_json());

  out.json("resources/Player/HammerRig.json", hammer_rig().to_json());

  out.json("resources/Items/BossRock.json",
           boss_item("BossRock", {0.8f, 0.8f, 0.8f},
                     {{"Chunk0", "cube", "boulder", {-0.12f, 0.08f, 0.06f}, {0.42f, 0.38f, 0.4f}, {15, 30, 10}},
                      {"Chunk1", "cube", "boulder_dark", {0.15f, 0.1f, -0.07f}, {0.38f, 0.36f, 0.38f}, {-20, 60, 25}},
                      {"Chunk2", "cube", "boulder", {0.1f, -0.15f, 0.12f}, {0.36f, 0.32f, 0.34f}, {35, 10, -15}},
                      {"Chunk3", "cube", "boulder_dark", {-0.11f, -0.13f, -0.13f}, {0.34f, 0.3f, 0.34f}, {-10, -40, 30}},
                      {"Chunk4", "cube", "boulder", {0.02f, 0.25f, 0.02f}, {0.3f, 0.22f, 0.3f}, {5, 20, 12}}})
               .to_json());
  // A crate of six boards, the sides in the darker band colour.
  const float h = 0.31f, t = 0.08f, s = 0.54f;
  // Here h is the distance of a board's centre, t its thickness and s the gap between opposite
  // boards: 2 * (0.31 - 0.04) = 0.54. The outside is 2 * (0.31 + 0.04) = 0.7, just within the 0.75
  // trigger. The three values have to change together, or the boards gap or overlap.
  out.json("resources/Items/BossCrate.json",
           boss_item("BossCrate", {0.75f, 0.75f, 0.75f},
                     {{"Top", "cube", "crate", {0, h, 0}, {0.7f, t, 0.7f}, {}},
                      {"Bottom", "cube", "crate", {0, -h, 0}, {0.7f, t, 0.7f}, {}},
                      {"Left", "cube", "crate_band", {-h, 0, 0}, {t, s, 0.7f}, {}},
                      {"Right", "cube", "crate_band", {h, 0, 0}, {t, s, 0.7f}, {}},
                      {"Front", "cube", "crate", {0, 0, h}, {s, s, t}, {}},
                      {"Back", "cube", "crate", {0, 0, -h}, {s, s, t}, {}}})
               .to_json());
  // A drum of eight staves round its lids.
  std::vector<Piece> barrel = {{"Lid", "cylinder", "barrel_band", {0, 0.37f, 0}, {0.56f, 0.03f, 0.56f}, {}},
                               {"Base", "cylinder", "barrel_band", {0, -0.37f, 0}, {0.56f, 0.03f, 0.56f}, {}}};
  const char* const staves[] = {"Stave0", "Stave1", "Stave2", "Stave3", "Stave4", "Stave5", "Stave6", "Stave7"};
  for (int i = 0; i < 8; ++i) {
    // Stave 2 has a yaw of 90 degrees, which puts it at x = 0.25, z = 0 with its thin side facing
    // outwards. At this radius neighbours meet at a width of about 0.207, so 0.22 makes them
    // overlap slightly and leaves no slits.
    const float yaw = 45.0f * float(i), a = yaw * 3.14159265f / 180.0f, r = 0.25f;
    barrel.push_back({staves[i], "cube", "barrel", {r * std::sin(a), 0, r * std::cos(a)},
                      {0.22f, 0.7f, 0.07f}, {0, yaw, 0}});
  }
  out.json("resources/Items/BossBarrel.json", boss_item("BossBarrel", {0.7f, 0.8f, 0.7f}, barrel).to_json());
}

// The builders only collect files in out; nothing reaches the disk until the caller passes it to
// write_output.
void build_scene_content(Output& out, int total_levels) {
  build_images(out);
  build_materials(out);
  build_templates(out);
  build_set_pieces(out);
  build_scenes(out, total_levels);
}

}  // namespace tbgen
