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
//   vases 2 30, -2 31               standing vases that break (layer 18), x z
//   boxes -2 40 2 3 5, 6 52 2 2     stacks of loose crates: x z, rows, columns, and maybe fewer boxes
//   spinners 3 50 90                cutter wheels spinning on posts: x z, maybe the yaw they face
//   group 2  E1 -1 9, E2 bat 1 11   a group on the segment from route point 2 to 3: opponents
//                                   (E1 E2 E3), x z across and along it; after the kind, what it
//                                   holds: "bat" swings a bat, "lamp" "vase" "chair" are thrown
//   civilians -4 8, 4 9             bystanders of the group above, x z on its segment
//   trap 0 10 3                     an explosive drum among the group above: x z, blast range
//   ice -1 8.5, 1 8.5               ice blocks on a rack over the group above, x z; each bursts
//   barrier                         crates across the walkway before the group above
//   carrier 0 16                    the boss's truck past the last group, x z on its segment
//   obstacles 3 glass, 5.5 fence 1  what the truck smashes: distance along world +x, kind
//                                   (glass, fence, crates), maybe an offset along world z
//   monster B1 2 9                  a boss level's monster (B1 or B2), x z, facing the start
//
// '#' starts a comment. Every line is optional except theme and route; a level with groups ends
// at a finish line after its last group, or at the carrier. Throwers stand 8 to 11 from the stop,
// so what they throw is in the weapon's reach; only the first lamp a level rouses is thrown, so a
// level has one at most. A monster stands alone on an arena: its level has no groups.
//
// A group's segment carries, along it: the landing point (1.5), the trigger that stops the rig (3),
// the fighters, then the exit marker that jumps to the next group, or the finish line, and last the
// end point the rig walks to once the group is cleared. So the walk from any group reaches a
// marker before it runs out, and the rig never stands at a cleared group.
//
// Set pieces keep to what the game can play:
// - A blast works on the group the player stands at and counts out only that group's fighters, so
//   a drum or an ice block must reach a fighter of its own group and no other group's, and stand
//   out of the weapon's reach from every stop before its group's.
// - The drum's trigger rouses its fighters as the group's does: its group holds walkers only (a
//   thrower would throw twice), and one drum a group.
// - A barrier stops the walker in front of its crates (3) and its group's trigger moves to 8;
//   breaking it restarts the walker, which the first group does not use (the path carries the
//   player there), so no barrier stands before the first group.
// - The carrier replaces the finish line: a stop where the line would be, the truck in reach
//   ahead of it and out of reach of every other stop, its run along world +x meeting five
//   obstacles (the fifth ends the level) and passing clear of the player. No boss level has one.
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

struct Trap {
  V2 at;
  float range = 0;
  int line = 0;
};

struct Group {
  int point = 0;
  int line = 0;
  std::vector<Fighter> fighters;
  std::vector<V2> civilians;
  std::optional<Trap> trap;
  std::vector<V2> ice;
  int ice_line = 0;
  bool barrier = false;
};

struct Stack {
  V2 at;
  int rows = 1, cols = 1, count = 1;
};

struct Spinner {
  V2 at;
  float yaw = 0;
};

struct Obstacle {
  float along = 0, across = 0;  // from the carrier, along world +x and world z
  std::string kind;             // GlassPanel, Fence, CrateStack
};

struct Carrier {
  V2 at;  // on the last group's segment
  std::vector<Obstacle> run;
  int line = 0;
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
  std::vector<V2> vases;
  std::vector<Stack> stacks;
  std::vector<Spinner> spinners;
  std::vector<Group> groups;
  std::optional<Monster> monster;  // a boss level's
  std::optional<Carrier> carrier;  // the level's end instead of the finish line
};

