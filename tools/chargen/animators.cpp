// Animator controllers of the figures and the monsters. Clips key the joints of chargen.h with
// absolute local values (hip height, Euler degrees); every clip of a base layer keys every joint so
// a state change never leaves a limb where the last clip put it.
#include "chargen/chargen.h"
#include "chargen/kit.h"

namespace tbgen {
namespace {

constexpr float kHip = kit::kHipHeight;

struct Key {
  float t;
  V3 v;
};
using Keys = std::vector<Key>;

J keys(const Keys& ks) {
  J a = J::array();
  for (const Key& k : ks) a.push_back(J::array({k.t, k.v.x, k.v.y, k.v.z}));
  return a;
}

// One clip: rotations per joint, the hip's position, events. Joints a clip leaves unkeyed stand
// at rest: the hips at `hip` high, the arms `arm_out` degrees off the sides.
struct Clip {
  float length = 0;
  Keys hips_pos, hips, spine, head, arm_l, arm_r, leg_l, leg_r;
  std::vector<std::pair<float, std::string>> events;
  float hip = kHip, arm_out = 8;
};

Clip clip(float length) {
  Clip c;
  c.length = length;
  return c;
}

Keys still(V3 v, float length) { return {{0, v}, {length, v}}; }

J clip_json(const Clip& c) {
  auto fill = [&](const Keys& k, V3 rest = {}) { return keys(k.empty() ? still(rest, c.length) : k); };
  J tracks = J::array({
      {{"joint", "Hips"}, {"position", fill(c.hips_pos, {0, c.hip, 0})}, {"rotation", fill(c.hips)}},
      {{"joint", "Hips/Spine"}, {"rotation", fill(c.spine)}},
      {{"joint", "Hips/Spine/Head"}, {"rotation", fill(c.head)}},
      {{"joint", "Hips/Spine/ArmL"}, {"rotation", fill(c.arm_l, {0, 0, -c.arm_out})}},
      {{"joint", "Hips/Spine/ArmR"}, {"rotation", fill(c.arm_r, {0, 0, c.arm_out})}},
      {{"joint", "Hips/LegL"}, {"rotation", fill(c.leg_l)}},
      {{"joint", "Hips/LegR"}, {"rotation", fill(c.leg_r)}},
  });
  J j = {{"length", c.length}, {"tracks", tracks}};
  if (!c.events.empty()) {
    J ev = J::array();
    for (const auto& [t, m] : c.events) ev.push_back({{"time", t}, {"method", m}});
    j["events"] = ev;
  }
  return j;
}

Clip idle() {
  Clip c = clip(2.0f);
  c.hips_pos = {{0, {0, kHip, 0}}, {1, {0, kHip - 0.02f, 0}}, {2, {0, kHip, 0}}};
  c.spine = {{0, {0, 0, 0}}, {1, {4, 0, 0}}, {2, {0, 0, 0}}};
  c.head = {{0, {0, -8, 0}}, {1, {-3, 8, 0}}, {2, {0, -8, 0}}};
  c.arm_l = {{0, {0, 0, -10}}, {1, {-4, 0, -14}}, {2, {0, 0, -10}}};
  c.arm_r = {{0, {0, 0, 10}}, {1, {-4, 0, 14}}, {2, {0, 0, 10}}};
  return c;
}

// A stride: legs and arms swing opposite, the hips bob twice per cycle.
Clip stride(float length, float swing, float lean, float bob) {
  Clip c = clip(length);
  const float h = length / 2, q = length / 4;
  c.hips_pos = {{0, {0, kHip, 0}}, {q, {0, kHip + bob, 0}}, {h, {0, kHip, 0}}, {h + q, {0, kHip + bob, 0}}, {length, {0, kHip, 0}}};
  c.hips = {{0, {0, 6, 0}}, {h, {0, -6, 0}}, {length, {0, 6, 0}}};
  c.spine = {{0, {lean, -8, 0}}, {h, {lean, 8, 0}}, {length, {lean, -8, 0}}};
  c.head = {{0, {-lean / 2, 2, 0}}, {h, {-lean / 2, -2, 0}}, {length, {-lean / 2, 2, 0}}};
  c.leg_l = {{0, {-swing, 0, 0}}, {h, {swing, 0, 0}}, {length, {-swing, 0, 0}}};
  c.leg_r = {{0, {swing, 0, 0}}, {h, {-swing, 0, 0}}, {length, {swing, 0, 0}}};
  c.arm_l = {{0, {swing * 0.9f, 0, -10}}, {h, {-swing * 0.9f, 0, -10}}, {length, {swing * 0.9f, 0, -10}}};
  c.arm_r = {{0, {-swing * 0.9f, 0, 10}}, {h, {swing * 0.9f, 0, 10}}, {length, {-swing * 0.9f, 0, 10}}};
  return c;
}

// A right hook, looping; the strike lands at 0.45 s.
Clip punch() {
  Clip c = clip(1.0f);
  c.hips_pos = still({0, kHip - 0.04f, 0}, 1);
  c.leg_l = still({-18, 0, 0}, 1);
  c.leg_r = still({14, 0, 0}, 1);
  c.spine = {{0, {6, 0, 0}}, {0.3f, {4, 30, 0}}, {0.45f, {14, -28, 0}}, {0.7f, {10, -15, 0}}, {1, {6, 0, 0}}};
  c.head = {{0, {0, 0, 0}}, {0.3f, {0, -20, 0}}, {0.45f, {0, 20, 0}}, {1, {0, 0, 0}}};
  c.arm_l = still({-70, 0, -20}, 1);
  c.arm_r = {{0, {-40, 0, 20}}, {0.3f, {10, 0, 40}}, {0.45f, {-95, 0, 5}}, {0.7f, {-80, 0, 10}}, {1, {-40, 0, 20}}};
  c.events = {{0.45f, "DamagePlayer"}};
  return c;
}

// The bat raised over the shoulder, then swung down and across; the strike lands at 0.6 s.
Clip swing() {
  Clip c = clip(1.2f);
  c.hips_pos = still({0, kHip - 0.04f, 0}, 1.2f);
  c.leg_l = still({-20, 0, -4}, 1.2f);
  c.leg_r = still({12, 0, 4}, 1.2f);
  c.spine = {{0, {0, 10, 0}}, {0.45f, {-8, 40, 0}}, {0.6f, {18, -35, 0}}, {0.85f, {12, -30, 0}}, {1.2f, {0, 10, 0}}};
  c.head = {{0, {0, -10, 0}}, {0.45f, {0, -35, 0}}, {0.6f, {0, 30, 0}}, {1.2f, {0, -10, 0}}};
  c.arm_r = {{0, {-60, 0, 20}}, {0.45f, {-160, 0, 35}}, {0.6f, {-70, 0, -15}}, {0.85f, {-50, 0, -20}}, {1.2f, {-60, 0, 20}}};
  c.arm_l = {{0, {-60, 0, 25}}, {0.45f, {-150, 0, 40}}, {0.6f, {-75, 0, 10}}, {0.85f, {-55, 0, 5}}, {1.2f, {-60, 0, 25}}};
  c.events = {{0.6f, "DamagePlayer"}};
  return c;
}

Clip hit() {
  Clip c = clip(0.5f);
  c.hips_pos = {{0, {0, kHip, 0}}, {0.15f, {0, kHip - 0.08f, -0.1f}}, {0.5f, {0, kHip - 0.04f, 0}}};
  c.spine = {{0, {0, 0, 0}}, {0.15f, {-35, 10, 0}}, {0.5f, {-10, 0, 0}}};
  c.head = {{0, {0, 0, 0}}, {0.15f, {-30, 0, 10}}, {0.5f, {-5, 0, 0}}};
  c.arm_l = {{0, {0, 0, -10}}, {0.15f, {-50, 0, -70}}, {0.5f, {-10, 0, -25}}};
  c.arm_r = {{0, {0, 0, 10}}, {0.15f, {-50, 0, 70}}, {0.5f, {-10, 0, 25}}};
  c.leg_l = {{0, {0, 0, 0}}, {0.15f, {-25, 0, 0}}, {0.5f, {-5, 0, 0}}};
  return c;
}

// From flat on the back to the feet; the walk resumes at the end.
Clip stand_up() {
  Clip c = clip(1.4f);
  c.hips_pos = {{0, {0, 0.3f, 0}}, {0.5f, {0, 0.38f, 0.1f}}, {0.9f, {0, 0.62f, 0.05f}}, {1.4f, {0, kHip, 0}}};
  c.hips = {{0, {-80, 0, 0}}, {0.5f, {-30, 0, 0}}, {0.9f, {10, 0, 0}}, {1.4f, {0, 0, 0}}};
  c.spine = {{0, {0, 0, 0}}, {0.5f, {40, 0, 0}}, {0.9f, {25, 0, 0}}, {1.4f, {0, 0, 0}}};
  c.head = {{0, {-10, 0, 0}}, {0.5f, {-20, 0, 0}}, {1.4f, {0, 0, 0}}};
  c.arm_l = {{0, {-20, 0, -60}}, {0.5f, {20, 0, -30}}, {0.9f, {-20, 0, -20}}, {1.4f, {0, 0, -8}}};
  c.arm_r = {{0, {-20, 0, 60}}, {0.5f, {20, 0, 30}}, {0.9f, {-20, 0, 20}}, {1.4f, {0, 0, 8}}};
  c.leg_l = {{0, {0, 0, 0}}, {0.5f, {-100, 0, 0}}, {0.9f, {-40, 0, 0}}, {1.4f, {0, 0, 0}}};
  c.leg_r = {{0, {0, 0, 0}}, {0.5f, {-30, 0, 0}}, {0.9f, {-20, 0, 0}}, {1.4f, {0, 0, 0}}};
  c.events = {{1.35f, "ContinueWalk"}};
  return c;
}

// Cheering over the beaten player: fists pumped in turn, hopping.
Clip cheer() {
  Clip c = clip(0.8f);
  c.hips_pos = {{0, {0, kHip, 0}}, {0.2f, {0, kHip + 0.14f, 0}}, {0.4f, {0, kHip, 0}}, {0.6f, {0, kHip + 0.14f, 0}}, {0.8f, {0, kHip, 0}}};
  c.spine = still({-6, 0, 0}, 0.8f);
  c.head = still({-15, 0, 0}, 0.8f);
  c.arm_l = {{0, {0, 0, -165}}, {0.4f, {0, 0, -120}}, {0.8f, {0, 0, -165}}};
  c.arm_r = {{0, {0, 0, 120}}, {0.4f, {0, 0, 165}}, {0.8f, {0, 0, 120}}};
  c.leg_l = {{0, {0, 0, 0}}, {0.2f, {-20, 0, 0}}, {0.4f, {0, 0, 0}}, {0.8f, {0, 0, 0}}};
  c.leg_r = {{0, {0, 0, 0}}, {0.4f, {0, 0, 0}}, {0.6f, {-20, 0, 0}}, {0.8f, {0, 0, 0}}};
  return c;
}

Clip dance() {
  Clip c = clip(1.2f);
  c.hips_pos = {{0, {0, kHip, 0}}, {0.3f, {0, kHip - 0.08f, 0}}, {0.6f, {0, kHip, 0}}, {0.9f, {0, kHip - 0.08f, 0}}, {1.2f, {0, kHip, 0}}};
  c.hips = {{0, {0, -30, 0}}, {0.6f, {0, 30, 0}}, {1.2f, {0, -30, 0}}};
  c.spine = {{0, {0, 0, 12}}, {0.6f, {0, 0, -12}}, {1.2f, {0, 0, 12}}};
  c.head = {{0, {0, 0, -15}}, {0.6f, {0, 0, 15}}, {1.2f, {0, 0, -15}}};
  c.arm_l = {{0, {0, 0, -150}}, {0.3f, {-40, 0, -60}}, {0.6f, {0, 0, -150}}, {0.9f, {-40, 0, -60}}, {1.2f, {0, 0, -150}}};
  c.arm_r = {{0, {-40, 0, 60}}, {0.3f, {0, 0, 150}}, {0.6f, {-40, 0, 60}}, {0.9f, {0, 0, 150}}, {1.2f, {-40, 0, 60}}};
  c.leg_l = {{0, {0, 0, 0}}, {0.3f, {-35, 0, -10}}, {0.6f, {0, 0, 0}}, {1.2f, {0, 0, 0}}};
  c.leg_r = {{0, {0, 0, 0}}, {0.6f, {0, 0, 0}}, {0.9f, {-35, 0, 10}}, {1.2f, {0, 0, 0}}};
  return c;
}

// Overarm throw of what the right hand holds: raised, wound back over the shoulder and swung
// forward, the hand passing the shoulder's height as the held object leaves it (kHeldDelay).
Clip overarm_throw() {
  Clip c = clip(1.1f);
  const float out = kit::kHeldDelay;
  c.hips_pos = still({0, kHip - 0.02f, 0}, 1.1f);
  c.leg_l = {{0, {-10, 0, 0}}, {0.3f, {-16, 0, 0}}, {out, {-26, 0, 0}}, {1.1f, {-6, 0, 0}}};
  c.leg_r = {{0, {6, 0, 0}}, {0.3f, {14, 0, 0}}, {out, {10, 0, 0}}, {1.1f, {4, 0, 0}}};
  c.spine = {{0, {-4, 10, 0}}, {0.3f, {-14, 30, 0}}, {out, {16, -25, 0}}, {0.85f, {10, -15, 0}}, {1.1f, {0, 0, 0}}};
  c.head = {{0, {0, -10, 0}}, {0.3f, {-5, -25, 0}}, {out, {5, 20, 0}}, {1.1f, {0, 0, 0}}};
  c.arm_r = {{0, {-160, 0, 12}}, {0.3f, {-210, 0, 18}}, {out, {-95, 0, 6}}, {0.85f, {-55, 0, 10}}, {1.1f, {0, 0, 8}}};
  c.arm_l = {{0, {-30, 0, -20}}, {0.3f, {-70, 0, -30}}, {out, {-20, 0, -15}}, {1.1f, {0, 0, -8}}};
  return c;
}

// Down to the chair at the right side, the hand closing on it (SetChairParent), then up over
// the head (ThrowChair), held there until the throw.
Clip lift() {
  const float grab = kit::kLiftGrab, rise = grab + 0.2f, top = 1.35f, end = 1.5f;
  const kit::Reach& p = kit::kLiftGrabPose;
  Clip c = clip(end);
  const V3 stand{0, kHip, 0}, low{p.hips_pos.x, p.hips_pos.y + 0.04f, p.hips_pos.z};
  c.hips_pos = {{0, stand}, {grab, p.hips_pos}, {rise, low}, {top, stand}, {end, stand}};
  c.hips = {{0, {}}, {grab, p.hips}, {rise, p.hips}, {top, {}}, {end, {}}};
  c.spine = {{0, {}}, {grab, p.spine}, {rise, {p.spine.x * 0.7f, 0, p.spine.z * 0.7f}}, {top, {-8, 0, 0}}, {end, {-8, 0, 0}}};
  c.head = {{0, {}}, {grab, {30, 0, 10}}, {top, {-18, 0, 0}}, {end, {-18, 0, 0}}};
  c.arm_r = {{0, {0, 0, 8}}, {grab, p.arm_r}, {rise, {p.arm_r.x - 20, 0, p.arm_r.z}}, {top, {-172, 0, -6}}, {end, {-172, 0, -6}}};
  c.arm_l = {{0, {0, 0, -8}}, {grab, {-30, 0, -20}}, {top, {-172, 0, 8}}, {end, {-172, 0, 8}}};
  c.leg_l = {{0, {}}, {grab, {-22, 0, -4}}, {rise, {-18, 0, -4}}, {top, {}}, {end, {}}};
  c.leg_r = {{0, {}}, {grab, {16, 0, 6}}, {rise, {12, 0, 6}}, {top, {}}, {end, {}}};
  c.events = {{grab, "SetChairParent"}, {top, "ThrowChair"}};
  return c;
}

J transition(const std::string& from, const std::string& to, J when, float duration) {
  J t = {{"from", from}, {"to", to}};
  if (!when.is_null()) t["when"] = std::move(when);
  t["duration"] = duration;
  return t;
}
J is(const std::string& param, bool v = true) { return J::array({{{"param", param}, {"is", v}}}); }
J at_end(const std::string& from, const std::string& to, float duration) {
  J t = transition(from, to, nullptr, duration);
  t["exit_time"] = 1;
  return t;
}
J param(const std::string& name, const std::string& type) {
  J p = {{"name", name}, {"type", type}};
  if (type == "bool") p["default"] = false;
  return p;
}

// The figures' controller; `throws` adds the throw of a held object and the chair lift.
J controller(const Clip& attack, bool throws) {
  J params = J::array({param("walk", "bool"), param("run", "bool")});
  if (throws) params.push_back(param("lift", "bool"));
  for (const char* t : {"attack", "hit", "standUp", "idleX", "dance"}) params.push_back(param(t, "trigger"));
  if (throws) params.push_back(param("throw", "trigger"));
  J clips = {{"idle", clip_json(idle())},         {"walk", clip_json(stride(0.8f, 30, 4, 0.05f))},
             {"attack", clip_json(attack)},       {"hit", clip_json(hit())},
             {"standUp", clip_json(stand_up())},  {"idleX", clip_json(cheer())},
             {"dance", clip_json(dance())},       {"run", clip_json(stride(0.5f, 50, 14, 0.08f))}};
  std::vector<std::string> names = {"idle", "walk", "run", "attack", "hit", "standUp", "idleX", "dance"};
  if (throws) {
    clips["throw"] = clip_json(overarm_throw());
    clips["lift"] = clip_json(lift());
    names.push_back("throw");
    names.push_back("lift");
  }
  J states = J::array();
  for (const std::string& n : names) {
    // One-shot clips hold their last pose; the lift holds the chair overhead until the throw.
    const bool loop = n != "hit" && n != "standUp" && n != "throw" && n != "lift";
    states.push_back({{"name", n}, {"clip", n}, {"loop", loop}});
  }
  J tr = J::array();
  // Triggers win from any state; the walk and run bools only lead out of the standing states, so a
  // stand-up is never cut short by a walk flag left set.
  tr.push_back(transition("any", "hit", is("hit"), 0.05f));
  tr.push_back(transition("any", "standUp", is("standUp"), 0.1f));
  tr.push_back(transition("any", "attack", is("attack"), 0.12f));
  tr.push_back(transition("any", "idleX", is("idleX"), 0.2f));
  tr.push_back(transition("any", "dance", is("dance"), 0.2f));
  if (throws) tr.push_back(transition("any", "throw", is("throw"), 0.12f));
  tr.push_back(transition("idle", "run", is("run"), 0.15f));
  tr.push_back(transition("walk", "run", is("run"), 0.15f));
  tr.push_back(transition("run", "walk", is("run", false), 0.15f));
  tr.push_back(transition("idle", "walk", is("walk"), 0.15f));
  tr.push_back(transition("attack", "walk", is("walk"), 0.15f));
  tr.push_back(transition("walk", "idle", is("walk", false), 0.2f));
  if (throws) {
    // A walking figure has been disarmed or sent in: it never goes for the chair, and one that
    // lost its chair in the air walks on with empty hands.
    J when = is("lift");
    when.push_back({{"param", "walk"}, {"is", false}});
    tr.push_back(transition("idle", "lift", when, 0.2f));
    tr.push_back(transition("lift", "walk", is("walk"), 0.2f));
    tr.push_back(at_end("throw", "idle", 0.2f));
  }
  tr.push_back(at_end("hit", "idle", 0.2f));
  tr.push_back(at_end("standUp", "idle", 0.15f));
  return {{"parameters", params},
          {"clips", clips},
          {"layers", J::array({{{"name", "Base"}, {"weight", 1}, {"default", "idle"}, {"states", states}, {"transitions", tr}}})}};
}

// ---- The monsters ----

constexpr float kMonsterHip = kit::kMonsterHipHeight;
constexpr float kMonsterArm = 14;  // arms hang wide of the bulk

Clip monster_clip(float length) {
  Clip c = clip(length);
  c.hip = kMonsterHip;
  c.arm_out = kMonsterArm;
  return c;
}

// Heavy breathing, the head looking about, fists flexing out from the sides.
Clip monster_idle() {
  Clip c = monster_clip(2.4f);
  c.hips_pos = {{0, {0, kMonsterHip, 0}}, {1.2f, {0, kMonsterHip - 0.05f, 0}}, {2.4f, {0, kMonsterHip, 0}}};
  c.spine = {{0, {2, 0, 0}}, {1.2f, {8, 0, 0}}, {2.4f, {2, 0, 0}}};
  c.head = {{0, {-4, -10, 0}}, {1.2f, {2, 10, 0}}, {2.4f, {-4, -10, 0}}};
  c.arm_l = {{0, {-6, 0, -kMonsterArm}}, {1.2f, {-10, 0, -22}}, {2.4f, {-6, 0, -kMonsterArm}}};
  c.arm_r = {{0, {-6, 0, kMonsterArm}}, {1.2f, {-10, 0, 22}}, {2.4f, {-6, 0, kMonsterArm}}};
  return c;
}

// The right arm heaves the item it was handed back over the shoulder and hurls it; the item
// leaves the hand 0.65 s in, as the arm comes over.
Clip monster_throw() {
  Clip c = monster_clip(1.4f);
  c.hips_pos = {{0, {0, kMonsterHip, 0}}, {0.45f, {0, kMonsterHip - 0.08f, -0.1f}}, {0.65f, {0, kMonsterHip - 0.1f, 0.15f}},
                {1.4f, {0, kMonsterHip, 0}}};
  c.spine = {{0, {2, 0, 0}}, {0.45f, {-16, 35, 0}}, {0.65f, {20, -30, 0}}, {0.95f, {14, -20, 0}}, {1.4f, {2, 0, 0}}};
  c.head = {{0, {0, 0, 0}}, {0.45f, {-8, -25, 0}}, {0.65f, {6, 22, 0}}, {1.4f, {0, 0, 0}}};
  c.arm_r = {{0, {-40, 0, 20}}, {0.45f, {-205, 0, 25}}, {0.65f, {-100, 0, 8}}, {0.95f, {-50, 0, 12}},
             {1.4f, {-6, 0, kMonsterArm}}};
  c.arm_l = {{0, {-6, 0, -kMonsterArm}}, {0.45f, {-60, 0, -40}}, {0.65f, {-25, 0, -20}}, {1.4f, {-6, 0, -kMonsterArm}}};
  c.leg_l = still({-10, 0, -4}, 1.4f);
  c.leg_r = still({8, 0, 4}, 1.4f);
  return c;
}

// Struck: rocked back with the arms thrown up, then gathering itself; the end hands the fight
// back to the monster (ResetMonster).
Clip monster_hit() {
  Clip c = monster_clip(1.2f);
  c.hips_pos = {{0, {0, kMonsterHip, 0}}, {0.15f, {0, kMonsterHip - 0.12f, -0.25f}}, {0.6f, {0, kMonsterHip - 0.1f, -0.15f}},
                {1.2f, {0, kMonsterHip, 0}}};
  c.hips = {{0, {}}, {0.15f, {-8, 0, 0}}, {1.2f, {}}};
  c.spine = {{0, {2, 0, 0}}, {0.15f, {-30, 8, 6}}, {0.6f, {-18, 0, 0}}, {1.2f, {2, 0, 0}}};
  c.head = {{0, {}}, {0.15f, {-30, 0, 12}}, {0.6f, {-10, 0, -6}}, {1.2f, {}}};
  c.arm_l = {{0, {-6, 0, -kMonsterArm}}, {0.15f, {-60, 0, -75}}, {0.6f, {-30, 0, -40}}, {1.2f, {-6, 0, -kMonsterArm}}};
  c.arm_r = {{0, {-6, 0, kMonsterArm}}, {0.15f, {-60, 0, 75}}, {0.6f, {-30, 0, 40}}, {1.2f, {-6, 0, kMonsterArm}}};
  c.leg_l = {{0, {}}, {0.15f, {-20, 0, -6}}, {0.6f, {-12, 0, -4}}, {1.2f, {}}};
  c.leg_r = {{0, {}}, {0.15f, {12, 0, 6}}, {0.6f, {8, 0, 4}}, {1.2f, {}}};
  c.events = {{1.2f, "ResetMonster"}};
  return c;
}

// The legs' own layer: a side-step that keeps time with the sway, one leg out and back, then
// the other. Only the legs are keyed, so the body above plays the base layer.
J monster_side_step() {
  const float r = 16, lift = -10;
  const Keys left = {{0, {}}, {0.25f, {lift, 0, -r}}, {0.5f, {}}, {1.0f, {}}};
  const Keys right = {{0, {}}, {0.5f, {}}, {0.75f, {lift, 0, r}}, {1.0f, {}}};
  J tracks = J::array({{{"joint", "Hips/LegL"}, {"rotation", keys(left)}}, {{"joint", "Hips/LegR"}, {"rotation", keys(right)}}});
  return {{"length", 1.0f}, {"tracks", tracks}};
}

J monster_controller() {
  J params = J::array({param("throw", "trigger"), param("hit", "trigger")});
  J clips = {{"idle", clip_json(monster_idle())},
             {"throw", clip_json(monster_throw())},
             {"hit", clip_json(monster_hit())},
             {"sideStep", monster_side_step()}};
  J base_states = J::array({{{"name", "idle"}, {"clip", "idle"}, {"loop", true}},
                            {{"name", "throw"}, {"clip", "throw"}, {"loop", false}},
                            {{"name", "hit"}, {"clip", "hit"}, {"loop", false}}});
  J base_tr = J::array({transition("any", "hit", is("hit"), 0.05f), transition("any", "throw", is("throw"), 0.1f),
                        at_end("throw", "idle", 0.25f), at_end("hit", "idle", 0.2f)});
  J legs_states = J::array({{{"name", "sideStep"}, {"clip", "sideStep"}, {"loop", true}}});
  return {{"parameters", params},
          {"clips", clips},
          {"layers", J::array({{{"name", "Base"}, {"weight", 1}, {"default", "idle"}, {"states", base_states},
                                {"transitions", base_tr}},
                               {{"name", "Legs"}, {"weight", 1}, {"default", "sideStep"}, {"states", legs_states},
                                {"transitions", J::array()}}})}};
}

// The flying cash's burst: the notes spring out of the collect button to a ring, bounce to rest,
// and the end hands them to AnimateCash, which sends them to the cash panel.
J cash_burst_controller() {
  const V2 spots[] = {{-190, 150}, {0, 230}, {190, 140}, {-250, -20}, {240, 10}, {-140, -170}, {130, -190}, {10, -60}};
  constexpr float kOut = 0.3f, kRest = 0.55f, kEnd = 0.6f;
  J tracks = J::array();
  for (int i = 0; i < 8; ++i) {
    const V2 s = spots[i];
    const std::string joint = "Note" + std::to_string(i);
    const float late = 0.02f * float(i);  // each a moment after the last, so they fan out
    Keys at = {{0, {0, 0, 0}}}, size = {{0, {0.2f, 0.2f, 1}}};
    if (late > 0) at.push_back({late, {0, 0, 0}}), size.push_back({late, {0.2f, 0.2f, 1}});
    at.insert(at.end(), {{kOut + late * 0.5f, {s.x * 1.12f, s.y * 1.12f, 0}}, {kRest, {s.x, s.y, 0}}, {kEnd, {s.x, s.y, 0}}});
    size.insert(size.end(), {{kOut + late * 0.5f, {1.2f, 1.2f, 1}}, {kRest, {1, 1, 1}}, {kEnd, {1, 1, 1}}});
    tracks.push_back({{"joint", joint}, {"position", keys(at)}, {"scale", keys(size)}});
  }
  J clip = {{"length", kEnd}, {"tracks", tracks}, {"events", J::array({{{"time", kEnd - 0.02f}, {"method", "AnimateTheCash"}}})}};
  J states = J::array({{{"name", "burst"}, {"clip", "burst"}, {"loop", false}}});
  return {{"parameters", J::array()},
          {"clips", {{"burst", clip}}},
          {"layers", J::array({{{"name", "Base"}, {"weight", 1}, {"default", "burst"}, {"states", states},
                                {"transitions", J::array()}}})}};
}

}  // namespace

void build_animators(Output& out) {
  out.json("animators/cash_burst.json", cash_burst_controller());
  out.json("animators/simple.json", controller(punch(), false));
  out.json("animators/baseball.json", controller(swing(), false));
  out.json("animators/throw_objects.json", controller(punch(), true));
  out.json("animators/monster.json", monster_controller());
}

}  // namespace tbgen
