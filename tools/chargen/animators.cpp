// Animator controllers of the figures. Clips key the joints of chargen.h with absolute local
// values (hip height, Euler degrees); every clip keys every joint so a state change never leaves a
// limb where the last clip put it.
#include "chargen/chargen.h"

namespace tbgen {
namespace {

constexpr float kHip = 0.82f;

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

// One clip: rotations per joint, the hip's position, events.
struct Clip {
  float length = 0;
  Keys hips_pos, hips, spine, head, arm_l, arm_r, leg_l, leg_r;
  std::vector<std::pair<float, std::string>> events;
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
      {{"joint", "Hips"}, {"position", fill(c.hips_pos, {0, kHip, 0})}, {"rotation", fill(c.hips)}},
      {{"joint", "Hips/Spine"}, {"rotation", fill(c.spine)}},
      {{"joint", "Hips/Spine/Head"}, {"rotation", fill(c.head)}},
      {{"joint", "Hips/Spine/ArmL"}, {"rotation", fill(c.arm_l, {0, 0, -8})}},
      {{"joint", "Hips/Spine/ArmR"}, {"rotation", fill(c.arm_r, {0, 0, 8})}},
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

J transition(const std::string& from, const std::string& to, J when, float duration) {
  J t = {{"from", from}, {"to", to}};
  if (!when.is_null()) t["when"] = std::move(when);
  t["duration"] = duration;
  return t;
}
J is(const std::string& param, bool v = true) { return J::array({{{"param", param}, {"is", v}}}); }

J controller(const Clip& attack) {
  J params = J::array({{{"name", "walk"}, {"type", "bool"}, {"default", false}},
                       {{"name", "run"}, {"type", "bool"}, {"default", false}}});
  for (const char* t : {"attack", "hit", "standUp", "idleX", "dance"}) params.push_back({{"name", t}, {"type", "trigger"}});
  J clips = {{"idle", clip_json(idle())},         {"walk", clip_json(stride(0.8f, 30, 4, 0.05f))},
             {"attack", clip_json(attack)},       {"hit", clip_json(hit())},
             {"standUp", clip_json(stand_up())},  {"idleX", clip_json(cheer())},
             {"dance", clip_json(dance())},       {"run", clip_json(stride(0.5f, 50, 14, 0.08f))}};
  J states = J::array();
  for (const char* s : {"idle", "walk", "run", "attack", "hit", "standUp", "idleX", "dance"}) {
    const std::string n = s;
    const bool loop = n != "hit" && n != "standUp";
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
  tr.push_back(transition("idle", "run", is("run"), 0.15f));
  tr.push_back(transition("walk", "run", is("run"), 0.15f));
  tr.push_back(transition("run", "walk", is("run", false), 0.15f));
  tr.push_back(transition("idle", "walk", is("walk"), 0.15f));
  tr.push_back(transition("attack", "walk", is("walk"), 0.15f));
  tr.push_back(transition("walk", "idle", is("walk", false), 0.2f));
  J back = transition("hit", "idle", nullptr, 0.2f);
  back["exit_time"] = 1;
  tr.push_back(back);
  J up = transition("standUp", "idle", nullptr, 0.15f);
  up["exit_time"] = 1;
  tr.push_back(up);
  return {{"parameters", params},
          {"clips", clips},
          {"layers", J::array({{{"name", "Base"}, {"weight", 1}, {"default", "idle"}, {"states", states}, {"transitions", tr}}})}};
}

}  // namespace

void build_animators(Output& out) {
  out.json("animators/simple.json", controller(punch()));
  out.json("animators/baseball.json", controller(swing()));
}

}  // namespace tbgen
