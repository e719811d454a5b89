// Effect templates, throwable items and the jointed figure shared by the player and the scenery.
#include "gen/gen.h"

namespace tbgen {
namespace {

// Effect templates are stored inactive; the spawner activates its copy, which starts the burst.
Node effect(const std::string& name, const std::string& kind, J tuning) {
  J f = {{"kind", kind}, {"play_on_enable", true}};
  for (auto& [k, v] : tuning.items()) f[k] = v;
  Node n(name);
  n.active(false).comp("ParticleEffect", f);
  return n;
}

Node item(const std::string& name, Node body) {
  Node n(name);
  n.comp("Rigidbody", {{"mass", 2.0f}, {"is_kinematic", true}, {"use_gravity", false}})
      .comp("BoxCollider", {{"size", js(V3{0.7f, 0.7f, 0.7f})}})
      .child(std::move(body));
  return n;
}

}  // namespace

Node figure(const std::string& name, const FigureLook& look, std::vector<Node> in_right_hand) {
  auto limb = [](const std::string& joint, V3 at, const std::string& mat, V3 size, float drop) {
    Node j(joint);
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
  if (look.right_arm_pitch != 0) arm_r.euler({look.right_arm_pitch, 0, 0});
  arm_r.children(std::move(in_right_hand));
  Node body("Body");
  body.pos({0, 1.0f, 0})
      .child(prim("Torso", "cube", look.shirt, {0, 0.3f, 0}, {0.62f, 0.62f, 0.36f}))
      .child(prim("Belt", "cube", look.pants, {0, 0.02f, 0}, {0.64f, 0.1f, 0.38f}))
      .child(std::move(head))
      .child(std::move(arm_l))
      .child(std::move(arm_r));
  auto leg = [&](const std::string& joint, float x) {
    Node l = limb(joint, {x, 1.0f, 0}, look.pants, {0.22f, 0.26f, 0.22f}, 0.5f);
    l.child(prim("Shoe", "cube", look.shoes, {0, -0.95f, 0.06f}, {0.22f, 0.12f, 0.32f}));
    return l;
  };
  Node n(name);
  n.child(std::move(body)).child(leg("LegL", -0.15f)).child(leg("LegR", 0.15f));
  return n;
}

void build_templates(Output& out) {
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
  out.json("resources/Effects/smokeParticles.json",
           effect("smokeParticles", "smoke", {{"count", 14}, {"speed", 1.2f}, {"lifetime", 1.8f}, {"gravity", -0.6f},
                                              {"size", 0.4f}, {"end_size", 0.9f}})
               .to_json());

  Node crate("Body");
  crate.child(prim("Box", "cube", "crate", {}, {0.7f, 0.7f, 0.7f}))
      .child(prim("Band", "cube", "crate_band", {}, {0.74f, 0.16f, 0.74f}));
  out.json("resources/Items/Crate.json", item("Crate", std::move(crate)).to_json());
  Node barrel("Body");
  barrel.child(prim("Drum", "cylinder", "barrel", {}, {0.6f, 0.4f, 0.6f}))
      .child(prim("Band", "cylinder", "barrel_band", {}, {0.63f, 0.05f, 0.63f}));
  out.json("resources/Items/Barrel.json", item("Barrel", std::move(barrel)).to_json());
}

void build_scene_content(Output& out, int total_levels) {
  build_images(out);
  build_materials(out);
  build_templates(out);
  build_scenes(out, total_levels);
}

}  // namespace tbgen
