// Materials: gradient skies per theme, the flat palette of the world, figures and the weapon.
#include "gen/gen.h"

namespace tbgen {
namespace {

J lit(Rgba c) { return {{"shader", "lit"}, {"color", js(c)}}; }

// Sky horizons match each theme's fog colour so the fog melts into the sky.
J sky(Rgba top, Rgba horizon, Rgba bottom, float exponent) {
  return {{"shader", "sky/gradient"},
          {"colors", {{"_TopColor", js(top)}, {"_HorizonColor", js(horizon)}, {"_BottomColor", js(bottom)}}},
          {"floats", {{"_Exponent", exponent}}}};
}

}  // namespace

void build_materials(Output& out) {
  const Rgba teal = {0.2078431f, 0.4588235f, 0.5058824f, 1}, cyan = {0.2235294f, 0.8784314f, 1, 1},
             bright = {0.509804f, 0.7921569f, 1, 1};
  out.json("materials/sky_theme1.json", sky(rgb255(40, 120, 200), teal, darker(teal, 0.7f), 0.6f));
  out.json("materials/sky_theme2.json", sky(rgb255(255, 170, 90), teal, rgb255(60, 90, 80), 0.8f));
  out.json("materials/sky_theme3.json", sky(rgb255(30, 120, 230), cyan, rgb255(180, 240, 255), 0.7f));
  out.json("materials/sky_bright.json", sky(rgb255(50, 130, 245), bright, rgb255(200, 230, 255), 0.55f));
  out.json("materials/sky_dark.json", sky(rgb255(20, 30, 60), teal, rgb255(15, 30, 35), 0.9f));
  out.json("materials/sky_open.json", sky(rgb255(40, 140, 240), cyan, rgb255(190, 245, 255), 0.6f));
  // The scene's own sky material; themes copy their properties into it.
  out.json("materials/sky_current.json", sky(rgb255(50, 130, 245), bright, rgb255(200, 230, 255), 0.55f));

  const std::pair<const char*, Rgba> flat[] = {
      {"floor", rgb255(86, 170, 76)},       {"path_tile", rgb255(226, 190, 140)},
      {"path_edge", rgb255(170, 130, 96)},   {"wall", rgb255(240, 128, 110)},
      {"wall_cap", rgb255(255, 236, 220)},    {"pillar", rgb255(250, 250, 245)},
      {"crate", rgb255(214, 150, 80)},        {"crate_band", rgb255(150, 96, 50)},
      {"barrel", rgb255(230, 70, 70)},        {"barrel_band", rgb255(60, 60, 70)},
      {"cone", rgb255(255, 140, 40)},         {"bench", rgb255(120, 170, 230)},
      {"trunk", rgb255(150, 100, 60)},        {"leaves", rgb255(80, 190, 90)},
      {"leaves_light", rgb255(140, 220, 100)}, {"rock", rgb255(170, 170, 185)},
      {"cactus", rgb255(90, 170, 80)},        {"sand", rgb255(240, 200, 130)},
      {"ice", rgb255(170, 235, 255)},         {"snow", rgb255(245, 250, 255)},
      {"skin", rgb255(255, 205, 160)},        {"player_shirt", rgb255(60, 130, 240)},
      {"player_pants", rgb255(50, 60, 90)},   {"player_shoes", rgb255(40, 40, 45)},
      {"hair", rgb255(90, 55, 30)},           {"hammer_wood", rgb255(176, 110, 58)},
      {"hammer_grip", rgb255(60, 45, 40)},    {"hammer_steel", rgb255(150, 162, 178)},
      {"hammer_face", rgb255(214, 222, 232)}, {"enemy_red", rgb255(220, 60, 60)},
      {"enemy_dark", rgb255(60, 50, 70)},     {"enemy_green", rgb255(80, 170, 90)},
      {"podium", rgb255(255, 214, 80)},       {"target", rgb255(255, 80, 80)},
      {"boulder", rgb255(150, 132, 115)},     {"boulder_dark", rgb255(100, 88, 78)},
  };
  // Themes light up-facing surfaces with up to twice the base colour (full ambient plus the sun),
  // so the palette is authored dark enough not to burn out to white.
  for (const auto& [name, color] : flat) out.json(std::string("materials/") + name + ".json", lit(darker(color, 0.7f)));
  out.json("materials/fade_enemy.json", {{"shader", "fade"}, {"color", js(Rgba{0.9f, 0.9f, 0.95f, 0.6f})}});
}

}  // namespace tbgen