// Along a group's segment, from its route point.
constexpr float kLanding = 1.5f, kStop = 3.0f, kFirstFighter = 6.0f;
constexpr float kExitPast = 3.0f;    // exit marker behind the farthest fighter
constexpr float kFinishPast = 4.0f;  // finish line behind the farthest fighter of the last group
constexpr float kEndPast = 2.5f;     // end point behind the exit marker or the finish line
constexpr float kThrowNear = 8, kThrowFar = 11;  // a thrower's distance from the stop
constexpr float kMonsterNear = 6, kMonsterFar = 11, kMonsterSide = 3;
// A barrier's crates stand between its stop (at kStop) and its group's trigger.
constexpr float kCrates = 5.8f, kBarrierStop = 8;
constexpr int kBreakers = 5;  // a barrier's trigger (content/physics/layers.json)
constexpr float kFightersPast = 3;  // fighters stand this far past their stop
// The weapon turns back 12 from the hand: what the player aims at stands within kInReach of the
// stop; what only its own group may set off stands beyond kOutOfReach of every earlier stop.
constexpr float kInReach = 11, kOutOfReach = 13.5f;
constexpr float kDrumHeight = 0.55f;                          // the drum's centre
constexpr float kIceHeight = 3.25f, kIceRange = 3.5f;         // an ice block's centre and blast
constexpr float kFigureTop = 1.9f, kFigureReach = 0.4f;       // a fighter's height and half width
constexpr float kCarrierNear = 4, kCarrierFar = 10;           // the truck's distance from its stop
constexpr float kCarrierLane = 1.7f;                          // its trigger's half depth and an obstacle's
constexpr float kCarrierFront = 2.2f;                         // its trigger's front, from its centre
constexpr float kRunClear = 2.5f;                             // the run passes the player this far off
constexpr int kCarrierObstacles = 5;

float stop_of(const Group& g) { return g.barrier ? kBarrierStop : kStop; }

float yaw_deg(V2 a, V2 b) { return std::atan2(b.x - a.x, b.y - a.y) * 180.0f / 3.14159265f; }

V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
float length(V2 v) { return std::hypot(v.x, v.y); }

// A group's segment frame: x across, z along, from its route point.
struct Frame {
  V2 origin;
  float yaw = 0;  // degrees
  V2 world(V2 local) const {
    const float r = yaw * 3.14159265f / 180.0f, c = std::cos(r), s = std::sin(r);
    return {origin.x + local.x * c + local.y * s, origin.y - local.x * s + local.y * c};
  }
  V2 forward() const { return world({0, 1}) - origin; }
};

Frame frame_of(const Level& lv, const Group& g) {
  const V2 a = lv.route[std::size_t(g.point)], b = lv.route[std::size_t(g.point) + 1];
  return {a, yaw_deg(a, b)};
}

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

