// Reading start values and writing a tween's state at a point of its time.
#include <algorithm>
#include <cmath>

#include "platform/random/random.h"
#include "platform/scene/fault.h"
#include "platform/tween/tween_system_internal.h"

namespace tb {

namespace {

// Compared with raw seconds in evaluate(), both for the end of the whole run and for the end of a
// single leg.
constexpr double kEpsilon = 1e-6;  // seconds: accumulated frame times land within this of an end

// Exact at both ends, so a tween lands on its goal bit for bit.
Vec4 mix(Vec4 a, Vec4 b, float e) {
  if (e == 1) return b;
  if (e == 0) return a;
  // e outside 0..1 extrapolates past a or b, which is how back and elastic curves overshoot.
  return a + (b - a) * e;
}

// The Quat constructor takes w first while from and to keep xyzw, so the order must be swapped
// here.
Quat to_quat(Vec4 v) { return Quat(v.w, v.x, v.y, v.z); }
Vec4 to_vec(Quat q) { return Vec4(q.x, q.y, q.z, q.w); }

// Uniform over the sphere: an even z and an even angle give even area. The max keeps rounding from
// handing sqrt a negative number.
Vec3 random_direction() {
  const float z = random::range_float(-1, 1);
  const float a = random::range_float(0, 2 * math::kPi);
  const float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

// v turned by `degrees` about a random axis square to it.
Vec3 turn(Vec3 v, float degrees) {
  // The cross product is square to v, but shrinks to nothing when the random direction is nearly
  // parallel to v. Normalizing that would be unstable, so a fixed axis takes over.
  Vec3 axis = glm::cross(v, random_direction());
  if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(v, std::abs(v.x) < 0.9f ? math::kRight : math::kUp);
  return math::angle_axis(degrees, math::normalized(axis)) * v;
}

}  // namespace

// Runs once the delay is over, or from kill(true), and stores where the target stands now. On
// false the tween has already been dropped and the caller must leave it alone.
bool TweenSystem::start(std::uint32_t i) {
  TweenSlot& s = slots_[i];
  Transform* t = s.subject.get();
  if (orphaned(s) || (s.kind != TweenKind::value && s.kind != TweenKind::sequence && !t)) {
    drop(i);
    return false;
  }
  switch (s.kind) {
    case TweenKind::move:
    case TweenKind::jump: s.from = Vec4(t->position(), 0); break;
    case TweenKind::move_axis: s.from.x = t->position()[s.axis]; break;
    case TweenKind::local_move_axis: s.from.x = t->local_position()[s.axis]; break;
    case TweenKind::local_move: s.from = Vec4(t->local_position(), 0); break;
    case TweenKind::scale: s.from = Vec4(t->local_scale(), 0); break;
    case TweenKind::rotate: s.from = to_vec(t->rotation()); break;
    case TweenKind::local_rotate: s.from = to_vec(t->local_rotation()); break;
    case TweenKind::shake_position:
      s.from = Vec4(t->local_position(), 0);
      build_shake(i);
      break;
    case TweenKind::shake_rotation:
      s.from = to_vec(t->local_rotation());
      build_shake(i);
      break;
    case TweenKind::value:
    case TweenKind::sequence: break;
  }
  // restart() leaves this set, so a replay reuses the same start values and the same shake path.
  slots_[i].started = true;
  return true;
}

void TweenSystem::build_shake(std::uint32_t i) {
  TweenCold& c = cold_[i];
  const ShakeOptions& o = c.shake;
  // One swing per vibration: 10 a second over 0.5 s gives 5. The minimum of 2 keeps n - 1 above
  // zero in the fade below.
  const int n = std::max(2, int(std::lround(o.vibrato * slots_[i].duration)));
  const bool full = o.mode == ShakeMode::full;
  const float randomness = std::clamp(o.randomness, 0.0f, 180.0f);
  const float deviation = full ? randomness : randomness * 0.25f;
  c.path.assign(std::size_t(n), Vec3(0));
  Vec3 dir = random_direction();
  for (int k = 0; k < n - 1; ++k) {
    if (k > 0) dir = turn(-dir, random::range_float(-deviation, deviation));
    // With n = 5 the fading lengths are 1, 0.75, 0.5 and 0.25. dir itself keeps unit length, so
    // the next turn starts from a clean direction.
    float length = o.fade_out ? 1 - float(k) / float(n - 1) : 1;
    if (full) length *= random::range_float(0.5f, 1);
    c.path[std::size_t(k)] = dir * length;
  }
  // The last swing returns to the start.
}

bool TweenSystem::evaluate(std::uint32_t i, double t) {
  TweenSlot& s = slots_[i];
  if (s.kind == TweenKind::sequence) return sequence_goto(i, t);
  const double d = s.duration;
  bool done = false;
  int leg = 0;
  double f = 1;
  // Three legs of 0.5 s are done from 1.5 s on, within the epsilon. f stays 1, so a yoyo with an
  // even count finishes at its start value. A zero duration is done at once, or holds at the end
  // when endless.
  if (s.loops >= 0 && t >= d * s.loops - kEpsilon) {
    done = true;
    leg = s.loops - 1;
  } else if (d > 0) {
    // A yoyo with d = 0.5 at t = 0.7 is in leg 1 at pos 0.2, so f = 0.4 and, running backwards, g
    // = 0.6. The cap keeps the int conversion from overflowing.
    const double legs = std::floor(t / d);
    leg = legs > 2e9 ? 2000000000 : int(legs);
    const double pos = t - legs * d;
    f = pos >= d - kEpsilon ? 1 : pos / d;
  }
  s.legs_done = done ? s.loops : leg;
  const bool backward = s.loop_type == LoopType::yoyo && (leg & 1);
  const float g = float(backward ? 1 - f : f);
  // The ends bypass the curve, so mix() gets exactly 0 or 1 whatever rounding ease() has.
  apply(i, g >= 1 ? 1.0f : g <= 0 ? 0.0f : ease(s.ease, g));
  return done;
}

void TweenSystem::apply(std::uint32_t i, float e) {
  TweenSlot& s = slots_[i];
  if (s.kind == TweenKind::value) {
    Vec4 v = mix(s.from, s.to, e);
    if (s.snapping) v = glm::round(v);
    // The setter may create tweens and make slots_ reallocate, so s must not be used after it. The
    // deque keeps this reference valid.
    const ValueSetter& setter = cold_[i].setter;
    if (setter) contain(s.link.get(), "tween value", [&] { setter(v); });
    return;
  }
  Transform* t = s.subject.get();
  if (!t) return;
  auto snap = [&](Vec3 v) { return s.snapping ? glm::round(v) : v; };
  switch (s.kind) {
    case TweenKind::move: t->set_position(snap(Vec3(mix(s.from, s.to, e)))); break;
    case TweenKind::local_move: t->set_local_position(snap(Vec3(mix(s.from, s.to, e)))); break;
    case TweenKind::scale: t->set_local_scale(snap(Vec3(mix(s.from, s.to, e)))); break;
    case TweenKind::move_axis:
    case TweenKind::local_move_axis: {
      const bool world = s.kind == TweenKind::move_axis;
      // The other two coordinates are read afresh on every update, so tweens on different axes can
      // run side by side.
      Vec3 p = world ? t->position() : t->local_position();
      float v = mix(s.from, s.to, e).x;
      p[s.axis] = s.snapping ? std::round(v) : v;
      if (world)
        t->set_position(p);
      else
        t->set_local_position(p);
      break;
    }
    case TweenKind::rotate:
    case TweenKind::local_rotate: {
      const Quat a = to_quat(s.from), b = to_quat(s.to);
      const Quat q = e == 1 ? b : e == 0 ? a : glm::slerp(a, b, e);  // overshoot allowed
      if (s.kind == TweenKind::rotate)
        t->set_rotation(q);
      else
        t->set_local_rotation(q);
      break;
    }
    case TweenKind::jump: {
      Vec3 p = Vec3(mix(s.from, s.to, e));
      // With 2 jumps, e = 0.25 gives x = 0.5 and phase 0.5, the top of the first arc: 4 * power *
      // 0.25 = power. Phase is forced to 0 from e = 1 on, so the landing adds no height.
      const float x = e * float(s.jumps);
      const float phase = e >= 1 ? 0 : x - std::floor(x);
      p.y += 4 * s.power * phase * (1 - phase);  // one arc per jump, `power` high at its top
      t->set_position(snap(p));
      break;
    }
    case TweenKind::shake_position:
    case TweenKind::shake_rotation: {
      const TweenCold& c = cold_[i];
      Vec3 offset(0);
      const std::size_t n = c.path.size();
      if (n > 0 && e > 0 && e < 1) {
        // With 5 swings, e = 0.5 gives x = 2.5: halfway from the end of swing 1 to the end of
        // swing 2. Swing 0 sets out from zero.
        const float x = e * float(n);
        const std::size_t k = std::min(n - 1, std::size_t(x));
        const float part = std::clamp(x - float(k), 0.0f, 1.0f);
        const Vec3 a = k == 0 ? Vec3(0) : c.path[k - 1];
        offset = a + (c.path[k] - a) * part;
      }
      // The path has unit scale; strength stretches it per axis. A zero offset writes the stored
      // rotation untouched, without a multiplication that could round it.
      offset *= c.strength;
      if (s.kind == TweenKind::shake_position)
        t->set_local_position(snap(Vec3(s.from) + offset));
      else
        t->set_local_rotation(offset == Vec3(0) ? to_quat(s.from) : to_quat(s.from) * math::euler(offset));
      break;
    }
    case TweenKind::value:
    case TweenKind::sequence: break;
  }
}

}  // namespace tb
