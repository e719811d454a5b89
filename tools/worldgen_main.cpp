// tb_worldgen [content-dir]: writes the level-world templates levels place at their end: the
// helicopter (World/Helicopter) and the finish line with its ending (World/FinishLine), their
// materials, the civilians' figures and the helicopter's engine loop. Its output is committed.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "gen/gen.h"
#include "platform/audio/audio.h"

namespace {

using namespace tbgen;

constexpr float kPi = 3.14159265f;

void materials(Output& out) {
  const std::pair<const char*, Rgba> flat[] = {
      {"heli_body", rgb255(250, 196, 40)},   {"heli_stripe", rgb255(40, 60, 90)},
      {"heli_glass", rgb255(120, 200, 240)}, {"heli_metal", rgb255(70, 74, 84)},
      {"heli_blade", rgb255(45, 45, 52)},    {"finish_white", rgb255(250, 250, 250)},
      {"finish_black", rgb255(40, 40, 48)},  {"finish_post", rgb255(230, 80, 70)},
      {"finish_banner", rgb255(255, 210, 60)}, {"civ_shirt_pink", rgb255(245, 160, 190)},
      {"civ_shirt_mint", rgb255(150, 225, 190)}, {"civ_shirt_lemon", rgb255(250, 230, 140)},
      {"civ_pants", rgb255(120, 140, 190)},
  };
  for (const auto& [name, c] : flat)
    out.json(std::string("materials/") + name + ".json", J{{"shader", "lit"}, {"color", js(c)}});
}

// Faces +Z, skids on the ground. The rotor's spinner waits disabled and the engine sound waits
// for its source to be enabled: the finish line starts both.
Node helicopter() {
  Node rotor("Rotor");
  rotor.pos({0, 3.05f, 0})
      .comp("RotateCutterWheel", {{"rotationOffset", -5.0f}}, false)
      .child(prim("Hub", "cylinder", "heli_metal", {0, 0, 0}, {0.45f, 0.08f, 0.45f}))
      .child(prim("BladeA", "cube", "heli_blade", {0, 0.05f, 0}, {7.2f, 0.06f, 0.34f}))
      .child(prim("BladeB", "cube", "heli_blade", {0, 0.05f, 0}, {0.34f, 0.06f, 7.2f}));
  Node tailRotor("TailRotor");
  tailRotor.pos({0.28f, 2.45f, -4.55f})
      .child(prim("BladeA", "cube", "heli_blade", {0, 0, 0}, {0.05f, 1.1f, 0.16f}))
      .child(prim("BladeB", "cube", "heli_blade", {0, 0, 0}, {0.05f, 0.16f, 1.1f}));
  Node skids("Skids");
  for (float x : {-0.95f, 0.95f}) {
    const std::string side = x < 0 ? "L" : "R";
    skids.child(prim("Skid" + side, "cylinder", "heli_metal", {x, 0.1f, 0.1f}, {0.14f, 1.7f, 0.14f}, {90, 0, 0}))
        .child(prim("StrutFront" + side, "cube", "heli_metal", {x * 0.85f, 0.45f, 0.85f}, {0.1f, 0.7f, 0.1f}))
        .child(prim("StrutBack" + side, "cube", "heli_metal", {x * 0.85f, 0.45f, -0.75f}, {0.1f, 0.7f, 0.1f}));
  }
  Node root("Helicopter");
  root.comp("AudioSource", {{"clip", "helicopter"}, {"volume", 0.7f}, {"loop", true}, {"play_on_enable", true}}, false)
      .child(prim("Cabin", "sphere", "heli_body", {0, 1.65f, 0}, {2.3f, 1.9f, 3.1f}))
      .child(prim("Stripe", "cube", "heli_stripe", {0, 1.35f, -0.1f}, {2.2f, 0.28f, 2.3f}))
      .child(prim("Glass", "sphere", "heli_glass", {0, 1.95f, 0.95f}, {1.7f, 1.25f, 1.5f}))
      // A round boom reads as one from any side; a box seen edge-on is a flat strip.
      .child(prim("Boom", "cylinder", "heli_body", {0, 1.95f, -2.9f}, {0.42f, 1.7f, 0.42f}, {90, 0, 0}))
      .child(prim("BoomTip", "sphere", "heli_body", {0, 1.95f, -4.6f}, {0.42f, 0.42f, 0.42f}))
      .child(prim("Fin", "cube", "heli_stripe", {0, 2.5f, -4.45f}, {0.14f, 1.2f, 0.8f}, {-15, 0, 0}))
      .child(prim("Stabiliser", "cube", "heli_body", {0, 2.0f, -4.2f}, {1.4f, 0.08f, 0.45f}))
      .child(prim("Mast", "cylinder", "heli_metal", {0, 2.75f, 0}, {0.22f, 0.28f, 0.22f}))
      .child(std::move(skids))
      .child(std::move(tailRotor))
      .child(std::move(rotor));
  return root;
}

// Yaw and pitch (degrees, pitch down positive) that look from `from` to `to`.
V3 look_euler(V3 from, V3 to) {
  const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  return {-std::atan2(dy, std::sqrt(dx * dx + dz * dz)) * 180 / kPi, std::atan2(dx, dz) * 180 / kPi, 0};
}

// The player walks through along +Z; the helicopter waits ahead and to the right. The volume is a
// static trigger: the player's trigger brings the (kinematic) body that the contact needs.
J finish_line() {
  const V3 heli{5.5f, 0, 13};
  Node stripe("Stripe");
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 8; ++col)
      stripe.child(prim("Tile" + std::to_string(row * 8 + col), "cube", (row + col) % 2 ? "finish_black" : "finish_white",
                        {-3.5f + float(col), 0.02f, -0.25f + 0.5f * float(row)}, {1, 0.04f, 0.5f}));
  Node gate("Gate");
  gate.child(prim("PostL", "cylinder", "finish_post", {-4.3f, 1.8f, 0}, {0.3f, 1.8f, 0.3f}))
      .child(prim("PostR", "cylinder", "finish_post", {4.3f, 1.8f, 0}, {0.3f, 1.8f, 0.3f}))
      .child(prim("Banner", "cube", "finish_banner", {0, 3.5f, 0}, {8.9f, 0.8f, 0.2f}));

