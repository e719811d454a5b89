// Levels from compact descriptions: a theme, a route and a few lines of scenery.
//
//   theme Theme1                    environment theme of the level
//   route 0 0, 0 14, 3 28, ...      control points (x z); the first is 0 0, heading +Z
//   width 3.5                       half width of the walkway (default 3.5)
//   walls all | walls 0 2           walls (layer 14) beside every route segment, or the listed ones
//   props crate 1.5 10, cone ...    loose props (layer 8): crate, barrel, cone, bench
//   pillars -3 30, 3 30             standing pillars (layer 14)
//   arch 5                          a gate over route point 5
//   sounds 2 0 30, 4 -3 40          sound trigger volumes: bank sound id, x z
//   group 2  E1 -1 9, E2 bat 1 11   a group on the segment from route point 2 to 3: opponents
//                                   (E1 E2 E3), x z across and along it; after the kind, what it
//                                   holds: "bat" swings a bat, "lamp" "vase" "chair" are thrown
//   civilians -4 8, 4 9             bystanders of the group above, x z on its segment
//   monster B1 2 9                  a boss level's monster (B1 or B2), x z, facing the start
//
// '#' starts a comment. Every line is optional except theme and route; a level with groups ends
// at a finish line after its last group. Throwers stand 8 to 11 from the stop, so what they throw
// is in the weapon's reach; only the first lamp a level rouses is thrown, so a level has one at
// most. A monster stands alone on an arena: its level has no groups.
//
// A group's segment carries, along it: the landing point (1.5), the trigger that stops the rig (3),
// the fighters, then the exit marker that jumps to the next group, or the finish line, and last the
// end point the rig walks to once the group is cleared. So the walk from any group reaches a
// marker before it runs out, and the rig never stands at a cleared group.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "gen/gen.h"

