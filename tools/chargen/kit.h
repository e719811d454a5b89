#pragma once
// What the figure, monster and prop builders share: the palette, ragdoll bones, the figure's
// joint offsets with the poses clips reach for things in, and the breakable-object layout.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gen/build.h"

namespace tbgen::kit {

// Colours by name, written as materials/characters/<name>.json.
const std::map<std::string, Rgba>& palette();
std::string mat(const std::string& colour);

// A ragdoll bone: kinematic until something knocks it, with a box for the ground to catch.
Node bone(const std::string& name, int layer, V3 at, float mass, V3 box_center, V3 box_size);

// `v` turned by Euler degrees the way the runtime composes them: z first, then x, then y.
V3 rotate(V3 euler, V3 v);
V3 add(V3 a, V3 b);

// The figure's joints in its parent's frame (a figure faces +z, feet at the origin).
constexpr float kHipHeight = 0.82f;
// The monsters are built at twice the size on the same joints, so their clips key this hip.
constexpr float kMonsterHipHeight = 2 * kHipHeight;
constexpr V3 kSpineInHips{0, 0.02f, 0}, kHandInArm{0, -0.58f, 0.04f};
inline float torso_width(float girth) { return 0.7f * girth; }
inline V3 shoulder(float girth, float side) { return {side * (torso_width(girth) / 2 + 0.1f), 0.58f, 0}; }

// A pose of the joints a reach moves: the hips' position and the rotations down the right arm.
struct Reach {
  V3 hips_pos, hips, spine, arm_r;
};
// The lift bends down to the chair at the figure's right and closes the hand on it at kLiftGrab
// seconds in this pose; the chair stands where that hand is.
constexpr float kLiftGrab = 0.55f;
constexpr Reach kLiftGrabPose{{0.06f, kHipHeight - 0.1f, 0.02f}, {0, -10, 0}, {22, 0, -30}, {-12, 0, 8}};
// Where the right hand (the weapon holder) is in the figure's frame in that pose.
V3 hand_at(const Reach& pose, float girth);

// One primitive of a prop, in its parent's frame.
struct Shape {
  Shape(std::string n, std::string sh, std::string c, V3 a, V3 s, V3 e = {})
      : name(std::move(n)), shape(std::move(sh)), colour(std::move(c)), at(a), size(s), euler(e) {}
  std::string name, shape, colour;
  V3 at, size, euler;
};
// A breakable object something holds or throws: its own trigger (which the player's trigger
// meets) with the throw and the shatter, both off; child 0 the intact object on the breakables'
// layer with the trigger the weapon breaks it by, then the pieces, hidden until they fly apart.
// `tag` marks the intact child; `trigger` is the box both triggers share, in the object's frame;
// `markers` go under the intact object after its meshes.
Node breakable(const std::string& name, const std::string& tag, V3 trigger_center, V3 trigger_size,
               const std::vector<Shape>& intact, const std::vector<Shape>& pieces, std::vector<Node> markers = {});
constexpr int kMarkerLayer = 2, kDebrisLayer = 3, kBreakableLayer = 18;
constexpr float kShatterForce = 3;   // impulse per piece; pieces weigh 1
constexpr float kHeldDelay = 0.6f;   // from the throw's start to the release, as the clips swing

}  // namespace tbgen::kit
