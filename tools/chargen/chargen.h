#pragma once
// The opponent figures and the bystander as templates (resources/Characters/), their materials
// (materials/characters/) and the animator controllers they play (animators/simple.json,
// animators/baseball.json).
//
// A figure faces +Z with its feet at the origin. Joints, as the clips key them:
//   Hips, Hips/Spine, Hips/Spine/Head, Hips/Spine/ArmL, Hips/Spine/ArmR, Hips/LegL, Hips/LegR
// Each joint is a ragdoll bone (kinematic until knocked); Hips is the root bone and forcePoint.
#include <string>
#include <vector>

#include "gen/build.h"

namespace tbgen {

// Resource paths of every template written, e.g. "Characters/E1".
std::vector<std::string> character_templates();

void build_characters(Output& out);  // templates and their materials
void build_animators(Output& out);   // animators/simple.json, animators/baseball.json
void build_character_content(Output& out);  // both

}  // namespace tbgen