bool check(const Level& lv, std::string& error);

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
        if (f.type == "Lamp" && ++lamps > 1) return fail("only the first lamp a level rouses is thrown: one lamp a level");
        g.fighters.push_back(f);
      }
      if (g.fighters.empty()) return fail("a group needs fighters");
      g.line = line_no;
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
    } else if (key == "trap") {
      if (lv.groups.empty()) return fail("a trap follows its group");
      Group& g = lv.groups.back();
      const auto w = items(rest);
      Trap t;
      if (w.size() != 1 || w[0].size() != 3 || !number(w[0][0], t.at.x) || !number(w[0][1], t.at.y) ||
          !number(w[0][2], t.range) || t.range <= 0)
        return fail("a trap is x z and a positive blast range");
      if (g.trap) return fail("one trap a group");
      for (const Fighter& f : g.fighters)
        if (f.thrower())
          return fail("a trap's group holds walkers only: its trigger and the group's both rouse them, and a thrower "
                      "would throw twice");
      t.line = line_no;
      g.trap = t;
    } else if (key == "ice") {
      if (lv.groups.empty()) return fail("ice blocks follow their group");
      Group& g = lv.groups.back();
      if (!g.ice.empty()) return fail("one ice line a group");
      for (const auto& w : items(rest)) {
        V2 p;
        if (!point(w, 0, p)) return fail("an ice block is two numbers");
        g.ice.push_back(p);
      }
      if (g.ice.empty()) return fail("ice needs blocks");
      g.ice_line = line_no;
    } else if (key == "barrier") {
      if (lv.groups.empty()) return fail("a barrier follows its group");
      if (!trim(rest).empty()) return fail("a barrier takes nothing: its crates span the walkway");
      if (lv.groups.size() == 1)
        return fail("no barrier before the first group: the path carries the player there, and breaking a barrier "
                    "only restarts the walker");
      if (lv.groups.back().barrier) return fail("one barrier a group");
      lv.groups.back().barrier = true;
    } else if (key == "vases") {
      for (const auto& w : items(rest)) {
        V2 p;
        if (!point(w, 0, p)) return fail("a vase is two numbers");
        lv.vases.push_back(p);
      }
    } else if (key == "boxes") {
      for (const auto& w : items(rest)) {
        Stack st;
        float rows = 0, cols = 0, count = -1;
        if ((w.size() != 4 && w.size() != 5) || !number(w[0], st.at.x) || !number(w[1], st.at.y) ||
            !number(w[2], rows) || !number(w[3], cols) || (w.size() == 5 && !number(w[4], count)))
          return fail("a stack of boxes is x z, rows, columns and maybe the number of boxes");
        if (rows < 1 || cols < 1 || rows > 6 || cols > 6 || rows != std::floor(rows) || cols != std::floor(cols))
          return fail("a stack has 1 to 6 rows and columns");
        if (count >= 0 && (count != std::floor(count) || count < 1)) return fail("a stack holds a whole number of boxes");
        st.rows = int(rows);
        st.cols = int(cols);
        st.count = count < 0 ? st.rows * st.cols : int(count);
        if (st.count > st.rows * st.cols)
          return fail("a stack of " + std::to_string(st.rows) + " x " + std::to_string(st.cols) + " holds at most " +
                      std::to_string(st.rows * st.cols) + " boxes, not " + std::to_string(st.count));
        lv.stacks.push_back(st);
      }
    } else if (key == "spinners") {
      for (const auto& w : items(rest)) {
        Spinner sp;
        if ((w.size() != 2 && w.size() != 3) || !number(w[0], sp.at.x) || !number(w[1], sp.at.y) ||
            (w.size() == 3 && !number(w[2], sp.yaw)))
          return fail("a spinner is two numbers and maybe the yaw it faces");
        lv.spinners.push_back(sp);
      }
    } else if (key == "carrier") {
      const auto w = items(rest);
      Carrier c;
      if (w.size() != 1 || !point(w[0], 0, c.at)) return fail("a carrier is two numbers");
      if (lv.carrier) return fail("a level has one carrier");
      c.line = line_no;
      // Five obstacles 2.4 apart from just ahead of the truck: glass, a fence, crates.
      const char* kinds[] = {"GlassPanel", "Fence", "CrateStack", "Fence", "GlassPanel"};
      for (int i = 0; i < kCarrierObstacles; ++i) c.run.push_back({3.2f + 2.4f * float(i), 0, kinds[i]});
      lv.carrier = c;
    } else if (key == "obstacles") {
      if (!lv.carrier) return fail("obstacles follow their carrier");
      std::vector<Obstacle> run;
      for (const auto& w : items(rest)) {
        Obstacle o;
        if ((w.size() != 2 && w.size() != 3) || !number(w[0], o.along) || (w.size() == 3 && !number(w[2], o.across)))
          return fail("an obstacle is a distance along world +x, a kind (glass, fence, crates) and maybe an offset");
        if (w[1] == "glass") o.kind = "GlassPanel";
        else if (w[1] == "fence") o.kind = "Fence";
        else if (w[1] == "crates") o.kind = "CrateStack";
        else return fail("unknown obstacle '" + w[1] + "' (glass, fence or crates)");
        run.push_back(o);
      }
      lv.carrier->run = run;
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
  return check(lv, error);
}