namespace tbgen {
namespace {

struct Prop {
  std::string kind;
  float x, z;
};

struct Fighter {
  std::string cat;
  std::string type;  // the OpponentController type it is dressed as; "" stays Simple
  float x = 0, z = 0;
  bool thrower() const { return type == "Lamp" || type == "Vass" || type == "Chair"; }
};

struct Monster {
  std::string cat;  // B1, B2
  float x = 0, z = 0;
};

struct Group {
  int point = 0;
  std::vector<Fighter> fighters;
  std::vector<V2> civilians;
};

struct Level {
  std::string theme;
  std::vector<V2> route;  // x, z
  float width = 3.5f;
  bool all_walls = false;
  std::vector<int> wall_segments;
  std::vector<Prop> props;
  std::vector<V2> pillars;
  std::vector<int> arches;
  std::vector<V3> sounds;  // id, x, z
  std::vector<Group> groups;
  std::optional<Monster> monster;  // a boss level's
};

// Along a group's segment, from its route point.
constexpr float kLanding = 1.5f, kStop = 3.0f, kFirstFighter = 6.0f;
constexpr float kExitPast = 3.0f;    // exit marker behind the farthest fighter
constexpr float kFinishPast = 4.0f;  // finish line behind the farthest fighter of the last group
constexpr float kEndPast = 2.5f;     // end point behind the exit marker or the finish line
constexpr float kThrowNear = 8, kThrowFar = 11;  // a thrower's distance from the stop
constexpr float kMonsterNear = 6, kMonsterFar = 11, kMonsterSide = 3;

float farthest(const Group& g) {
  float z = 0;
  for (const Fighter& f : g.fighters) z = std::max(z, f.z);
  return z;
}

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  const auto b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// "a b, c d" -> items of whitespace-separated words.
std::vector<std::vector<std::string>> items(const std::string& rest) {
  std::vector<std::vector<std::string>> out;
  std::stringstream all(rest);
  std::string item;
  while (std::getline(all, item, ',')) {
    std::stringstream words(item);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

std::string one_place(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", double(v));
  return text;
}

bool number(const std::string& s, float& out) {
  try {
    std::size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

bool parse(const std::string& text, Level& lv, std::string& error) {
  std::stringstream in(text);
  int line_no = 0, lamps = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto space = line.find_first_of(" \t");
    const std::string key = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_no) + ": " + what;
      return false;
    };
    auto point = [&](const std::vector<std::string>& w, std::size_t at, V2& p) {
      return w.size() == at + 2 && number(w[at], p.x) && number(w[at + 1], p.y);
    };
    if (key == "theme") {
      lv.theme = trim(rest);
    } else if (key == "route") {
      for (const auto& w : items(rest)) {
        V2 p;
        if (!point(w, 0, p)) return fail("a route point is two numbers");
        lv.route.push_back(p);
      }
    } else if (key == "width") {
      if (!number(trim(rest), lv.width) || lv.width <= 0) return fail("width is a positive number");
    } else if (key == "walls") {
      std::stringstream w(rest);
      for (std::string x; w >> x;) {
        float v;
        if (x == "all") lv.all_walls = true;
        else if (number(x, v)) lv.wall_segments.push_back(int(v));
        else return fail("walls takes 'all' or segment numbers");
      }
    } else if (key == "props") {
      for (const auto& w : items(rest)) {
        Prop p;
        V2 at;
        if (!point(w, 1, at)) return fail("a prop is a kind and two numbers");
        p.kind = w[0];
        if (p.kind != "crate" && p.kind != "barrel" && p.kind != "cone" && p.kind != "bench")
          return fail("unknown prop '" + p.kind + "'");
        p.x = at.x;
        p.z = at.y;
        lv.props.push_back(p);
      }
    } else if (key == "pillars") {
      for (const auto& w : items(rest)) {
        V2 p;
        if (!point(w, 0, p)) return fail("a pillar is two numbers");
        lv.pillars.push_back(p);
      }
    } else if (key == "sounds") {
      for (const auto& w : items(rest)) {
        V3 t;
        V2 at;
        if (w.size() != 3 || !number(w[0], t.x) || !point(w, 1, at)) return fail("a sound is an id and two numbers");
        t.y = at.x;
        t.z = at.y;
        lv.sounds.push_back(t);
      }
    } else if (key == "arch") {
      std::stringstream w(rest);
      for (std::string x; w >> x;) {
        float v;
        if (!number(x, v)) return fail("arch takes route point numbers");
        lv.arches.push_back(int(v));
      }
    } else if (key == "group") {
      std::stringstream head(rest);
      std::string at;
      head >> at;
      float p;
      if (!number(at, p) || p < 0 || p != std::floor(p)) return fail("a group starts with its route point");
      Group g;
      g.point = int(p);
      std::string tail;
      std::getline(head, tail);
      for (const auto& w : items(tail)) {
        Fighter f;
        V2 where;
        if ((w.size() != 3 && w.size() != 4) || !point(w, w.size() - 2, where))
          return fail("an opponent is a kind, maybe what it holds (bat, lamp, vase, chair), and two numbers");
        f.cat = w[0];
        if (f.cat != "E1" && f.cat != "E2" && f.cat != "E3") return fail("unknown fighter '" + f.cat + "'");
        if (w.size() == 4) {
          const std::string& held = w[1];
          if (held == "bat") f.type = "Baseball";
          else if (held == "lamp") f.type = "Lamp";
          else if (held == "vase") f.type = "Vass";
          else if (held == "chair") f.type = "Chair";
          else return fail("unknown held object '" + held + "' (bat, lamp, vase or chair)");
        }
        f.x = where.x;
        f.z = where.y;
        if (f.z < kFirstFighter) return fail("fighters stand at least 6 along their segment, clear of the stop");
        const float from_stop = std::hypot(f.x, f.z - kStop);
        if (f.thrower() && (from_stop < kThrowNear || from_stop > kThrowFar))
          return fail("a thrower stands 8 to 11 from the stop, not " + one_place(from_stop));
        if (f.type == "Lamp" && ++lamps > 1) return fail("only the first lamp a level rouses is thrown: one lamp a level");
        g.fighters.push_back(f);
      }
      if (g.fighters.empty()) return fail("a group needs fighters");
      lv.groups.push_back(g);
    } else if (key == "monster") {
      const auto w = items(rest);
      Monster m;
      V2 at;
      if (w.size() != 1 || !point(w[0], 1, at)) return fail("a monster is B1 or B2 and two numbers");
      m.cat = w[0][0];
      if (m.cat != "B1" && m.cat != "B2") return fail("unknown monster '" + m.cat + "'");
      m.x = at.x;
      m.z = at.y;
      if (m.z < kMonsterNear || m.z > kMonsterFar || std::abs(m.x) > kMonsterSide)
        return fail("a monster stands 6 to 11 ahead of the start and at most 3 to the side");
      if (lv.monster) return fail("a level has one monster");
      lv.monster = m;
    } else if (key == "civilians") {
      if (lv.groups.empty()) return fail("civilians follow their group");
      for (const auto& w : items(rest)) {
        V2 p;
        if (!point(w, 0, p)) return fail("a civilian is two numbers");
        lv.groups.back().civilians.push_back(p);
      }
    } else {
      return fail("unknown key '" + key + "'");
    }
  }
  if (lv.theme.empty()) return (error = "no theme", false);
  if (lv.route.size() < 2) return (error = "a route needs at least two points", false);
  if (lv.route[0].x != 0 || lv.route[0].y != 0) return (error = "the route starts at 0 0", false);
  for (int a : lv.arches)
    if (a < 0 || a >= int(lv.route.size())) return (error = "arch at a route point that does not exist", false);
  if (lv.monster && !lv.groups.empty()) return (error = "a monster's level has no groups", false);
  for (std::size_t i = 0; i < lv.groups.size(); ++i) {
    const Group& g = lv.groups[i];
    const std::string which = "group " + std::to_string(i + 1);
    if (g.point + 1 >= int(lv.route.size())) return (error = which + " needs a route segment after its point", false);
    if (i > 0 && g.point <= lv.groups[i - 1].point)
      return (error = which + " must stand on a later segment than the group before it", false);
    const V2 a = lv.route[std::size_t(g.point)], b = lv.route[std::size_t(g.point) + 1];
    const float need = farthest(g) + (i + 1 == lv.groups.size() ? kFinishPast : kExitPast) + kEndPast;
    if (std::hypot(b.x - a.x, b.y - a.y) < need)
      return (error = which + ": its segment is shorter than its fighters, marker and end point (" +
                      std::to_string(int(std::ceil(need))) + ")",
              false);
  }
  return true;
}

struct Look {
  std::string wall, cap, tile, edge;
};
Look look_of(const std::string& theme) {
  if (theme == "Theme2") return {"sand", "wall_cap", "path_tile", "crate_band"};
  if (theme == "Theme3") return {"ice", "snow", "snow", "ice"};
  if (theme == "Dark" || theme == "BossEnv") return {"rock", "enemy_dark", "rock", "enemy_dark"};
  return {"wall", "wall_cap", "path_tile", "path_edge"};
}

float yaw_deg(V2 a, V2 b) { return std::atan2(b.x - a.x, b.y - a.y) * 180.0f / 3.14159265f; }

Node box(const std::string& name, int layer, const std::string& material, V3 at, V3 size, float yaw,
         bool loose = false) {
  Node n = prim(name, "cube", material, at, size, {0, yaw, 0});
  n.layer(layer).comp("BoxCollider", {{"size", js(V3{1, 1, 1})}});
  if (loose) n.comp("Rigidbody", {{"mass", 1.0f}});
  return n;
}

Node prop(const Prop& p, int index) {
  const std::string name = p.kind + std::to_string(index);
  const float yaw = float((index * 37) % 60 - 30);
  Node n(name);
  n.layer(8).pos({p.x, 0, p.z}).euler({0, yaw, 0}).comp("Rigidbody", {{"mass", 1.0f}});
  auto collider = [&](V3 center, V3 size) {
    n.comp("BoxCollider", {{"center", js(center)}, {"size", js(size)}});
  };
  if (p.kind == "crate") {
    collider({0, 0.4f, 0}, {0.8f, 0.8f, 0.8f});
    n.child(prim("Box", "cube", "crate", {0, 0.4f, 0}, {0.8f, 0.8f, 0.8f}).layer(8))
        .child(prim("Band", "cube", "crate_band", {0, 0.4f, 0}, {0.84f, 0.16f, 0.84f}).layer(8));
  } else if (p.kind == "barrel") {
    collider({0, 0.5f, 0}, {0.7f, 1.0f, 0.7f});
    n.child(prim("Drum", "cylinder", "barrel", {0, 0.5f, 0}, {0.7f, 0.5f, 0.7f}).layer(8))
        .child(prim("Band", "cylinder", "barrel_band", {0, 0.7f, 0}, {0.73f, 0.05f, 0.73f}).layer(8));
  } else if (p.kind == "cone") {
    collider({0, 0.35f, 0}, {0.5f, 0.7f, 0.5f});
    n.child(prim("Base", "cube", "barrel_band", {0, 0.03f, 0}, {0.6f, 0.06f, 0.6f}).layer(8))
        // A stepped cone: three shrinking drums with a white band.
        .child(prim("Low", "cylinder", "cone", {0, 0.18f, 0}, {0.4f, 0.12f, 0.4f}).layer(8))
        .child(prim("Band", "cylinder", "wall_cap", {0, 0.36f, 0}, {0.3f, 0.06f, 0.3f}).layer(8))
        .child(prim("Mid", "cylinder", "cone", {0, 0.48f, 0}, {0.24f, 0.06f, 0.24f}).layer(8))
        .child(prim("Tip", "cylinder", "cone", {0, 0.6f, 0}, {0.14f, 0.07f, 0.14f}).layer(8));
  } else {
    collider({0, 0.45f, 0}, {1.6f, 0.9f, 0.6f});
    n.child(prim("Seat", "cube", "bench", {0, 0.45f, 0}, {1.6f, 0.12f, 0.6f}).layer(8))
        .child(prim("Back", "cube", "bench", {0, 0.85f, -0.26f}, {1.6f, 0.5f, 0.1f}).layer(8))
        .child(prim("LegL", "cube", "barrel_band", {-0.65f, 0.2f, 0}, {0.1f, 0.4f, 0.5f}).layer(8))
        .child(prim("LegR", "cube", "barrel_band", {0.65f, 0.2f, 0}, {0.1f, 0.4f, 0.5f}).layer(8));
  }
  return n;
}

// A marker the rig's trigger runs into; on layer 2 so the aim ray passes through it.
Node marker(const std::string& name, const std::string& tag, float z, float half_width) {
  Node n(name);
  n.tag(tag).layer(2).pos({0, 0, z})
      .comp("BoxCollider", {{"center", js(V3{0, 1, 0})}, {"size", js(V3{half_width * 2, 2, 0.6f})}, {"is_trigger", true}});
  return n;
}

// A copy of a template, placed in its parent's frame.
Node copy_of(const std::string& path, const std::string& name, V3 at, float yaw, J overrides = nullptr) {
  J j{{"template", path}, {"name", name}, {"transform", {{"position", js(at)}, {"euler", js(V3{0, yaw, 0})}}}};
  if (!overrides.is_null()) j["overrides"] = std::move(overrides);
  return Node::raw(std::move(j));
}

// The groups in route order; each stands in the frame of its segment (+z along it).
Node encounters(const std::string& level, const Level& lv) {
  Node all("Encounters");
  all.comp("OpponentsGroupsReferences");
  for (std::size_t i = 0; i < lv.groups.size(); ++i) {
    const Group& g = lv.groups[i];
    const bool last = i + 1 == lv.groups.size();
    const V2 a = lv.route[std::size_t(g.point)], b = lv.route[std::size_t(g.point) + 1];
    const std::string name = "Group" + std::to_string(i);
    const std::string at = level + "/Encounters/" + name + "/";
    const float marker_z = farthest(g) + (last ? kFinishPast : kExitPast);

    Node enemies("Enemies");
    enemies.comp("EnemiesHere");
    for (std::size_t f = 0; f < g.fighters.size(); ++f) {
      const Fighter& x = g.fighters[f];
      J dressed = nullptr;
      if (!x.type.empty()) dressed = J::array({{{"type", "OpponentController"}, {"fields", {{"opponentType", x.type}}}}});
      enemies.child(copy_of("Characters/" + x.cat, "Fighter" + std::to_string(f), {x.x, 0, x.z}, 180, dressed));
    }
    Node civilians("Civilians");
    J civ_paths = J::array();
    for (std::size_t c = 0; c < g.civilians.size(); ++c) {
      const std::string cn = "Civilian" + std::to_string(c);
      civilians.child(copy_of("Characters/Civilian", cn, {g.civilians[c].x, 0, g.civilians[c].y}, 180));
      civ_paths.push_back(at + "Civilians/" + cn);
    }
    Node end("EndPoint");
    end.pos({0, 0, marker_z + kEndPast});

    Node group(name);
    group.pos({a.x, 0, a.y}).euler({0, yaw_deg(a, b), 0})
        .comp("OpponentsgroupManager", {{"startPoint", at + "StartPoint"}, {"endPoint", at + "EndPoint"},
                                        {"civilians", civ_paths}})
        .child(marker("StartPoint", "startPoint", kLanding, 0.5f))
        .child(marker("Trigger", "groupTrigger", kStop, lv.width))
        .child(std::move(enemies))
        .child(std::move(civilians));
    if (last) group.child(copy_of("World/FinishLine", "FinishLine", {0, 0, marker_z}, 0));
    else group.child(marker("ExitPoint", "exitPoint", marker_z, lv.width));
    group.child(std::move(end));
    all.child(std::move(group));
  }
  return all;
}

// A boss level's ground: a round platform from the player to past the monster, ringed at the
// back by standing stones, all beyond the weapon's reach; the monster on it, facing the start.
Node arena(const Level& lv, const Look& look) {
  const Monster& m = *lv.monster;
  Node a("Arena");
  const float cz = m.z / 2 + 1, r = m.z + 4;
  // Over the route's tiles and clear of the scene's floor, so no two surfaces share a height.
  a.child(prim("Rim", "cylinder", look.edge, {0, -0.055f, cz}, {2 * r + 1, 0.05f, 2 * r + 1}))
      .child(prim("Platform", "cylinder", look.tile, {0, -0.015f, cz}, {2 * r, 0.05f, 2 * r}));
  for (int i = 0; i < 9; ++i) {
    const float angle = (-80 + 20 * float(i)) * 3.14159265f / 180.0f;
    const float h = 2.5f + float((i * 7) % 3);
    const V3 at{std::sin(angle) * (r - 0.8f), h / 2, cz + std::cos(angle) * (r - 0.8f)};
    a.child(prim("Stone" + std::to_string(i), "cube", look.wall, at, {1.1f, h, 0.9f}, {0, angle * 57.29578f + 8, 0}));
  }
  a.child(copy_of("Characters/Monster" + m.cat, "Monster", {m.x, 0, m.z}, 180));
  return a;
}

Node level_tree(const std::string& name, const Level& lv) {
  const Look look = look_of(lv.theme);
  Node path("Path");
  J points = J::array();
  for (V2 p : lv.route) points.push_back(js(V3{p.x, 0, p.y}));
  path.comp("SplinePath", {{"points", points}}).comp("SetFPS_Spline");

  Node floor("Floor");
  Node walls("Walls");
  for (std::size_t i = 0; i + 1 < lv.route.size(); ++i) {
    const V2 a = lv.route[i], b = lv.route[i + 1];
    const float len = std::hypot(b.x - a.x, b.y - a.y), yaw = yaw_deg(a, b);
    const V3 mid{(a.x + b.x) / 2, 0, (a.y + b.y) / 2};
    const std::string n = std::to_string(i);
    floor.child(prim("Edge" + n, "cube", look.edge, {mid.x, -0.06f, mid.z}, {lv.width * 2 + 0.6f, 0.1f, len}, {0, yaw, 0}));
    floor.child(prim("Tile" + n, "cube", look.tile, {mid.x, -0.03f, mid.z}, {lv.width * 2, 0.1f, len}, {0, yaw, 0}));
    bool wall = lv.all_walls;
    for (int s : lv.wall_segments) wall = wall || s == int(i);
    if (!wall) continue;
    const float r = yaw * 3.14159265f / 180.0f, side = lv.width + 0.5f;
    const float rx = std::cos(r), rz = -std::sin(r);  // the segment's right, in the ground plane
    for (int s : {-1, 1}) {
      const std::string w = (s < 0 ? "WallL" : "WallR") + n;
      const V3 at{mid.x + rx * side * s, 0.6f, mid.z + rz * side * s};
      walls.child(box(w, 14, look.wall, at, {0.4f, 1.2f, len * 0.92f}, yaw));
      walls.child(prim(w + "Cap", "cube", look.cap, {at.x, 1.25f, at.z}, {0.5f, 0.1f, len * 0.92f + 0.1f}, {0, yaw, 0})
                      .layer(14));
    }
  }
  for (std::size_t i = 1; i + 1 < lv.route.size(); ++i) {
    const V2 p = lv.route[i];
    floor.child(prim("Joint" + std::to_string(i), "cylinder", look.tile, {p.x, -0.03f, p.y},
                     {lv.width * 2, 0.05f, lv.width * 2}));
  }
  for (std::size_t i = 0; i < lv.pillars.size(); ++i) {
    const V2 p = lv.pillars[i];
    walls.child(box("Pillar" + std::to_string(i), 14, "pillar", {p.x, 1.5f, p.y}, {0.8f, 3.0f, 0.8f}, 0));
  }
  Node scenery("Scenery");
  for (std::size_t i = 0; i < lv.arches.size(); ++i) {
    const std::size_t at = std::size_t(lv.arches[i]);
    const V2 p = lv.route[at], q = lv.route[at + 1 < lv.route.size() ? at + 1 : at - 1];
    const float yaw = at + 1 < lv.route.size() ? yaw_deg(p, q) : yaw_deg(q, p);
    Node arch("Arch" + std::to_string(i));
    arch.pos({p.x, 0, p.y}).euler({0, yaw, 0});
    const float half = lv.width + 0.6f;
    arch.child(prim("PostL", "cube", look.wall, {-half, 2.0f, 0}, {0.6f, 4.0f, 0.6f}))
        .child(prim("PostR", "cube", look.wall, {half, 2.0f, 0}, {0.6f, 4.0f, 0.6f}))
        .child(prim("Beam", "cube", "podium", {0, 4.2f, 0}, {half * 2 + 1.0f, 0.6f, 0.7f}));
    scenery.child(std::move(arch));
  }
  for (std::size_t i = 0; i < lv.sounds.size(); ++i) {
    const V3 t = lv.sounds[i];
    Node trigger("SoundTrigger" + std::to_string(i));
    trigger.pos({t.y, 1.0f, t.z})
        .comp("BoxCollider", {{"size", js(V3{2.5f, 2.0f, 2.5f})}, {"is_trigger", true}})
        .comp("PlaySound", {{"soundId", int(t.x)}});
    scenery.child(std::move(trigger));
  }
  Node props("Props");
  for (std::size_t i = 0; i < lv.props.size(); ++i) props.child(prop(lv.props[i], int(i)));

  Node root(name);
  root.comp("LoadAndSetEnvironment", {{"EnvName", lv.theme}})
      .comp("LevelScript")
      .child(std::move(path))
      .child(std::move(floor))
      .child(std::move(walls))
      .child(std::move(props))
      .child(std::move(scenery));
  if (!lv.groups.empty()) root.child(encounters(name, lv));
  if (lv.monster) root.child(arena(lv, look));
  return root;
}

}  // namespace

bool build_level(const std::string& name, const std::string& description, Output& out, std::string& error,
                 const std::string& source) {
  Level lv;
  if (!parse(description, lv, error)) {
    error = (source.empty() ? name : source) + ": " + error;
    return false;
  }
  out.json("resources/FinalizedLevels/" + name + ".json", level_tree(name, lv).to_json());
  return true;
}

namespace {

const char* const kBossLevels[] = {"MonsterB1", "MonsterB2"};

// The descriptions: the levels in order, then the boss levels. The game loads levels by number,
// so a gap is an error, and the boss levels by name, so both must be there.
bool level_files(const std::string& levels_dir, std::vector<std::filesystem::path>& levels,
                 std::vector<std::filesystem::path>& bosses, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> numbered;
  for (const auto& e : fs::directory_iterator(levels_dir, ec)) {
    if (e.path().extension() != ".txt") continue;
    const std::string stem = e.path().stem().string();
    const bool boss = std::find(std::begin(kBossLevels), std::end(kBossLevels), stem) != std::end(kBossLevels);
    const bool level = stem.size() > 5 && stem.compare(0, 5, "Level") == 0 &&
                       stem.find_first_not_of("0123456789", 5) == std::string::npos;
    if (!boss && !level)
      return (error = e.path().filename().string() + " is neither LevelN.txt nor a boss level (MonsterB1.txt, MonsterB2.txt)",
              false);
    if (level) numbered.push_back(e.path());
  }
  if (ec) return (error = "cannot read " + levels_dir, false);
  for (std::size_t n = 1; n <= numbered.size(); ++n) {
    const fs::path want = fs::path(levels_dir) / ("Level" + std::to_string(n) + ".txt");
    if (std::find(numbered.begin(), numbered.end(), want) == numbered.end())
      return (error = "the level descriptions must be Level1.txt to Level" + std::to_string(numbered.size()) +
                      ".txt; " + want.filename().string() + " is missing",
              false);
    levels.push_back(want);
  }
  if (levels.empty()) return (error = "no level descriptions in " + levels_dir, false);
  for (const char* b : kBossLevels) {
    const fs::path want = fs::path(levels_dir) / (std::string(b) + ".txt");
    if (!fs::exists(want)) return (error = want.filename().string() + " is missing: boss levels are loaded by name", false);
    bosses.push_back(want);
  }
  return true;
}

}  // namespace

int count_levels(const std::string& levels_dir, std::string& error) {
  std::vector<std::filesystem::path> levels, bosses;
  return level_files(levels_dir, levels, bosses, error) ? int(levels.size()) : 0;
}

bool build_levels(const std::string& levels_dir, Output& out, std::string& error) {
  namespace fs = std::filesystem;
  std::vector<fs::path> levels, bosses;
  if (!level_files(levels_dir, levels, bosses, error)) return false;
  levels.insert(levels.end(), bosses.begin(), bosses.end());
  for (const fs::path& f : levels) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!build_level(f.stem().string(), text.str(), out, error, f.filename().string())) return false;
  }
  return true;
}

}  // namespace tbgen
