// Set-piece templates (resources/SetPieces/) and their materials: the explosive drum, the ice
// block with the charge inside it, the barrier's crate, the loose crate of a stack, the standing
// vase, the cutter wheel, the boss's truck with its obstacles and the markers it lights.
//
// Each template is the physical piece only. What ties it to a level (the fighters a drum guards,
// the crates a barrier breaks, the carrier's drive and markers) is added by the level generator
// on the copy, so every template passes the validator on its own.
#include <cmath>

#include "gen/gen.h"

namespace tbgen {
namespace {

constexpr int kDebris = 3;         // shatter pieces: they land, nothing reacts to them
constexpr int kBoards = 4;         // a crate's boards: as debris, but they pass through each other
constexpr float kPi = 3.14159265f;

J lit(Rgba c) { return {{"shader", "lit"}, {"color", js(darker(c, 0.7f))}}; }
J textured(const std::string& texture) {
  return {{"shader", "lit"}, {"color", js(Rgba{0.72f, 0.72f, 0.72f, 1})}, {"textures", {{"_MainTex", texture}}}};
}

void materials(Output& out) {
  const std::pair<const char*, Rgba> flat[] = {
      {"vase_clay", rgb255(205, 110, 65)},    {"vase_teal", rgb255(40, 160, 160)},
      {"vase_gold", rgb255(240, 195, 70)},    {"saw_steel", rgb255(200, 206, 218)},
      {"saw_teeth", rgb255(245, 245, 250)},   {"saw_hub", rgb255(225, 55, 50)},
      {"post_dark", rgb255(62, 64, 74)},      {"hazard_yellow", rgb255(255, 200, 40)},
      {"truck_paint", rgb255(225, 50, 60)},   {"truck_trim", rgb255(45, 45, 52)},
      {"truck_stripe", rgb255(250, 200, 60)}, {"tire", rgb255(32, 32, 36)},
      {"chrome", rgb255(215, 220, 228)},      {"cash", rgb255(95, 175, 95)},
      {"throne_red", rgb255(175, 30, 45)},    {"throne_gold", rgb255(245, 195, 60)},
      {"glass_frame", rgb255(90, 96, 112)},   {"fence_white", rgb255(245, 240, 228)},
      {"rack_steel", rgb255(120, 150, 175)},
  };
  for (const auto& [name, c] : flat) out.json(std::string("materials/") + name + ".json", lit(c));
  out.json("materials/hazard_drum.json", textured("hazard_drum"));
  out.json("materials/crate_face.json", textured("crate_face"));
  // Ice and glass are see-through; the charge and the lamps glow on their own.
  out.json("materials/ice_block.json", {{"shader", "fade"}, {"color", js(Rgba{0.6f, 0.85f, 1.0f, 0.55f})}});
  out.json("materials/ice_shard.json", {{"shader", "fade"}, {"color", js(Rgba{0.72f, 0.9f, 1.0f, 0.75f})}});
  out.json("materials/glass_pane.json", {{"shader", "fade"}, {"color", js(Rgba{0.7f, 0.9f, 1.0f, 0.4f})}});
  out.json("materials/truck_glass.json", {{"shader", "fade"}, {"color", js(Rgba{0.45f, 0.7f, 0.9f, 0.7f})}});
  out.json("materials/scorch.json", {{"shader", "fade"}, {"color", js(Rgba{0.08f, 0.06f, 0.06f, 0.7f})}});
  out.json("materials/ice_core.json", {{"shader", "unlit"}, {"color", js(Rgba{0.35f, 0.95f, 1.0f, 1})}});
  out.json("materials/headlight.json", {{"shader", "unlit"}, {"color", js(Rgba{1.0f, 0.95f, 0.7f, 1})}});
}

Node particles(const std::string& name, const std::string& kind, J fields) {
  J f = {{"kind", kind}, {"play_on_enable", true}};
  for (auto& [k, v] : fields.items()) f[k] = v;
  Node n(name);
  n.comp("ParticleEffect", f);
  return n;
}

// A shatter piece: hidden until its shatter gives it a body, with a small box so it lands.
Node piece(const std::string& name, const std::string& shape, const std::string& material, V3 at, V3 size,
           V3 euler = {}) {
  const bool tall = shape == "cylinder" || shape == "capsule";
  Node n = prim(name, shape, material, at, size, euler);
  n.layer(kDebris).active(false).comp("BoxCollider", {{"size", js(V3{1, tall ? 2.0f : 1.0f, 1})}});
  return n;
}

// The drum's blast: a fireball of sparks, embers falling round it, smoke rising and a scorch mark
// left on the ground. In real units: the drum's scale is undone.
Node drum_blast(V3 drum_scale, float floor_y) {
  Node b = particles("Blast", "sparks",
                     {{"count", 60}, {"speed", 7.5f}, {"speed_spread", 0.6f}, {"spread", 100.0f}, {"lifetime", 0.45f},
                      {"gravity", 2.0f}, {"drag", 2.5f}, {"size", 0.45f}, {"end_size", 0.1f},
                      {"start_color", js(Rgba{1, 0.85f, 0.35f, 1})}, {"end_color", js(Rgba{1, 0.3f, 0.05f, 0})}});
  b.active(false).scale({1 / drum_scale.x, 1 / drum_scale.y, 1 / drum_scale.z});
  // Slower, larger and redder than the flash: the fireball that lingers after it.
  b.child(particles("Fire", "sparks",
                    {{"count", 40}, {"speed", 3.5f}, {"spread", 80.0f}, {"lifetime", 0.8f}, {"gravity", -1.5f},
                     {"drag", 2.0f}, {"size", 0.8f}, {"end_size", 0.3f}, {"start_color", js(Rgba{1, 0.45f, 0.08f, 0.9f})},
                     {"end_color", js(Rgba{0.6f, 0.08f, 0.02f, 0})}}))
      .child(particles("Embers", "sparks",
                    {{"count", 36}, {"speed", 6.0f}, {"spread", 70.0f}, {"lifetime", 1.1f}, {"gravity", 9.8f},
                     {"size", 0.14f}, {"end_size", 0.03f}}))
      .child(particles("Smoke", "smoke",
                       {{"count", 18}, {"speed", 2.2f}, {"spread", 60.0f}, {"lifetime", 1.9f}, {"gravity", -1.2f},
                        {"size", 0.7f}, {"end_size", 2.2f}, {"start_color", js(Rgba{0.25f, 0.23f, 0.22f, 0.8f})},
                        {"end_color", js(Rgba{0.6f, 0.6f, 0.6f, 0})}}))
      .child(prim("Scorch", "cylinder", "scorch", {0, floor_y + 0.01f, 0}, {2.0f, 0.005f, 2.0f}));
  return b;
}

// The trap's drum: red with a hazard band, one textured mesh so the blast hides all of it.
// Centre at 0.55 above the floor; the level adds the explosion and the trigger where the player stops.
Node explosive() {
  const V3 s = kExplosiveScale;
  Node n("Explosive");
  n.scale(s)
      .comp("MeshRenderer", {{"shape", "cylinder"}, {"materials", J::array({"hazard_drum"})}})
      .comp("BoxCollider", {{"size", js(V3{1.1f, 2.0f, 1.1f})}, {"is_trigger", true}})
      .child(drum_blast(s, -0.55f));
  return n;
}

// A block of ice on a rack over a gang, a charge glowing inside: the weapon breaks the ice (the
// block turns it back) and the charge bursts 0.2 s later. The charge sits beside the block, not
// under it, so the shatter does not take it for a piece.
Node ice_block() {
  Node intact("Intact");
  intact.child(prim("Cube", "cube", "ice_block", {0, 0, 0}, {1.1f, 1.1f, 1.1f}))
      .child(prim("Cap", "cube", "snow", {0, 0.56f, 0}, {1.16f, 0.1f, 1.16f}))
      .child(prim("GlintA", "cube", "ice_shard", {-0.3f, 0.1f, -0.56f}, {0.08f, 0.7f, 0.02f}, {0, 0, 20}))
      .child(prim("GlintB", "cube", "ice_shard", {-0.12f, -0.05f, -0.56f}, {0.05f, 0.45f, 0.02f}, {0, 0, 20}));
  Node block("Block");
  block.tag("iceBlock")
      .comp("BoxCollider", {{"size", js(V3{1.2f, 1.2f, 1.2f})}, {"is_trigger", true}})
      .comp("ExplodeObject", {{"force", 2.5f}, {"MonsterLev", false}}, false)
      .comp("TriggerExplosion", {{"explosionPoint", "IceBlock/Charge"}})
      .child(std::move(intact));
  int i = 0;
  for (float x : {-0.28f, 0.28f})
    for (float y : {-0.28f, 0.28f})
      for (float z : {-0.28f, 0.28f}) {
        const float t = float(i * 37 % 50);
        block.child(piece("Shard" + std::to_string(i), "cube", i % 3 ? "ice_block" : "ice_shard", {x, y, z},
                          {0.5f, 0.42f + 0.03f * float(i % 3), 0.48f}, {t - 25, t * 1.7f, 25 - t}));
        ++i;
      }
  const float core = 0.34f;
  Node blast = particles("Blast", "sparks",
                         {{"count", 80}, {"speed", 7.0f}, {"spread", 180.0f}, {"lifetime", 0.7f}, {"gravity", 5.0f},
                          {"drag", 1.8f}, {"size", 0.32f}, {"end_size", 0.05f},
                          {"start_color", js(Rgba{0.9f, 1, 1, 1})}, {"end_color", js(Rgba{0.3f, 0.75f, 1, 0})}});
  blast.active(false).scale({1 / core, 1 / core, 1 / core})
      .child(particles("Mist", "smoke",
                       {{"count", 16}, {"speed", 1.8f}, {"spread", 180.0f}, {"lifetime", 1.6f}, {"gravity", 1.0f},
                        {"size", 0.8f}, {"end_size", 2.4f}, {"start_color", js(Rgba{0.85f, 0.95f, 1, 0.7f})},
                        {"end_color", js(Rgba{1, 1, 1, 0})}}));
  Node charge("Charge");
  charge.scale({core, core, core}).euler({35, 45, 0})
      .comp("MeshRenderer", {{"shape", "cube"}, {"materials", J::array({"ice_core"})}})
      .comp("BoxCollider", {{"is_trigger", true}})
      .comp("explosionNew", {{"range", 3.5f}, {"force", 5.0f}})
      .child(std::move(blast));
  Node n("IceBlock");
  n.child(std::move(block)).child(std::move(charge));
  return n;
}

// The boards a crate breaks into, in the crate's unit frame. A barrier's dozen crates break at
// once: boards that met each other would heap into one pile that the solver keeps awake for
// seconds, so they meet only the world.
void crate_boards(Node& crate) {
  const float h = 0.45f, t = 0.1f;
  const auto board = [](const std::string& name, const std::string& material, V3 at, V3 size, V3 euler = {}) {
    Node n = piece(name, "cube", material, at, size, euler);
    n.layer(kBoards);
    return n;
  };
  crate.child(board("Top", "crate", {0, h, 0}, {1, t, 1}))
      .child(board("Bottom", "crate", {0, -h, 0}, {1, t, 1}))
      .child(board("Left", "crate_band", {-h, 0, 0}, {t, 0.8f, 1}))
      .child(board("Right", "crate_band", {h, 0, 0}, {t, 0.8f, 1}))
      .child(board("Front", "crate", {0, 0, -h}, {0.8f, 0.8f, t}))
      .child(board("Back", "crate", {0, 0, h}, {0.8f, 0.8f, t}))
      .child(board("Brace", "crate_band", {0, 0, -h - 0.06f}, {1.1f, 0.14f, 0.06f}, {0, 0, 45}));
}

// One crate of a barrier: child 0 is the intact crate (a solid that turns the weapon back) and the
// boards under it fly up and away from the weapon when the barrier breaks.
Node barrier_crate() {
  Node crate = prim("Crate", "cube", "crate_face", {0, 0, 0}, {0.96f, 0.96f, 0.96f});
  crate.layer(20).comp("BoxCollider").comp("Rigidbody", {{"is_kinematic", true}, {"use_gravity", false}});
  crate_boards(crate);
  Node n("BarrierCrate");
  n.comp("ExplodeObject1", {{"force", 0.25f}}, false).child(std::move(crate));
  return n;
}

// A loose crate of a stack: the box holds the crate, which is the body the weapon knocks and the
// stack's jostle pushes.
Node box_crate() {
  Node crate = prim("Crate", "cube", "crate_face", {0, 0, 0}, {0.8f, 0.8f, 0.8f});
  crate.layer(8).comp("BoxCollider").comp("Rigidbody", {{"mass", 1.5f}, {"angular_drag", 0.5f}})
      .comp("WoodenBoxes", {{"mustHitBox", false}});
  Node n("BoxCrate");
  n.layer(8).child(std::move(crate));
  return n;
}

// A tall amphora standing on the ground: the weapon, a walking fighter or a thrown prop breaks it.
Node standing_vase() {
  Node intact("Intact");
  intact.child(prim("Foot", "cylinder", "vase_teal", {0, 0.05f, 0}, {0.34f, 0.05f, 0.34f}))
      .child(prim("Body", "sphere", "vase_clay", {0, 0.46f, 0}, {0.64f, 0.74f, 0.64f}))
      .child(prim("Band", "cylinder", "vase_teal", {0, 0.5f, 0}, {0.655f, 0.06f, 0.655f}))
      .child(prim("Neck", "cylinder", "vase_clay", {0, 0.88f, 0}, {0.26f, 0.12f, 0.26f}))
      .child(prim("Lip", "cylinder", "vase_gold", {0, 1.0f, 0}, {0.38f, 0.03f, 0.38f}))
      .child(prim("HandleL", "capsule", "vase_gold", {-0.3f, 0.74f, 0}, {0.07f, 0.14f, 0.07f}, {0, 0, -25}))
      .child(prim("HandleR", "capsule", "vase_gold", {0.3f, 0.74f, 0}, {0.07f, 0.14f, 0.07f}, {0, 0, 25}));
  Node n("Vase");
  n.layer(18).tag("vass")
      .comp("BoxCollider", {{"center", js(V3{0, 0.55f, 0})}, {"size", js(V3{0.7f, 1.1f, 0.7f})}, {"is_trigger", true}})
      .comp("CheckAndBreak")
      .comp("ExplodeObject", {{"force", 2.5f}, {"MonsterLev", false}}, false)
      .child(std::move(intact.layer(18)));
  const struct { const char* name; const char* mat; V3 at, size, euler; } shards[] = {
      {"ShardFront", "vase_clay", {0, 0.45f, 0.2f}, {0.34f, 0.4f, 0.06f}, {0, 10, 15}},
      {"ShardBack", "vase_clay", {0, 0.45f, -0.2f}, {0.34f, 0.4f, 0.06f}, {0, -10, -15}},
      {"ShardLeft", "vase_teal", {-0.2f, 0.5f, 0}, {0.06f, 0.36f, 0.3f}, {10, 0, 20}},
      {"ShardRight", "vase_clay", {0.2f, 0.4f, 0}, {0.06f, 0.36f, 0.3f}, {-10, 0, -20}},
      {"ShardLow", "vase_clay", {0.05f, 0.15f, 0.05f}, {0.3f, 0.12f, 0.3f}, {0, 30, 0}},
      {"NeckPiece", "vase_clay", {0, 0.88f, 0}, {0.26f, 0.22f, 0.26f}, {0, 0, 0}},
      {"LipPiece", "vase_gold", {0, 1.0f, 0}, {0.36f, 0.05f, 0.36f}, {0, 0, 10}},
  };
  for (const auto& s : shards) n.child(piece(s.name, "cube", s.mat, s.at, s.size, s.euler));
  return n;
}

// A toothed saw disc spinning on a yellow post; one solid box round post and disc turns the
// weapon back. The wheel's own y axis is the axle, so the disc faces along the post's z.
Node cutter_wheel() {
  constexpr float kHub = 2.1f, kRadius = 0.9f;
  Node wheel("Wheel");
  wheel.layer(20).pos({0, kHub, 0.22f}).euler({90, 0, 0})
      .comp("RotateCutterWheel", {{"rotationOffset", -6.0f}})
      .child(prim("Disc", "cylinder", "saw_steel", {0, 0, 0}, {2 * kRadius - 0.1f, 0.03f, 2 * kRadius - 0.1f}).layer(20))
      .child(prim("Hub", "cylinder", "saw_hub", {0, 0, 0}, {0.42f, 0.06f, 0.42f}).layer(20))
      .child(prim("Bolt", "cylinder", "chrome", {0, 0, 0}, {0.14f, 0.09f, 0.14f}).layer(20));
  for (int i = 0; i < 14; ++i) {
    const float a = 2 * kPi * float(i) / 14;
    wheel.child(prim("Tooth" + std::to_string(i), "cube", "saw_teeth", {std::cos(a) * kRadius, 0, std::sin(a) * kRadius},
                     {0.22f, 0.05f, 0.16f}, {0, -a * 180 / kPi + 35, 0})
                    .layer(20));
  }
  Node n("CutterWheel");
  n.layer(20)
      .comp("BoxCollider", {{"center", js(V3{0, 1.55f, 0.1f})}, {"size", js(V3{2.0f, 3.1f, 0.6f})}})
      .child(prim("Base", "cube", "post_dark", {0, 0.1f, 0}, {0.9f, 0.2f, 0.9f}).layer(20))
      .child(prim("Post", "cube", "hazard_yellow", {0, 1.05f, 0}, {0.28f, 1.9f, 0.28f}).layer(20))
      .child(prim("Band0", "cube", "post_dark", {0, 0.6f, 0}, {0.3f, 0.12f, 0.3f}).layer(20))
      .child(prim("Band1", "cube", "post_dark", {0, 1.3f, 0}, {0.3f, 0.12f, 0.3f}).layer(20))
      .child(prim("Housing", "cylinder", "post_dark", {0, kHub, 0.08f}, {0.36f, 0.14f, 0.36f}, {90, 0, 0}).layer(20))
      .child(std::move(wheel));
  return n;
}

// The boss's throne on the truck: shattered when the run ends.
Node throne() {
  Node intact("Intact");
  intact.child(prim("Seat", "cube", "throne_red", {0, 0.45f, 0}, {0.7f, 0.14f, 0.62f}))
      .child(prim("Back", "cube", "throne_red", {-0.28f, 0.95f, 0}, {0.14f, 0.9f, 0.62f}))
      .child(prim("Crest", "cube", "throne_gold", {-0.28f, 1.44f, 0}, {0.16f, 0.12f, 0.7f}))
      .child(prim("ArmL", "cube", "throne_gold", {0, 0.62f, -0.33f}, {0.66f, 0.08f, 0.08f}))
      .child(prim("ArmR", "cube", "throne_gold", {0, 0.62f, 0.33f}, {0.66f, 0.08f, 0.08f}))
      .child(prim("Legs", "cube", "throne_gold", {0, 0.19f, 0}, {0.6f, 0.38f, 0.52f}));
  Node n("Throne");
  n.comp("ExplodeObject", {{"force", 3.0f}, {"MonsterLev", false}}, false).child(std::move(intact))
      .child(piece("SeatPiece", "cube", "throne_red", {0, 0.45f, 0}, {0.7f, 0.14f, 0.62f}, {0, 15, 0}))
      .child(piece("BackPiece", "cube", "throne_red", {-0.28f, 0.95f, 0}, {0.14f, 0.9f, 0.62f}, {8, 0, 0}))
      .child(piece("CrestPiece", "cube", "throne_gold", {-0.28f, 1.44f, 0}, {0.16f, 0.12f, 0.7f}))
      .child(piece("ArmPieceL", "cube", "throne_gold", {0, 0.62f, -0.33f}, {0.66f, 0.08f, 0.08f}))
      .child(piece("ArmPieceR", "cube", "throne_gold", {0, 0.62f, 0.33f}, {0.66f, 0.08f, 0.08f}))
      .child(piece("LegsPiece", "cube", "throne_gold", {0, 0.19f, 0}, {0.6f, 0.38f, 0.52f}));
  return n;
}

// The boss's truck, facing world +x, the way the carrier drives. The root is unturned so its
// trigger box and the obstacles' boxes share the world's axes. Its solids (chassis and cab) are on
// the carrier's layer and stay below the bed, clear of the boss and the cargo standing on it.
Node carrier() {
  constexpr float kBed = 0.67f;
  Node truck("Truck");
  truck.layer(16)
      .comp("BoxCollider", {{"center", js(V3{0, 0.45f, 0})}, {"size", js(V3{3.4f, 0.44f, 1.6f})}})
      .child(prim("Chassis", "cube", "truck_trim", {0, 0.45f, 0}, {3.4f, 0.44f, 1.6f}))
      .child(prim("Bed", "cube", "truck_paint", {-0.65f, kBed - 0.04f, 0}, {2.1f, 0.08f, 1.6f}))
      .child(prim("SideL", "cube", "truck_paint", {-0.65f, 0.86f, -0.78f}, {2.1f, 0.36f, 0.06f}))
      .child(prim("SideR", "cube", "truck_paint", {-0.65f, 0.86f, 0.78f}, {2.1f, 0.36f, 0.06f}))
      .child(prim("Gate", "cube", "truck_paint", {-1.67f, 0.86f, 0}, {0.06f, 0.36f, 1.6f}))
      .child(prim("Stripe", "cube", "truck_stripe", {-0.1f, 0.58f, 0}, {3.2f, 0.08f, 1.64f}))
      .child(prim("Grille", "cube", "truck_trim", {1.71f, 0.78f, 0}, {0.04f, 0.34f, 1.1f}))
      .child(prim("LampL", "cube", "headlight", {1.72f, 0.8f, -0.56f}, {0.05f, 0.16f, 0.24f}))
      .child(prim("LampR", "cube", "headlight", {1.72f, 0.8f, 0.56f}, {0.05f, 0.16f, 0.24f}))
      .child(prim("Bumper", "cube", "chrome", {1.76f, 0.4f, 0}, {0.12f, 0.16f, 1.66f}));
  Node cab("Cab");
  cab.layer(16).pos({1.05f, 1.13f, 0})
      .comp("BoxCollider", {{"size", js(V3{1.2f, 0.96f, 1.56f})}})
      .child(prim("Shell", "cube", "truck_paint", {0, 0, 0}, {1.2f, 0.96f, 1.56f}))
      .child(prim("Roof", "cube", "truck_stripe", {0, 0.5f, 0}, {1.1f, 0.06f, 1.46f}))
      .child(prim("Windshield", "cube", "truck_glass", {0.6f, 0.14f, 0}, {0.03f, 0.46f, 1.36f}))
      .child(prim("WindowL", "cube", "truck_glass", {-0.05f, 0.16f, -0.785f}, {0.74f, 0.4f, 0.02f}))
      .child(prim("WindowR", "cube", "truck_glass", {-0.05f, 0.16f, 0.785f}, {0.74f, 0.4f, 0.02f}));
  truck.child(std::move(cab));
  for (float x : {-1.1f, 1.1f})
    for (float z : {-0.8f, 0.8f}) {
      const std::string n = std::string(x < 0 ? "Rear" : "Front") + (z < 0 ? "L" : "R");
      truck.child(prim("Wheel" + n, "cylinder", "tire", {x, 0.31f, z}, {0.62f, 0.1f, 0.62f}, {90, 0, 0}))
          .child(prim("Cap" + n, "cylinder", "chrome", {x, 0.31f, z}, {0.28f, 0.11f, 0.28f}, {90, 0, 0}));
    }

  // Cash stacked on the tailgate, half over the edge, so it tips off once let go.
  Node cargo("Cargo");
  cargo.layer(kDebris).pos({-1.72f, kBed + 0.2f, 0.35f})
      .comp("Rigidbody", {{"mass", 4.0f}, {"is_kinematic", true}})
      .comp("BoxCollider", {{"size", js(V3{0.5f, 0.4f, 0.5f})}})
      .child(prim("Bundles", "cube", "cash", {0, 0, 0}, {0.5f, 0.4f, 0.5f}))
      .child(prim("Band", "cube", "throne_gold", {0, 0, 0}, {0.52f, 0.08f, 0.52f}))
      .child(prim("Bar", "cube", "vase_gold", {0, 0.26f, 0}, {0.36f, 0.12f, 0.18f}));
  Node throne_node = throne();
  throne_node.pos({-1.2f, kBed, 0});
  J rider = {{"template", "Characters/CarrierBoss"},
             {"name", "Boss"},
             {"transform", {{"position", js(V3{-0.55f, kBed, 0})}, {"euler", js(V3{0, 200, 0})}}}};
  Node n("Carrier");
  n.layer(16)
      .comp("Rigidbody", {{"is_kinematic", true}, {"use_gravity", false}})
      .comp("BoxCollider", {{"center", js(V3{0.1f, 0.9f, 0})}, {"size", js(V3{3.7f, 1.8f, 1.8f})}, {"is_trigger", true}})
      .child(std::move(truck))
      .child(std::move(throne_node))
      .child(std::move(cargo))
      .child(Node::raw(std::move(rider)));
  return n;
}

// The carrier's obstacles: child 0 is the intact obstacle with its solid on the obstacles' layer
// (the box the carrier's trigger meets, across its lane), the rest its pieces.
Node obstacle(const std::string& name, Node intact, V3 box_center, V3 box_size, std::vector<Node> pieces) {
  intact.layer(15).comp("BoxCollider", {{"center", js(box_center)}, {"size", js(box_size)}});
  Node n(name);
  n.comp("ExplodeObject", {{"force", 3.0f}, {"MonsterLev", false}}, false).child(std::move(intact));
  n.children(std::move(pieces));
  return n;
}

Node glass_panel() {
  Node intact("Intact");
  intact.child(prim("Pane", "cube", "glass_pane", {0, 1.05f, 0}, {0.04f, 1.8f, 1.9f}))
      .child(prim("PostL", "cube", "glass_frame", {0, 1.0f, -1.0f}, {0.12f, 2.0f, 0.12f}))
      .child(prim("PostR", "cube", "glass_frame", {0, 1.0f, 1.0f}, {0.12f, 2.0f, 0.12f}))
      .child(prim("Top", "cube", "glass_frame", {0, 2.0f, 0}, {0.12f, 0.1f, 2.1f}))
      .child(prim("Foot", "cube", "glass_frame", {0, 0.06f, 0}, {0.3f, 0.12f, 2.1f}));
  std::vector<Node> pieces;
  for (int i = 0; i < 6; ++i) {
    const float y = 0.55f + 0.85f * float(i / 3), z = -0.62f + 0.62f * float(i % 3);
    pieces.push_back(piece("Shard" + std::to_string(i), "cube", "glass_pane", {0, y, z}, {0.04f, 0.8f, 0.58f},
                           {float(i * 13 % 30), 0, float(i * 29 % 40) - 20}));
  }
  pieces.push_back(piece("PostPieceL", "cube", "glass_frame", {0, 1.0f, -1.0f}, {0.12f, 2.0f, 0.12f}));
  pieces.push_back(piece("PostPieceR", "cube", "glass_frame", {0, 1.0f, 1.0f}, {0.12f, 2.0f, 0.12f}));
  return obstacle("GlassPanel", std::move(intact), {0, 1.0f, 0}, {0.3f, 2.0f, 2.1f}, std::move(pieces));
}

Node fence() {
  Node intact("Intact");
  std::vector<Node> pieces;
  for (float y : {0.35f, 0.8f}) {
    const std::string n = y < 0.5f ? "Low" : "High";
    intact.child(prim("Rail" + n, "cube", "fence_white", {0, y, 0}, {0.06f, 0.08f, 2.0f}));
    pieces.push_back(piece("RailPiece" + n, "cube", "fence_white", {0, y, 0}, {0.06f, 0.08f, 2.0f}));
  }
  for (int i = 0; i < 6; ++i) {
    const float z = -0.85f + 0.34f * float(i);
    intact.child(prim("Picket" + std::to_string(i), "cube", "fence_white", {0.05f, 0.55f, z}, {0.06f, 1.1f, 0.2f}));
    pieces.push_back(piece("PicketPiece" + std::to_string(i), "cube", "fence_white", {0.05f, 0.55f, z}, {0.06f, 1.1f, 0.2f},
                           {0, 0, float(i % 2 ? 8 : -8)}));
  }
  return obstacle("Fence", std::move(intact), {0, 0.6f, 0}, {0.3f, 1.2f, 2.0f}, std::move(pieces));
}

Node crate_stack() {
  Node intact("Intact");
  const V3 at[] = {{0, 0.41f, -0.42f}, {0, 0.41f, 0.42f}, {0, 1.23f, 0}};
  std::vector<Node> pieces;
  for (int i = 0; i < 3; ++i) {
    intact.child(prim("Crate" + std::to_string(i), "cube", "crate_face", at[i], {0.8f, 0.8f, 0.8f}, {0, i == 2 ? 12.0f : 0, 0}));
    for (int b = 0; b < 3; ++b)
      pieces.push_back(piece("Board" + std::to_string(i * 3 + b), "cube", b == 1 ? "crate_band" : "crate",
                             {at[i].x, at[i].y + 0.25f * float(b - 1), at[i].z}, {0.8f, 0.22f, 0.8f},
                             {float(b * 7), float(i * 20), 0}));
  }
  return obstacle("CrateStack", std::move(intact), {0, 0.82f, 0}, {0.85f, 1.64f, 1.7f}, std::move(pieces));
}

// A chequered flag on a pole, hidden until the carrier smashes an obstacle.
Node carrier_flag() {
  Node n("CarrierFlag");
  n.active(false)
      .child(prim("Foot", "cube", "post_dark", {0, 0.05f, 0}, {0.4f, 0.1f, 0.4f}))
      .child(prim("Pole", "cylinder", "chrome", {0, 1.3f, 0}, {0.07f, 1.3f, 0.07f}));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      n.child(prim("Check" + std::to_string(r * 4 + c), "cube", (r + c) % 2 ? "finish_black" : "finish_white",
                   {0.04f, 2.45f - 0.2f * float(r), 0.14f + 0.2f * float(c)}, {0.02f, 0.2f, 0.2f}));
  return n;
}

}  // namespace

void build_set_pieces(Output& out) {
  materials(out);
  const std::pair<const char*, Node> pieces[] = {
      {"Explosive", explosive()},     {"IceBlock", ice_block()},     {"BarrierCrate", barrier_crate()},
      {"BoxCrate", box_crate()},      {"Vase", standing_vase()},     {"CutterWheel", cutter_wheel()},
      {"Carrier", carrier()},         {"GlassPanel", glass_panel()}, {"Fence", fence()},
      {"CrateStack", crate_stack()},  {"CarrierFlag", carrier_flag()},
  };
  for (const auto& [name, node] : pieces) out.json(std::string("resources/SetPieces/") + name + ".json", node.to_json());
}

}  // namespace tbgen