  const V3 points[] = {{-1.6f, 0, 1.2f}, {0, 0, 1.8f}, {1.6f, 0, 1.2f}};
  const char* shirts[] = {"civ_shirt_pink", "civ_shirt_mint", "civ_shirt_lemon"};
  Node civPoints("CivPoints");
  Node civilians("Civilians");
  J civRefs = J::array();
  for (int i = 0; i < 3; ++i) {
    const V3 e = look_euler(points[i], heli);
    civPoints.child(Node("Point" + std::to_string(i)).pos(points[i]).euler({0, e.y, 0}));
    FigureLook look;
    look.shirt = shirts[i];
    look.pants = "civ_pants";
    Node civ = figure("Civilian" + std::to_string(i), look);
    civ.pos(points[i]).euler({0, e.y, 0}).comp("Animator", {{"controller", "civilian"}});
    civilians.child(std::move(civ));
    civRefs.push_back("FinishLine/Civilians/Civilian" + std::to_string(i));
  }

  // High up ahead of the helicopter, looking back over it towards the finish: the whole machine
  // and the civilians running to it are in view, the gate far behind it, and no level geometry
  // reaches up near the lens. The lens shakes once as the view cuts in, with the rotor starting.
  const V3 camAt{1.0f, 12, 24};
  Node lens("Lens");
  lens.comp("Camera", {{"fov", 60.0f}, {"depth", 5.0f}})
      .comp("CameraShake", {{"duration", 0.35f}, {"magnitude", 0.2f}, {"smoothTime", 0.06f}});
  Node cam("HeleCam");
  cam.active(false).pos(camAt).euler(look_euler(camAt, {heli.x, heli.y + 3.5f, heli.z})).child(std::move(lens));

  Node heliCopy("Helicopter");
  heliCopy.pos(heli).euler({0, -25, 0});
  J heliJson = heliCopy.to_json();
  heliJson["template"] = "World/Helicopter";

  Node root("FinishLine");
  root.layer(2)
      .comp("BoxCollider", {{"center", js(V3{0, 1.5f, 0})}, {"size", js(V3{9, 3, 1})}, {"is_trigger", true}})
      .comp("DetectPlayer", {{"helecopterFan", "FinishLine/Helicopter/Rotor"},
                             {"heleCam", "FinishLine/HeleCam"},
                             {"civPoints", "FinishLine/CivPoints"},
                             {"finishLineCivilians", civRefs},
                             {"helecopterEnding", true}})
      .child(std::move(stripe))
      .child(std::move(gate))
      .child(std::move(civPoints))
      .child(std::move(civilians))
      .child(std::move(cam));
  J doc = root.to_json();
  doc["children"].push_back(heliJson);
  return doc;
}

// One second of engine loop: ten blade thumps over a low hum, periodic so it loops cleanly.
tb::AudioClip engine_loop() {
  constexpr int kRate = 22050;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-1, 1);
  std::vector<float> w(kRate, 0.0f);
  float low = 0;
  for (int i = 0; i < kRate; ++i) {
    const float t = float(i) / kRate;
    const float beat = std::fmod(t * 10, 1.0f) / 10;  // seconds since the last thump
    low += 0.08f * (noise(rng) - low);                // low-passed noise
    w[std::size_t(i)] = 0.55f * std::exp(-beat * 45) * (low * 3 + 0.5f * std::sin(2 * kPi * 70 * beat)) +
                        0.18f * std::sin(2 * kPi * 50 * t);
  }
  float peak = 1e-6f;
  for (float v : w) peak = std::max(peak, std::abs(v));
  tb::AudioClip clip;
  clip.name = "helicopter";
  clip.sample_rate = kRate;
  clip.channels = 1;
  for (float v : w) clip.samples.push_back(std::int16_t(std::lround(v / peak * 0.8f * 32767)));
  return clip;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : TB_SOURCE_DIR "/content";
  Output out;
  materials(out);
  out.json("resources/World/Helicopter.json", helicopter().to_json());
  out.json("resources/World/FinishLine.json", finish_line());
  std::string error;
  if (!write_output(out, root, error)) {
    std::fprintf(stderr, "tb_worldgen: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(std::filesystem::path(root) / "sounds" / "helicopter.wav", std::ios::binary)
      << tb::audio::encode_wav(engine_loop());
  std::printf("tb_worldgen: %zu files and a sound under %s\n", out.files.size(), root.c_str());
  return 0;
}
