#pragma once
// The opponent figures, the bystander, the boss riding the level-end carrier (CarrierBoss) and the
// boss monsters as templates (resources/Characters/), their materials (materials/characters/) and
// the animator controllers they play (animators/simple.json, baseball.json, throw_objects.json,
// monster.json).
//
// A figure faces +Z with its feet at the origin. Joints, as the clips key them:
//   Hips, Hips/Spine, Hips/Spine/Head, Hips/Spine/ArmL, Hips/Spine/ArmR, Hips/LegL, Hips/LegR
// Each joint is a ragdoll bone (kinematic until knocked); Hips is the root bone and forcePoint.
// A monster has the same joints at twice the size; only its Hips carries a body (kinematic), so
// all its boxes move as one when its defeat lets it fall.
#include <string>
#include <vector>

#include "gen/build.h"

namespace tbgen {

// Resource paths of the fighter and bystander templates, e.g. "Characters/E1".
std::vector<std::string> character_templates();
// Resource paths of the monster templates: "Characters/MonsterB1", "Characters/MonsterB2".
std::vector<std::string> monster_templates();

void build_characters(Output& out);  // figure templates and the characters' materials
void build_monsters(Output& out);    // monster templates
void build_animators(Output& out);   // the controllers
void build_character_content(Output& out);  // all three

}  // namespace tbgen
