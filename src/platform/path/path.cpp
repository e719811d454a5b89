/*
 * Turns a list of points into a smooth curve and moves an object along it at a chosen speed. The
 * polynomials and distance tables are built on the first query and kept until set_points or
 * rebuild, so editing points alone leaves the old curve in use. A query goes from distance to
 * dense interval, then to a segment and fraction, where the polynomial is evaluated. The follower
 * stores its place as a distance, advances it each update and places its object through the path's
 * transform.
 */
#include "platform/path/path.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"

namespace tb {

TB_COMPONENT(SplinePath) {
  t.field("points", &SplinePath::points);
  // A path that goes nowhere never brings the player to its end.
  t.check(+[](const SplinePath& p) -> std::string {
    // Comparing with the first point is enough: if none differs from it, all coincide. An empty
    // list skips the loop and is rejected too.
    for (std::size_t i = 1; i < p.points.size(); ++i)
      if (math::distance(p.points[i], p.points[0]) > 1e-4f) return "";
    return "a path needs at least two distinct points";
  });
}

TB_COMPONENT(PathFollower) {
  t.field("path", &PathFollower::path);
  t.field("speed", &PathFollower::speed);
  t.field("turn_along_path", &PathFollower::turn_along_path);
}

namespace {
constexpr int kDenseSamples = 16;  // per segment, for measuring

// Square root of the chord length, so points 4 apart give 2. The floor keeps the tangent divisions
// finite when neighbouring points coincide.
float knot(Vec3 a, Vec3 b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); }
}  // namespace

// ---- SplinePath ----

void SplinePath::set_points(std::vector<Vec3> local_points) {
  points = std::move(local_points);
  rebuild();
}

void SplinePath::rebuild() {
  built_ = false;
  ensure_built();
}

void SplinePath::ensure_built() const {
  if (built_) return;
  // Set before the early return, so a path with too few points is not retried at each query. It
  // then has no segments and a zero step_, which the queries test for.
  built_ = true;
  segments_.clear();
  dense_.clear();
  table_.clear();
  length_ = step_ = 0;
  const std::size_t n = points.size();
  if (n < 2) return;

  // Centripetal Catmull-Rom in Hermite form, with mirrored end points so the curve starts and
  // ends on the first and last points.
  segments_.reserve(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Vec3 p1 = points[i], p2 = points[i + 1];
    // A missing neighbour is mirrored: p1 = 0 and p2 = 1 on an axis give p0 = -1, and the end
    // tangent becomes the chord p2 - p1.
    const Vec3 p0 = i > 0 ? points[i - 1] : 2.0f * p1 - p2;
    const Vec3 p3 = i + 2 < n ? points[i + 2] : 2.0f * p2 - p1;
    const float t01 = knot(p0, p1), t12 = knot(p1, p2), t23 = knot(p2, p3);
    // The factor t12 rescales the tangents from knot spacing to u in 0..1. Evenly spaced points on
    // a line give p2 - p1 for both.
    const Vec3 m1 = (p2 - p1) + t12 * ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12));
    const Vec3 m2 = (p2 - p1) + t12 * ((p3 - p2) / t23 - (p3 - p1) / (t12 + t23));
    segments_.push_back({2.0f * (p1 - p2) + m1 + m2, -3.0f * (p1 - p2) - 2.0f * m1 - m2, m1, p1});
  }

  // Measure densely (every dense interval lies inside one segment), then index the dense samples
  // by equal steps of distance so a lookup starts next to its answer.
  const std::size_t segs = segments_.size();
  dense_.assign(segs * kDenseSamples + 1, 0.0f);
  // Summed in double so that many short pieces do not lose precision on a long path.
  double total = 0;
  Vec3 prev = points[0];
  for (std::size_t k = 1; k < dense_.size(); ++k) {
    // The k - 1 assigns a shared boundary sample to the segment before it: k = 16 is segment 0 at
    // u = 1, k = 17 is segment 1 at u = 1/16.
    const std::size_t s = std::min(segs - 1, (k - 1) / kDenseSamples);
    const float u = float(k - s * kDenseSamples) / kDenseSamples;
    const Segment& g = segments_[s];
    const Vec3 p = ((g.a * u + g.b) * u + g.c) * u + g.d;
    total += glm::length(p - prev);
    dense_[k] = float(total);
    prev = p;
  }
  length_ = dense_.back();
  table_.resize(dense_.size());
  step_ = length_ / float(table_.size() - 1);
  std::uint32_t k = 0;
  // The wanted distance only grows, so k never moves back and the fill is one pass over both
  // arrays.
  for (std::size_t j = 0; j < table_.size(); ++j) {
    const float at = float(j) * step_;
    while (k + 2 < dense_.size() && dense_[k + 1] < at) ++k;
    table_[j] = k;
  }
}

float SplinePath::length() const {
  ensure_built();
  return length_;
}