std::string at_line(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

V3 v3(V2 p, float y) { return {p.x, y, p.y}; }
float distance(V3 a, V3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// Nearest point of a standing figure to a blast at `at`.
float to_figure(V3 at, V2 feet) {
  const V3 body{feet.x, std::clamp(at.y, 0.0f, kFigureTop), feet.y};
  return std::max(0.0f, distance(at, body) - kFigureReach);
}

struct Stand {
  V2 at;            // world
  std::size_t before;  // the first group whose explosives it stands before (its own or the next)
};

// Where the player stands still, in route order: each barrier's stop, then its group's.
std::vector<Stand> stands(const Level& lv) {
  std::vector<Stand> out;
  for (std::size_t i = 0; i < lv.groups.size(); ++i) {
    const Frame f = frame_of(lv, lv.groups[i]);
    if (lv.groups[i].barrier) out.push_back({f.world({0, kStop}), i});
    out.push_back({f.world({0, stop_of(lv.groups[i])}), i + 1});
  }
  return out;
}

// A blast of `range` at `at` (group `own`'s frame position `local`): reaches one of its group's
// fighters, none of another's, stands in reach of its stop and out of reach of every earlier one.
bool check_blast(const Level& lv, std::size_t own, V2 local, float height, float range, int line,
                 const std::string& what, std::string& error) {
  const Frame f = frame_of(lv, lv.groups[own]);
  const V3 at = v3(f.world(local), height);
  bool reaches = false;
  for (std::size_t i = 0; i < lv.groups.size(); ++i) {
    const Frame fi = frame_of(lv, lv.groups[i]);
    for (const Fighter& x : lv.groups[i].fighters) {
      const float d = to_figure(at, fi.world({x.x, x.z}));
      if (i == own) reaches = reaches || d <= range;
      else if (d <= range + 0.5f)
        return (error = at_line(line, what + "'s blast would reach a fighter of group " + std::to_string(i + 1) +
                                          ", which it cannot count out"),
                false);
    }
  }
  if (!reaches)
    return (error = at_line(line, what + "'s blast of " + one_place(range) + " reaches no fighter of its group"), false);
  const float from_stop = std::hypot(local.x, local.y - stop_of(lv.groups[own]));
  if (from_stop > kInReach)
    return (error = at_line(line, what + " stands " + one_place(from_stop) + " from its stop, out of the weapon's reach (11)"),
            false);
  for (const Stand& s : stands(lv))
    if (s.before <= own && std::hypot(at.x - s.at.x, at.z - s.at.y) < kOutOfReach)
      return (error = at_line(line, what + " is in the weapon's reach from a stop before its group's: it must stand " +
                                        one_place(kOutOfReach) + " from it"),
              false);
  return true;
}

bool check_carrier(const Level& lv, std::string& error) {
  const Carrier& c = *lv.carrier;
  auto fail = [&](const std::string& what) { return (error = at_line(c.line, what), false); };
  if (lv.monster) return fail("a boss level ends with its monster, not a carrier");
  if (lv.groups.empty()) return fail("a carrier ends a level of groups: it stands past the last one");
  if (c.line < lv.groups.back().line) return fail("the carrier follows the last group");
  const Group& g = lv.groups.back();
  const Frame f = frame_of(lv, g);
  const V2 stop = f.world({0, farthest(g) + kFinishPast}), truck = f.world(c.at);
  const float near = length(truck - stop);
  if (near < kCarrierNear || near > kCarrierFar || c.at.y < farthest(g) + kFinishPast)
    return fail("the carrier stands 4 to 10 past its stop (z " + one_place(farthest(g) + kFinishPast) +
                "), in the weapon's reach, not " + one_place(near));
  int met = 0;
  float run_end = 0;
  for (const Obstacle& o : c.run)
    if (o.along > kCarrierFront && std::abs(o.across) <= kCarrierLane) {
      ++met;
      run_end = std::max(run_end, o.along);
    }
  if (met < kCarrierObstacles)
    return fail("the carrier's run along world +x meets " + std::to_string(met) + " obstacles; it needs " +
                std::to_string(kCarrierObstacles) + " to end the level");
  // The run from the truck to its last obstacle passes the player at a distance.
  const float px = std::clamp(stop.x, truck.x, truck.x + run_end);
  if (std::hypot(stop.x - px, stop.y - truck.y) < kRunClear)
    return fail("the carrier's run along world +x passes over the player's stop");
  for (const Stand& s : stands(lv))
    if (length(truck - s.at) < kOutOfReach)
      return fail("the carrier is in the weapon's reach from a stop before its own: it must stand " +
                  one_place(kOutOfReach) + " from it");
  return true;
}

bool check(const Level& lv, std::string& error) {
  for (std::size_t i = 0; i < lv.groups.size(); ++i) {
    const Group& g = lv.groups[i];
    const std::string which = "group " + std::to_string(i + 1);
    auto fail = [&](const std::string& what) { return (error = at_line(g.line, what), false); };
    if (g.point + 1 >= int(lv.route.size())) return fail(which + " needs a route segment after its point");
    if (i > 0 && g.point <= lv.groups[i - 1].point)
      return fail(which + " must stand on a later segment than the group before it");
    const float stop = stop_of(g);
    for (const Fighter& x : g.fighters) {
      if (x.z < stop + kFightersPast)
        return fail(g.barrier ? "fighters behind a barrier stand at least 11 along their segment, past its crates"
                              : "fighters stand at least 6 along their segment, clear of the stop");
      const float from_stop = std::hypot(x.x, x.z - stop);
      if (x.thrower() && (from_stop < kThrowNear || from_stop > kThrowFar))
        return fail("a thrower stands 8 to 11 from the stop, not " + one_place(from_stop));
    }
    const V2 a = lv.route[std::size_t(g.point)], b = lv.route[std::size_t(g.point) + 1];
    const float need = farthest(g) + (i + 1 == lv.groups.size() ? kFinishPast : kExitPast) + kEndPast;
    if (std::hypot(b.x - a.x, b.y - a.y) < need)
      return fail(which + ": its segment is shorter than its fighters, marker and end point (" +
                  std::to_string(int(std::ceil(need))) + ")");
  }
  for (std::size_t i = 0; i < lv.groups.size(); ++i) {
    const Group& g = lv.groups[i];
    if (g.trap && !check_blast(lv, i, g.trap->at, kDrumHeight, g.trap->range, g.trap->line, "a trap", error))
      return false;
    for (V2 p : g.ice)
      if (!check_blast(lv, i, p, kIceHeight, kIceRange, g.ice_line, "an ice block", error)) return false;
  }
  return !lv.carrier || check_carrier(lv, error);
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

// A copy of a template that the level gives more: `extra`'s components and children are added to
// the copy's own.
Node copy_with(const std::string& path, const std::string& name, V3 at, float yaw, const Node& extra) {
  J j = copy_of(path, name, at, yaw).to_json();
  const J more = extra.to_json();
  for (const char* key : {"components", "children"})
    if (more.contains(key)) j[key] = more[key];
  return Node::raw(std::move(j));
}

// A stop on the route (layer 12); a "block" stop takes its blocker away when the player gets there.
Node block_stop(const std::string& name, float z, float half_width, const std::string& blocker) {
  Node n(name);
  n.tag("block").layer(12).pos({0, 0, z})
      .comp("BoxCollider", {{"center", js(V3{0, 1, 0})}, {"size", js(V3{half_width * 2, 2, 0.6f})}, {"is_trigger", true}})
      .comp("RemoveBlocker", {{"blocker", blocker}});
  return n;
}

// An invisible panel that turns the weapon back until the player stands at its stop.
Node blocker(V3 at, float yaw, V3 size) {
  Node n("Blocker");
  n.layer(20).pos(at).euler({0, yaw, 0}).comp("BoxCollider", {{"center", js(V3{0, size.y / 2, 0})}, {"size", js(size)}});
  return n;
}

// The drum among its group, guarding the group's fighters; its trigger lies on the group's stop,
// in the drum's unscaled frame.
Node trap(const std::string& at, const Trap& t, float stop, float half_width) {
  const V3 s = kExplosiveScale;
  Node trigger("Trigger");
  trigger.tag("explosiveTrigger").layer(2)
      .pos({-t.at.x / s.x, -kDrumHeight / s.y, (stop - t.at.y) / s.z})
      .scale({1 / s.x, 1 / s.y, 1 / s.z})
      .comp("BoxCollider", {{"center", js(V3{0, 1, 0})}, {"size", js(V3{half_width * 2, 2, 0.6f})}, {"is_trigger", true}});
  Node extra("Trap");
  extra.comp("explosion", {{"range", t.range}, {"force", 5.0f}, {"enemies", at + "Enemies"}}).child(std::move(trigger));
  return copy_with("SetPieces/Explosive", "Trap", {t.at.x, kDrumHeight, t.at.y}, 0, extra);
}

// Ice blocks on a steel rack over the group, the rack spanning the walkway.
Node ice_rack(const std::vector<V2>& blocks, float half_width) {
  float x0 = -(half_width - 0.3f), x1 = half_width - 0.3f, z0 = blocks[0].y, z1 = blocks[0].y;
  for (V2 b : blocks) {
    x0 = std::min(x0, b.x - 0.7f);
    x1 = std::max(x1, b.x + 0.7f);
    z0 = std::min(z0, b.y);
    z1 = std::max(z1, b.y);
  }
  const float top = kIceHeight - 0.56f, z = (z0 + z1) / 2, depth = z1 - z0 + 1.3f;
  Node rack("IceRack");
  rack.child(box("Beam", 20, "rack_steel", {(x0 + x1) / 2, top - 0.12f, z}, {x1 - x0 + 0.3f, 0.24f, depth}, 0))
      .child(prim("Frost", "cube", "snow", {(x0 + x1) / 2, top - 0.25f, z}, {x1 - x0 + 0.34f, 0.04f, depth + 0.04f}));
  for (float x : {x0, x1}) {
    const std::string side = x < 0 ? "L" : "R";
    rack.child(box("Post" + side, 20, "rack_steel", {x, (top - 0.24f) / 2, z}, {0.22f, top - 0.24f, 0.22f}, 0))
        .child(prim("Foot" + side, "cube", "post_dark", {x, 0.06f, z}, {0.5f, 0.12f, 0.5f}));
  }
  for (std::size_t i = 0; i < blocks.size(); ++i)
    rack.child(copy_of("SetPieces/IceBlock", "Ice" + std::to_string(i), {blocks[i].x, kIceHeight, blocks[i].y},
                       float(int(i) * 23 % 17) - 8));
  return rack;
}

// Crates across the walkway: the stop in front of them, a panel that keeps the weapon off them
// until the player stands there, the trigger the weapon breaks them by, two rows of crates.
void barrier(Node& group, const std::string& at, float half_width) {
  const std::string base = at + "Barrier/";
  group.child(block_stop("BlockStop", kStop, half_width, base + "Blocker"));
  Node crates("Crates");
  const int n = std::max(2, int(std::floor(half_width * 2 / 1.0f)));
  int k = 0;
  for (int row = 0; row < 2; ++row) {
    const int in_row = row == 0 ? n : std::max(1, n - 3);
    for (int c = 0; c < in_row; ++c, ++k) {
      const float x = (float(c) - float(in_row - 1) / 2) * 1.0f;
      crates.child(copy_of("SetPieces/BarrierCrate", "Crate" + std::to_string(k), {x, 0.49f + 0.97f * float(row), 0},
                           float((k * 29) % 13) - 6));
    }
  }
  // On a layer of its own that ignores the crates it encloses: it waits for the weapon only, and
  // every crate in it would otherwise be a pair tested at every step for as long as the barrier stands.
  Node breaker("Breaker");
  breaker.layer(kBreakers).comp("BoxCollider", {{"center", js(V3{0, 1.0f, -0.15f})}, {"size", js(V3{float(n) + 0.4f, 2.0f, 1.3f})},
                               {"is_trigger", true}})
      .comp("DestroyTriggerScript", {{"cratesParent", base + "Crates"}});
  Node b("Barrier");
  b.pos({0, 0, kCrates})
      .child(blocker({0, 0, -0.95f}, 0, {float(n) + 0.6f, 2.6f, 0.2f}))
      .child(std::move(breaker))
      .child(std::move(crates));
  group.child(std::move(b));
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

    Node trigger = marker("Trigger", "groupTrigger", stop_of(g), lv.width);
    if (!g.ice.empty()) trigger.comp("iceBlockGroup");
    Node group(name);
    group.pos({a.x, 0, a.y}).euler({0, yaw_deg(a, b), 0})
        .comp("OpponentsgroupManager", {{"startPoint", at + "StartPoint"}, {"endPoint", at + "EndPoint"},
                                        {"civilians", civ_paths}})
        .child(marker("StartPoint", "startPoint", kLanding, 0.5f))
        .child(std::move(trigger))
        .child(std::move(enemies))
        .child(std::move(civilians));
    if (g.barrier) barrier(group, at, lv.width);
    if (g.trap) group.child(trap(at, *g.trap, stop_of(g), lv.width));
    if (!g.ice.empty()) group.child(ice_rack(g.ice, lv.width));
    if (last && lv.carrier) group.child(block_stop("BlockStop", marker_z, lv.width, level + "/CarrierRun/Blocker"));
    else if (last) group.child(copy_of("World/FinishLine", "FinishLine", {0, 0, marker_z}, 0));
    else group.child(marker("ExitPoint", "exitPoint", marker_z, lv.width));
    group.child(std::move(end));
    all.child(std::move(group));
  }
  return all;
}

// The boss's truck past the last group, unturned in the world so it drives along world +x, with
// its run: the obstacles, the flags they light beside them (on the side away from the player)
// and the panel that keeps the weapon off the truck until the player stands at its stop.
void carrier(Node& root, const std::string& level, const Level& lv) {
  const Carrier& c = *lv.carrier;
  const Group& g = lv.groups.back();
  const Frame f = frame_of(lv, g);
  const V2 truck = f.world(c.at), stop = f.world({0, farthest(g) + kFinishPast});
  Node drive("Carrier");
  drive.comp("MoveObject",
             {{"moveSpeed", 5.0f}, {"finishLine", level + "/CarrierRun/Flags"}, {"chair", level + "/Carrier/Throne"},
              {"kinemeticPoint", level + "/Carrier/Cargo"}},
             false);
  root.child(copy_with("SetPieces/Carrier", "Carrier", v3(truck, 0), 0, drive));

  Node obstacles("Obstacles"), flags("Flags");
  for (std::size_t i = 0; i < c.run.size(); ++i) {
    const Obstacle& o = c.run[i];
    const V2 at{truck.x + o.along, truck.y + o.across};
    obstacles.child(copy_of("SetPieces/" + o.kind, "Obstacle" + std::to_string(i), v3(at, 0), 0));
    if (i + 1 >= c.run.size()) continue;  // the last one ends the run; it lights nothing
    const float away = std::abs(at.y + 1.8f - stop.y) > std::abs(at.y - 1.8f - stop.y) ? 1.8f : -1.8f;
    flags.child(copy_of("SetPieces/CarrierFlag", "Flag" + std::to_string(i), {at.x, 0, at.y + away}, away > 0 ? -90.0f : 90.0f));
  }
  const V2 to = truck - stop;
  const float d = length(to);
  Node run("CarrierRun");
  run.child(std::move(obstacles))
      .child(std::move(flags))
      .child(blocker({truck.x - to.x / d * 2.2f, 0, truck.y - to.y / d * 2.2f}, yaw_deg(stop, truck), {5.0f, 3.0f, 0.2f}));
  root.child(std::move(run));
}

// Standing breakables, stacks of loose crates and spinners, in world x z.
Node set_dressing(const Level& lv) {
  Node n("SetDressing");
  for (std::size_t i = 0; i < lv.vases.size(); ++i)
    n.child(copy_of("SetPieces/Vase", "Vase" + std::to_string(i), v3(lv.vases[i], 0), float(int(i) * 47 % 90)));
  for (std::size_t i = 0; i < lv.stacks.size(); ++i) {
    const Stack& st = lv.stacks[i];
    Node stack("Stack" + std::to_string(i));
    stack.pos(v3(st.at, 0)).comp("Crates", {{"rows", st.rows}, {"cols", st.cols}});
    int k = 0;
    for (int r = 0; r < st.rows && k < st.count; ++r) {
      const int in_row = std::min(st.cols, st.count - r * st.cols);
      for (int c = 0; c < in_row; ++c, ++k) {
        const float x = (float(c) - float(in_row - 1) / 2) * 0.84f;
        stack.child(copy_of("SetPieces/BoxCrate", "Box" + std::to_string(k), {x, 0.41f + 0.82f * float(r), 0},
                            float((k * 31) % 11) - 5));
      }
    }
    n.child(std::move(stack));
  }
  for (std::size_t i = 0; i < lv.spinners.size(); ++i)
    n.child(copy_of("SetPieces/CutterWheel", "Spinner" + std::to_string(i), v3(lv.spinners[i].at, 0), lv.spinners[i].yaw));
  return n;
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
  if (!lv.vases.empty() || !lv.stacks.empty() || !lv.spinners.empty()) root.child(set_dressing(lv));
  if (!lv.groups.empty()) root.child(encounters(name, lv));
  if (lv.carrier) carrier(root, name, lv);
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
