#pragma once
// Paths: a smooth curve through authored points, and a follower that rides it.
// Notes: SplinePath's points are local to its object; the curve passes through every point
//        (centripetal Catmull-Rom, so sharp corners neither loop nor overshoot). Distances are
//        measured along the curve in the object's local units; sampling at a distance costs the
//        same on a path of 20 points as on one of 2,000 (a uniform arc-length table).
//        The table is built on first use; after changing `points` call set_points() or rebuild().
//        PathFollower moves on game time in its update hook, only while it is enabled, not paused
//        and its path's object is active in the hierarchy; it faces along the curve (world up) and
//        stops at the path's end with reached_end() set. set_path() puts it at the new path's
//        start, following (not paused).
#include <cstdint>
#include <vector>

#include "platform/math/math.h"
#include "platform/scene/component.h"
#include "platform/scene/handle.h"

namespace tb {

class SplinePath : public Component {
 public:
  std::vector<Vec3> points;                      // authored control points, local; two or more

  void set_points(std::vector<Vec3> local_points);  // replace and rebuild
  void rebuild();                                // after editing `points` in place
  float length() const;                          // along the curve; 0 with fewer than two points
  Vec3 point_at(float distance) const;           // local; distance clamped to 0..length
  Vec3 tangent_at(float distance) const;         // local unit direction of travel
  Vec3 world_point_at(float distance) const;     // through the object's transform
  Vec3 world_tangent_at(float distance) const;

 private:
  struct Segment {
    Vec3 a, b, c, d;                             // p(u) = ((a u + b) u + c) u + d, u in 0..1
  };
  void ensure_built() const;
  float param_at(float distance) const;          // segment index + fraction

  mutable std::vector<Segment> segments_;
  mutable std::vector<float> dense_;             // length up to each of 16 samples per segment
  mutable std::vector<std::uint32_t> table_;     // dense interval holding each multiple of step_
  mutable float step_ = 0, length_ = 0;
  mutable bool built_ = false;
};

class PathFollower : public Component {
 public:
  Ref<SplinePath> path;                          // authored or set_path(); empty: stands still
  float speed = 1;                               // units per second along the path
  bool turn_along_path = true;                   // face the direction of travel

  void set_path(SplinePath* next);               // at its start, following, end flag cleared
  void pause(float delay = 0);                   // stop now, or after `delay` seconds of game time
  void resume();                                 // moves again; cancels a delayed pause
  bool is_paused() const { return paused_; }
  float get_speed() const { return speed; }
  void set_speed(float units_per_second) { speed = units_per_second; }
  float distance() const { return float(distance_); }  // travelled along the current path
  bool reached_end() const { return reached_end_; }

  void on_start() override;
  void on_update() override;

 private:
  void place();

  double distance_ = 0;
  float pause_in_ = -1;                          // seconds to a delayed pause, < 0 when none
  bool paused_ = false;
  bool reached_end_ = false;
};

}  // namespace tb