// Callers must run ensure_built first. The step test also covers points that all coincide, where
// the length is zero.
float SplinePath::param_at(float distance) const {
  if (step_ <= 0) return 0;
  const float at = std::clamp(distance, 0.0f, length_);
  // The table entry lies at or before the answer, so the scan only goes forward. The min guards
  // the index at the far end.
  std::size_t k = table_[std::min(table_.size() - 1, std::size_t(at / step_))];
  while (k + 2 < dense_.size() && dense_[k + 1] < at) ++k;
  const float span = dense_[k + 1] - dense_[k];
  const float f = span > 0 ? std::clamp((at - dense_[k]) / span, 0.0f, 1.0f) : 0.0f;
  // Speed along the curve changes inside the interval; taking it as linear between the ends and
  // solving for the fraction keeps equal distances equal (a plain lerp is off by several percent).
  const std::size_t seg = std::min(segments_.size() - 1, k / kDenseSamples);
  const Segment& g = segments_[seg];
  const float u0 = float(k - seg * kDenseSamples) / kDenseSamples, u1 = u0 + 1.0f / kDenseSamples;
  const float v0 = glm::length((3.0f * g.a * u0 + 2.0f * g.b) * u0 + g.c);
  const float v1 = glm::length((3.0f * g.a * u1 + 2.0f * g.b) * u1 + g.c);
  float tau = f;
  // For v0 = 1, v1 = 3 and f = 0.5 this gives (sqrt(5) - 1) / 2, about 0.618: more than half the
  // parameter, because the slow part comes first. Nearly equal speeds keep f, since the division
  // would approach 0 / 0.
  if (std::abs(v1 - v0) > 1e-4f * (v0 + v1)) tau = (std::sqrt(v0 * v0 + f * (v1 * v1 - v0 * v0)) - v0) / (v1 - v0);
  return (float(k) + std::clamp(tau, 0.0f, 1.0f)) / kDenseSamples;
}

Vec3 SplinePath::point_at(float distance) const {
  ensure_built();
  if (segments_.empty()) return points.empty() ? Vec3(0) : points[0];
  const float param = param_at(distance);
  // At the path's end param equals the segment count, so the min selects the last segment with u =
  // 1.
  const std::size_t s = std::min(segments_.size() - 1, std::size_t(param));
  const float u = param - float(s);
  const Segment& g = segments_[s];
  return ((g.a * u + g.b) * u + g.c) * u + g.d;
}

Vec3 SplinePath::tangent_at(float distance) const {
  ensure_built();
  if (segments_.empty()) return math::kForward;
  const float param = param_at(distance);
  const std::size_t s = std::min(segments_.size() - 1, std::size_t(param));
  const float u = param - float(s);
  const Segment& g = segments_[s];
  const Vec3 d = math::normalized((3.0f * g.a * u + 2.0f * g.b) * u + g.c);
  // The derivative can vanish where points coincide; the direction from first to last point stands
  // in.
  return d != Vec3(0) ? d : math::normalized(points.back() - points.front());
}

Vec3 SplinePath::world_point_at(float distance) const { return transform().transform_point(point_at(distance)); }

Vec3 SplinePath::world_tangent_at(float distance) const {
  // Through the full matrix so a scaled path still turns the follower the right way.
  const Mat4 m = transform().local_to_world();
  // The zero w leaves out the translation, and scale changes the length, hence the second
  // normalising.
  return math::normalized(Vec3(m * Vec4(tangent_at(distance), 0)));
}

// ---- PathFollower ----

void PathFollower::set_path(SplinePath* next) {
  // All state is cleared before place(), which reads distance_. A null path leaves the object
  // where it is.
  path.reset(next);
  distance_ = 0;
  reached_end_ = false;
  paused_ = false;
  pause_in_ = -1;
  if (next) place();
}

void PathFollower::pause(float delay) {
  // A delay given while already paused is dropped, and the follower stays paused.
  if (delay > 0 && !paused_) {
    pause_in_ = delay;
    return;
  }
  paused_ = true;
  pause_in_ = -1;
}

void PathFollower::resume() {
  paused_ = false;
  pause_in_ = -1;
}

void PathFollower::on_start() {
  if (path) place();
}

void PathFollower::on_update() {
  SplinePath* p = path.get();
  if (!p || paused_ || reached_end_ || !p->object().active_in_hierarchy()) return;
  float dt = time::delta();
  if (pause_in_ >= 0) {
    // With 0.01 s left and a frame of 0.016 s, the follower still moves for 0.01 s. The pause flag
    // takes effect at the next update.
    if (dt >= pause_in_) {
      dt = pause_in_;
      paused_ = true;
      pause_in_ = -1;
    } else {
      pause_in_ -= dt;
    }
  }
  const double length = p->length();
  // Negative speed runs back to 0 and stays there without setting the end flag, which only the far
  // end sets.
  distance_ = std::clamp(distance_ + double(speed) * dt, 0.0, length);
  if (distance_ >= length) reached_end_ = true;
  place();
}

// Dereferences path unchecked, so each caller tests it first.
void PathFollower::place() {
  SplinePath& p = *path;
  const float d = float(distance_);
  transform().set_position(p.world_point_at(d));
  if (turn_along_path) transform().set_rotation(math::look_rotation(p.world_tangent_at(d)));
}

}  // namespace tb
