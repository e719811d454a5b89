#pragma once
// Content generators: the boot and play scenes with their materials, effect and item templates,
// pictures and the levels built from the compact descriptions in tools/levels/.
// Each builder adds files to an Output by path under the content root; nothing here reads the
// runtime, so the same bytes come out on every machine.
#include <string>
#include <vector>

#include "gen/build.h"

namespace tbgen {

void build_images(Output& out);      // sprites/ and textures/ (PNG)
void build_materials(Output& out);   // materials/
void build_templates(Output& out);   // resources/Effects/, resources/Items/
void build_set_pieces(Output& out);  // resources/SetPieces/ with their materials
// The explosive drum's scale: the level puts the trap's trigger in the drum's unscaled frame.
inline constexpr V3 kExplosiveScale{0.8f, 0.55f, 0.8f};
// scenes/Boot.json, scenes/GamePlay.json (authored for total_levels levels), scenes/index.json
void build_scenes(Output& out, int total_levels);
void build_scene_content(Output& out, int total_levels);  // all of the above

// Levels from every tools/levels/LevelN.txt into resources/FinalizedLevels/LevelN.json, and the
// boss levels from MonsterB1.txt and MonsterB2.txt; the descriptions must be Level1 to LevelN
// without a gap, and both boss levels. count_levels says N (0 on error).
bool build_levels(const std::string& levels_dir, Output& out, std::string& error);
int count_levels(const std::string& levels_dir, std::string& error);
// One level; a refused description's error starts with `source` (the file), else with `name`.
bool build_level(const std::string& name, const std::string& description, Output& out, std::string& error,
                 const std::string& source = {});


// A chunky jointed figure facing +Z, feet at the origin, about 1.8 tall. Joints: Body, Body/Head,
// Body/ArmL, Body/ArmR, LegL, LegR (the names the animator clips key).
struct FigureLook {
  std::string shirt = "player_shirt", pants = "player_pants", skin = "skin", shoes = "player_shoes", hair = "hair";
  float right_arm_pitch = 0;  // degrees; negative raises the arm forward
};
Node figure(const std::string& name, const FigureLook& look, std::vector<Node> in_right_hand = {});
// The hammer's meshes on the weapon's layer, held by the handle's end at the origin, head up.
std::vector<Node> hammer_parts();

}  // namespace tbgen
