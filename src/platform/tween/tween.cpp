// The public face of tween.h: makers, options and control on plain handles.
#include <algorithm>
#include <cmath>

#include "platform/tween/tween_system_internal.h"

namespace tb {

namespace {

TweenSystem& sys() { return TweenSystem::get(); }

// Creates the tween and stores only its end value; the start value is not set here, unlike in
// make_value(). One Vec4 serves every kind: a vector in xyz, a single number in x, a quaternion in
// all four.
Tween make(TweenKind kind, Transform& target, float duration, Vec4 to) {
  TweenSystem& s = sys();
  const std::uint32_t i = s.create(kind, duration, &target);
  s.slot(i).to = to;
  return s.handle(i);
}

// Both ends come from the caller and there is no target object, so the setter is the only way the
// value gets out.
Tween make_value(Vec4 from, Vec4 to, float duration, ValueSetter setter) {
  TweenSystem& s = sys();
  const std::uint32_t i = s.create(TweenKind::value, duration, nullptr);
  s.slot(i).from = from;
  s.slot(i).to = to;
  s.cold(i).setter = std::move(setter);
  return s.handle(i);
}

// A shake has no end value, so to is zero and the strength per axis takes its place.
Tween make_shake(TweenKind kind, Transform& target, float duration, Vec3 strength, const ShakeOptions& o) {
  Tween t = make(kind, target, duration, Vec4(0));
  TweenSystem& s = sys();
  s.cold(t.index()).strength = strength;
  s.cold(t.index()).shake = o;
  s.slot(t.index()).snapping = o.snapping;
  return t;
}

// Stored as x, y, z, w; code that rebuilds the quaternion must keep that order, as glm's
// constructor by default takes w first.
Vec4 quat_vec(Quat q) { return Vec4(q.x, q.y, q.z, q.w); }

}  // namespace

Tween Tween::move(Transform& target, Vec3 to, float duration) {
  return make(TweenKind::move, target, duration, Vec4(to, 0));
}

Tween Tween::move_axis(Transform& target, Axis axis, float to, float duration, Space space) {
  // The goal sits in x whichever axis moves, and the slot's axis says where it applies: y to 5 is
  // stored as (5, 0, 0, 0) with axis y.
  Tween t = make(space == Space::world ? TweenKind::move_axis : TweenKind::local_move_axis, target, duration,
                 Vec4(to, 0, 0, 0));
  sys().slot(t.index()).axis = std::uint8_t(axis);
  return t;
}

Tween Tween::local_move(Transform& target, Vec3 to, float duration) {
  return make(TweenKind::local_move, target, duration, Vec4(to, 0));
}

Tween Tween::scale(Transform& target, Vec3 to, float duration) {
  return make(TweenKind::scale, target, duration, Vec4(to, 0));
}

Tween Tween::scale(Transform& target, float to, float duration) { return scale(target, Vec3(to), duration); }

Tween Tween::rotate(Transform& target, Vec3 euler_to, float duration) {
  // A quaternion holds the end orientation, not a number of turns, so angles cannot ask for
  // several full spins.
  return rotate(target, math::euler(euler_to), duration);
}

Tween Tween::rotate(Transform& target, Quat to, float duration) {
  // Only a unit quaternion is a pure rotation, so the caller's is normalised before it is stored.
  return make(TweenKind::rotate, target, duration, quat_vec(glm::normalize(to)));
}

Tween Tween::local_rotate(Transform& target, Vec3 euler_to, float duration) {
  return local_rotate(target, math::euler(euler_to), duration);
}

Tween Tween::local_rotate(Transform& target, Quat to, float duration) {
  return make(TweenKind::local_rotate, target, duration, quat_vec(glm::normalize(to)));
}

Tween Tween::jump(Transform& target, Vec3 to, float power, int jumps, float duration, bool snapping) {
  Tween t = make(TweenKind::jump, target, duration, Vec4(to, 0));
  TweenSlot& s = sys().slot(t.index());
  s.power = power;
  // Zero or negative counts become 1, so the slot holds at least one jump.
  s.jumps = std::max(1, jumps);
  s.snapping = snapping;
  return t;
}

Tween Tween::shake_position(Transform& target, float duration, Vec3 strength, ShakeOptions options) {
  return make_shake(TweenKind::shake_position, target, duration, strength, options);
}

Tween Tween::shake_position(Transform& target, float duration, float strength, ShakeOptions options) {
  return shake_position(target, duration, Vec3(strength), options);
}

Tween Tween::shake_rotation(Transform& target, float duration, Vec3 strength_degrees, ShakeOptions options) {
  return make_shake(TweenKind::shake_rotation, target, duration, strength_degrees, options);
}

Tween Tween::shake_rotation(Transform& target, float duration, float strength_degrees, ShakeOptions options) {
  return shake_rotation(target, duration, Vec3(strength_degrees), options);
}

Tween Tween::value(int from, int to, float duration, InlineFunction<void(int)> setter) {
  return make_value(Vec4(float(from)), Vec4(float(to)), duration, [f = std::move(setter)](Vec4 v) {
    // An empty setter is allowed; the tween then runs with no output.
    if (f) f(int(std::lround(v.x)));
  });
}

Tween Tween::value(float from, float to, float duration, InlineFunction<void(float)> setter) {
  // The number is spread over all four components but only x is read back.
  return make_value(Vec4(from), Vec4(to), duration, [f = std::move(setter)](Vec4 v) {
    if (f) f(v.x);
  });
}

Tween Tween::value(Vec3 from, Vec3 to, float duration, InlineFunction<void(Vec3)> setter) {
  return make_value(Vec4(from, 0), Vec4(to, 0), duration, [f = std::move(setter)](Vec4 v) {
    if (f) f(Vec3(v));
  });
}

Tween Tween::value(Color from, Color to, float duration, InlineFunction<void(Color)> setter) {
  return make_value(from, to, duration, [f = std::move(setter)](Vec4 v) {
    if (f) f(v);
  });
}

Sequence Tween::sequence() {
  TweenSystem& s = sys();
  // Starts with length 0 and grows as tweens, intervals and callbacks are added.
  const std::uint32_t i = s.create(TweenKind::sequence, 0, nullptr);
  s.slot(i).ease = Ease::linear;
  return s.sequence_handle(i);
}

int Tween::kill_all(bool complete) { return sys().kill_all(complete); }
int Tween::kill_by_target(const void* target, bool complete) { return sys().kill_by_target(target, complete); }
int Tween::kill_by_target(const Transform& target, bool complete) {
  return sys().kill_by_target(static_cast<const void*>(&target), complete);
}
int Tween::active_count() { return sys().active_count(); }

// Options.
Tween Tween::set_ease(Ease curve) const {
  // For a handle whose tween is gone, find() gives null: options then change nothing, and the
  // handle is still returned so that a chain goes on.
  if (TweenSlot* s = sys().find(*this)) s->ease = curve;
  return *this;
}

Tween Tween::set_loops(int count, LoopType type) const {
  if (TweenSlot* s = sys().find(*this)) {
    // Any negative count means endless and is stored as -1, while 0 becomes 1, so the tween plays
    // at least one leg.
    s->loops = count < 0 ? -1 : std::max(1, count);
    s->loop_type = type;
  }
  return *this;
}

Tween Tween::set_delay(float seconds) const {
  if (TweenSlot* s = sys().find(*this)) {
    s->delay = std::max(0.0f, seconds);
    // Once started, the countdown is not touched; only the stored delay changes.
    if (!s->started) s->delay_left = s->delay;
  }
  return *this;
}

Tween Tween::set_unscaled(bool unscaled) const {
  if (TweenSlot* s = sys().find(*this)) s->unscaled = unscaled;
  return *this;
}

Tween Tween::set_auto_kill(bool auto_kill) const {
  if (TweenSlot* s = sys().find(*this)) s->auto_kill = auto_kill;
  return *this;
}

Tween Tween::set_target(const void* target) const {
  if (TweenSlot* s = sys().find(*this)) s->target = target;
  return *this;
}

Tween Tween::set_link(const Component& owner) const {
  if (TweenSlot* s = sys().find(*this)) {
    s->link.reset(const_cast<Component*>(&owner));
    // Stays true after the component is gone, when an empty link alone would look like one never
    // set.
    s->has_link = true;
  }
  return *this;
}

Tween Tween::on_update(InlineFunction<void()> callback) const {
  if (TweenSlot* s = sys().find(*this)) {
    // Must be read before the move on the next line, which takes the callback's content away.
    s->has_update = bool(callback);
    sys().cold(index_).on_update = std::move(callback);
  }
  return *this;
}

Tween Tween::on_complete(InlineFunction<void()> callback) const {
  // Replaces the earlier callback, if there was one, so only the last one set is called.
  if (sys().find(*this)) sys().cold(index_).on_complete = std::move(callback);
  return *this;
}

// Control.
void Tween::pause() const {
  // A tween inside a sequence ignores this, because the sequence sets its position.
  if (TweenSlot* s = sys().find(*this); s && !s->owner) s->playing = false;
}

void Tween::play() const {
  // A completed tween is not set playing again; restart() is the way back for it.
  if (TweenSlot* s = sys().find(*this); s && !s->owner && !s->complete) s->playing = true;
}

void Tween::restart() const {
  if (sys().find(*this)) sys().restart(index_);
}

void Tween::kill(bool complete) const {
  if (sys().find(*this)) sys().kill(index_, complete);
}

bool Tween::is_active() const { return sys().find(*this) != nullptr; }

bool Tween::is_playing() const {
  const TweenSlot* s = sys().find(*this);
  return s && s->playing && !s->complete;
}

bool Tween::is_complete() const {
  const TweenSlot* s = sys().find(*this);
  // Also false once the tween is gone, so false alone does not mean it is still running;
  // is_active() tells the two apart.
  return s && s->complete;
}

float Tween::duration() const {
  const TweenSlot* s = sys().find(*this);
  // The length of one leg, without delay or loops. For a sequence it is the timeline's length so
  // far.
  return s ? s->duration : 0.0f;
}


// Sequences.
namespace {
// Guards each sequence call below: they use index_ directly on the slots, which is valid only
// while the handle's tween is alive and really is a sequence.
bool is_sequence(const Tween& t) {
  const TweenSlot* s = sys().find(t);
  return s && s->kind == TweenKind::sequence;
}
}  // namespace

Sequence Sequence::append(Tween tween) const {
  // The -1 asks for the current end of the timeline.
  if (is_sequence(*this)) sys().add_to_sequence(index_, -1, false, tween);
  return *this;
}

Sequence Sequence::join(Tween tween) const {
  // The 0 is not used, since a join takes the start of the last tween added.
  if (is_sequence(*this)) sys().add_to_sequence(index_, 0, true, tween);
  return *this;
}

Sequence Sequence::insert(float at, Tween tween) const {
  // Clamped because a negative time would be taken as an append.
  if (is_sequence(*this)) sys().add_to_sequence(index_, std::max(0.0f, at), false, tween);
  return *this;
}

Sequence Sequence::append_interval(float seconds) const {
  // Adds empty time at the end with no entry: a sequence of 3 plus 0.5 puts the next append at
  // 3.5, while a join still starts with the last tween.
  if (is_sequence(*this)) sys().slot(index_).duration += std::max(0.0f, seconds);
  return *this;
}

Sequence Sequence::append_callback(InlineFunction<void()> callback) const {
  // Placed at the present end, so it adds no length and fires when the timeline gets there.
  if (is_sequence(*this)) sys().add_callback(index_, sys().slot(index_).duration, std::move(callback));
  return *this;
}

Sequence Sequence::insert_callback(float at, InlineFunction<void()> callback) const {
  // A time past the end lengthens the timeline: 5 in a sequence of 3 makes it 5.
  if (is_sequence(*this)) sys().add_callback(index_, std::max(0.0f, at), std::move(callback));
  return *this;
}

}  // namespace tb
