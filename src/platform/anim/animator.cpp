/*
 * Plays controller assets on the joints under each animator's object. Once a frame AnimationSystem
 * walks its list of enabled animators, judges from the camera how much of each can be seen, and
 * has evaluate advance the layers, gather crossed events, take transitions and write the pose.
 * Events are only collected during that walk and dispatched after it, so handlers run when every
 * animator has finished moving. Run state is built lazily: whatever changes parameters or layers
 * goes through ensure_bound first, which rebuilds when the controller field no longer matches
 * bound_. Clip samples are shared by all animators within one frame.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/anim/anim.h"
#include "platform/anim/anim_internal.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/scene/fault.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/small_sort_internal.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_builder.h"

namespace tb {

// Only the authored fields are declared; the run state is derived from them by ensure_bound.
TB_COMPONENT(Animator) {
  t.field("controller", &Animator::controller);
  t.field("speed", &Animator::speed);
}

namespace {

constexpr float kFarFromView = 40;   // world units from the main camera
constexpr float kViewMargin = 0.5f;  // beyond the screen's edges, in half screens
constexpr float kFigureReach = 3;    // world units round a figure's origin its limbs and shadow may reach
constexpr int kUnposedFrames = 3;    // between poses of a figure glimpsed

// How much of a figure's poses can be seen: near and on the screen (or nearly), all; far along
// the view, or off the screen by less than a figure's reach, a few a second; further off the
// screen, none, and one coming into view is posed at once.
enum class Sight { near, glimpse, hidden };

// The view's sides pushed out by the margin, as planes a point inside is on the positive side
// of, at its distance in world units.
struct ViewSides {
  glm::vec4 planes[4];

  explicit ViewSides(const Mat4& view_projection) {
    // glm matrices are indexed column first, so a row is gathered across the four columns.
    const auto row = [&](int i) {
      return glm::vec4(view_projection[0][i], view_projection[1][i], view_projection[2][i], view_projection[3][i]);
    };
    // A point is on screen when its clip x and y lie within -w..w; scaling w by 1.5 moves each
    // side out to 1.5 times that, and each side below is then zero on its plane and positive
    // within.
    const glm::vec4 w = (1 + kViewMargin) * row(3);
    const glm::vec4 sides[4] = {w - row(0), w + row(0), w - row(1), w + row(1)};
    // Dividing by the length of the normal makes the dot product in of() a distance in world
    // units, which the comparison with kFigureReach relies on.
    for (int i = 0; i < 4; ++i) planes[i] = sides[i] / glm::length(glm::vec3(sides[i]));
  }

  Sight of(Vec3 eye, Vec3 at) const {
    const Vec3 d = at - eye;
    if (glm::dot(d, d) < 4.0f) return Sight::near;  // beside the eye, even behind it
    // Starts at 0 and keeps the most negative side, so it stays 0 for a point within all four
    // planes. A point 2 units outside gives -2 and is a glimpse; one 3.5 units outside gives -3.5
    // and is hidden.
    float inside = 0;
    for (const glm::vec4& p : planes) inside = std::min(inside, glm::dot(p, glm::vec4(at, 1.0f)));
    if (inside < -kFigureReach) return Sight::hidden;
    return inside < 0 || glm::dot(d, d) > kFarFromView * kFarFromView ? Sight::glimpse : Sight::near;
  }
};

}  // namespace

// Evaluates every enabled animator in the animate phase, then hands out the events they crossed.
class AnimationSystem : public Subsystem {
 public:
  AnimationSystem() {  // room for a busy frame's events
    scratch_.reserve(32);
    pending_.reserve(64);
    targets_.reserve(32);
  }
  static AnimationSystem& get() {
    // Built and registered with the engine on first use, and once only, however many animators ask
    // for it.
    static AnimationSystem* instance = [] {
      auto* s = new AnimationSystem();
      engine().add_subsystem(s);
      return s;
    }();
    return *instance;
  }

  void add(Animator& a) {
    // One entry per animator: a second would evaluate it twice a frame and run its clock at double
    // speed.
    if (a.listed_) return;
    a.listed_ = true;
    animators_.emplace_back(&a);
  }

  void animate(float dt) override {
    pending_.clear();
    samples_.clear();
    const Camera* camera = Camera::main();
    // Without a camera the identity matrix only keeps the constructor well defined; the switch
    // below then treats every figure as near.
    const ViewSides sides(camera ? camera->view_projection() : Mat4(1));
    const Vec3 eye = camera ? camera->transform().position() : Vec3(0);
    for (std::size_t i = 0; i < animators_.size();) {
      Animator* a = animators_[i].get();
      if (!a || !a->is_active_and_enabled()) {
        // Disabling does not unlist an animator; it is dropped here on the next pass. Clearing the
        // flag lets on_enable list it again, and one switched off and on between two passes simply
        // keeps its entry.
        if (a) a->listed_ = false;
        // The last entry fills the gap, so i must not advance: the moved animator still has to be
        // looked at this frame.
        animators_[i] = animators_.back();
        animators_.pop_back();
        continue;
      }
      scratch_.clear();
      bool pose = true;
      switch (camera ? sides.of(eye, a->transform().position()) : Sight::near) {
        case Sight::near: a->unposed_frames_ = 0; break;
        case Sight::glimpse:
          // With the counter at 0 the figure is posed and the counter set to 3; the next three
          // frames count 2, 1, 0 without posing, and the fourth poses again.
          pose = a->unposed_frames_ == 0;
          a->unposed_frames_ = pose ? kUnposedFrames : a->unposed_frames_ - 1;
          break;
        case Sight::hidden:
          pose = false;
          // A counter of 0 means the first frame back in view is posed without waiting.
          a->unposed_frames_ = 0;
          break;
      }
      contain(a, "animate", [&] { a->evaluate(dt, scratch_, pose, samples_); });
      // Layers append their events one after another, so this puts one animator's events in time
      // order; the sort is stable, so events at equal times stay in layer order.
      stable_sort_small(scratch_.begin(), scratch_.end(),
                        [](const Animator::PendingEvent& x, const Animator::PendingEvent& y) { return x.at < y.at; });
      for (const Animator::PendingEvent& e : scratch_) pending_.push_back({animators_[i], a->keep_, e});
      ++i;
    }
    // Handlers may enable, disable or destroy animators, so they run only once the walk over
    // animators_ is over.
    for (const Pending& p : pending_) dispatch(p);
    pending_.clear();
  }

  void reset() override {
    // The flags must be cleared along with the list, or an animator that survives the reset could
    // never be listed again.
    for (Ref<Animator>& r : animators_)
      if (Animator* a = r.get()) a->listed_ = false;
    animators_.clear();
    pending_.clear();
    samples_.clear();
    warned_.clear();
  }

 private:
  struct Pending {
    Ref<Animator> animator;
    std::shared_ptr<AnimatorController> controller;  // the event's data outlives a swap mid-dispatch
    Animator::PendingEvent event;
  };

  void dispatch(const Pending& p) {
    Animator* a = p.animator.get();
    // Checked per event: an earlier handler this frame may have disabled or destroyed the
    // animator, and its remaining events are then dropped.
    if (!a || !a->is_active_and_enabled() || !p.controller) return;
    const AnimEvent& e = p.controller->clips[std::size_t(p.event.clip)].events[std::size_t(p.event.event)];
    // A handler may add or remove components; walk a snapshot of weak references.
    targets_.clear();
    for (const auto& c : a->object().components()) targets_.emplace_back(c.get());
    bool received = false;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      Component* c = targets_[i].get();
      // Gone since the snapshot was taken, perhaps by the handler just called.
      if (!c) continue;
      const MethodInfo* m = c->type().find_method(e.method);
      if (!m) continue;
      received = true;
      contain(c, "animation event", e.method, [&] { m->call(*c, e.arg); });
    }
    // The set holds controller and method, so a missing receiver is logged once for that pair and
    // not on every lap of a looping clip.
    if (!received && warned_.insert({p.controller.get(), e.method}).second)
      log_warning("animation event \"" + e.method + "\" of " + a->describe() + " has no receiver");
  }

  std::vector<Ref<Animator>> animators_;
  std::vector<Animator::PendingEvent> scratch_;
  std::vector<Pending> pending_;
  anim_detail::ClipSamples samples_;
  std::vector<Ref<Component>> targets_;
  std::set<std::pair<const void*, std::string>> warned_;
};

// The binding and the listed_ flag keep their initial values, so a copy is listed by its own
// on_enable and finds joints under its own object.
Animator::Animator(const Animator& other) : Component(other), controller(other.controller), speed(other.speed) {}

void Animator::on_enable() { AnimationSystem::get().add(*this); }

// ---- Binding ----

void Animator::ensure_bound() {
  // Compares addresses, which is sound because keep_ holds the bound controller alive: a new one
  // cannot turn up at the same address.
  if (controller.get() == bound_) return;
  keep_ = controller;
  bound_ = controller.get();
  layers_.clear();
  // Dropping the joints makes reset_state read rest poses afresh for a new controller.
  joints_.clear();
  if (!bound_) {
    params_.clear();
    pose_.clear();
    return;
  }
  layers_.resize(bound_->layers.size());
  // Weights come from the file only here; reset_state carries over whatever it finds, so this has
  // to run before it.
  for (std::size_t i = 0; i < layers_.size(); ++i) layers_[i].weight = bound_->layers[i].weight;
  reset_state();
}

void Animator::reset_state() {
  const AnimatorController& c = *bound_;
  params_.resize(c.parameters.size());
  for (std::size_t i = 0; i < params_.size(); ++i) params_[i] = c.parameters[i].default_value;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    // Saved across the wipe because a rebind resets states and parameters but leaves layer weights
    // as play has set them.
    const float weight = layers_[i].weight;
    layers_[i] = LayerRun{};
    layers_[i].state = c.layers[i].default_state;
    layers_[i].weight = weight;
  }
  // A joint that still resolves to the same transform keeps its rest pose.
  std::vector<Joint>& old = old_joints_;  // a reset in play (a hit, a walk on) allocates nothing
  old.swap(joints_);
  joints_.assign(c.joints.size(), Joint{});
  pose_.resize(c.joints.size());
  for (std::size_t j = 0; j < c.joints.size(); ++j) {
    Transform* t = c.joints[j].empty() ? &transform() : transform().find(c.joints[j]);
    if (!t) {
      log_warning(describe() + ": joint \"" + c.joints[j] + "\" not found");
      // The entry stays with an empty transform so that joint indices still match the tracks;
      // evaluate skips it when writing.
      continue;
    }
    Joint& joint = joints_[j];
    // In the middle of play the transform holds an animated pose; reading it again would make that
    // pose the new rest pose.
    if (j < old.size() && old[j].transform.get() == t) {
      joint = old[j];
      continue;
    }
    joint.transform.reset(t);
    joint.rest_position = t->local_position();
    joint.rest_rotation = t->local_rotation();
    joint.rest_scale = t->local_scale();
  }
  old.clear();
  old.reserve(joints_.size());  // the next reset swaps it in: room for it now, at bind
}

void Animator::rebind() {
  if (controller.get() != bound_) {
    // Binding to a changed controller already ends in reset_state, so a second reset is not
    // needed.
    ensure_bound();
    return;
  }
  if (bound_) reset_state();
}

void Animator::set_controller(std::shared_ptr<AnimatorController> next) {
  controller = std::move(next);
  bound_ = nullptr;  // a fresh start even when the same controller is set again
  keep_.reset();
  ensure_bound();
}

// ---- Parameters and layers ----

int Animator::parameter(std::string_view name, bool trigger, const char* op) {
  ensure_bound();
  const int p = bound_ ? bound_->find_parameter(name) : -1;
  if (p < 0) {
    log_warning(describe() + ": " + op + ": no parameter \"" + std::string(name) + "\"");
    return -1;
  }
  if (bound_->parameters[std::size_t(p)].trigger != trigger) {
    // Names the kind the parameter really has, the opposite of the one the caller asked for.
    log_warning(describe() + ": " + op + ": \"" + std::string(name) + "\" is a " +
                (trigger ? "bool" : "trigger"));
    return -1;
  }
  return p;
}

void Animator::set_bool(std::string_view name, bool value) {
  if (int p = parameter(name, false, "set_bool"); p >= 0) params_[std::size_t(p)] = value;
}

void Animator::set_trigger(std::string_view name) {
  if (int p = parameter(name, true, "set_trigger"); p >= 0) params_[std::size_t(p)] = true;
}

void Animator::reset_trigger(std::string_view name) {
  if (int p = parameter(name, true, "reset_trigger"); p >= 0) params_[std::size_t(p)] = false;
}

bool Animator::get_bool(std::string_view name) const {
  const AnimatorController* c = controller.get();
  const int p = c ? c->find_parameter(name) : -1;
  if (p < 0) return false;
  // Being const, this cannot bind; a controller assigned but not yet bound answers with its
  // default, the value binding would give it.
  if (c != bound_) return c->parameters[std::size_t(p)].default_value;
  return params_[std::size_t(p)] != 0;
}

int Animator::get_layer_index(std::string_view name) const {
  return controller ? controller->find_layer(name) : -1;
}

int Animator::layer_count() const { return controller ? int(controller->layers.size()) : 0; }

float Animator::layer_weight(int index) const {
  if (index < 0 || index >= layer_count()) return 0;
  // Before binding, layers_ may still belong to the previous controller, so the authored weight is
  // returned.
  if (controller.get() != bound_) return controller->layers[std::size_t(index)].weight;
  return layers_[std::size_t(index)].weight;
}

void Animator::set_layer_weight(int index, float weight) {
  ensure_bound();
  if (index < 0 || index >= int(layers_.size())) return;
  layers_[std::size_t(index)].weight = std::clamp(weight, 0.0f, 1.0f);
}

std::string Animator::current_state_name(int layer) const {
  const AnimatorController* c = controller.get();
  if (!c || layer < 0 || layer >= int(c->layers.size())) return "";
  const AnimLayer& l = c->layers[std::size_t(layer)];
  const int s = c == bound_ ? layers_[std::size_t(layer)].state : l.default_state;
  return s >= 0 ? l.states[std::size_t(s)].name : "";
}

bool Animator::is_in_transition(int layer) const {
  if (!bound_ || controller.get() != bound_ || layer < 0 || layer >= int(layers_.size())) return false;
  return layers_[std::size_t(layer)].from_state >= 0;
}

// ---- Evaluation ----

float Animator::state_length(int layer, int state) const {
  const AnimState& s = bound_->layers[std::size_t(layer)].states[std::size_t(state)];
  if (s.clip < 0) return 1.0f;
  // The floor keeps a clip of zero length from causing a division by zero in evaluate's normalised
  // times.
  return std::max(bound_->clips[std::size_t(s.clip)].length, 1e-4f);
}

bool Animator::conditions_hold(const AnimTransition& t) const {
  for (const AnimCondition& c : t.conditions)
    if ((params_[std::size_t(c.parameter)] != 0) != c.expected) return false;
  // A transition without conditions holds at once, so only its exit time, if it has one, delays
  // it.
  return true;
}

void Animator::take(LayerRun& run, const AnimTransition& t) {
  // Uses up just the triggers this transition tests; others stay set for a later one.
  for (const AnimCondition& c : t.conditions)
    if (bound_->parameters[std::size_t(c.parameter)].trigger) params_[std::size_t(c.parameter)] = false;
  if (t.duration > 0) {
    // Must precede the assignment of run.state. A transition taken during a fade replaces the
    // source, so the older fading state drops out of the blend at once.
    run.from_state = run.state;
    run.from_time = run.time;
    run.fade = 0;
    run.fade_duration = t.duration;
  } else {
    run.from_state = -1;
  }
  run.state = t.to;
  run.time = 0;
  // Lets events at time 0 of the new state fire on its first advance.
  run.fresh = true;
}

namespace {

// Exit time reached this frame: the first crossing for a clip that holds its end, every lap's
// crossing for a looping one.
bool exit_reached(double prev, double now, float exit, bool loop) {
  if (now < exit) return false;
  // For a clip that holds its end this stays true on later frames too, so a condition met after
  // the exit time can still take the transition.
  if (!loop) return true;
  // With an exit at 0.75, going from 1.6 to 1.8 laps changes the floor from 0 to 1 and counts;
  // going from 1.8 to 1.9 leaves it at 1 and does not.
  return std::floor(now - exit) != std::floor(prev - exit) || prev < exit;
}

// A track's value at t and, for a rotation, its quaternion. A sample that is a key's value to
// the bit (held before the first, after the last, or on a flat stretch) takes the quaternion
// converted at parse.
anim_detail::TrackSample sample(const AnimClip& clip, const AnimTrack& track, float t) {
  const float* times = clip.key_times.data() + track.first_key;
  const Vec3* values = clip.key_values.data() + track.first_key;
  const int n = track.key_count;
  anim_detail::TrackSample s;
  int key;
  if (t <= times[0]) {
    key = 0;
  } else if (t >= times[n - 1]) {
    key = n - 1;
  } else {
    // Finds the first key later than t, so times[i - 1] <= t < times[i] and the division below is
    // never by zero, even where keys share a time. Keys of 0 and 90 at 0 s and 1 s give 22.5 at
    // 0.25 s.
    const int i = int(std::upper_bound(times, times + n, t) - times);  // 1..n-1
    const float a = (t - times[i - 1]) / (times[i] - times[i - 1]);
    s.value = values[i - 1] + (values[i] - values[i - 1]) * a;
    key = std::memcmp(&s.value, &values[i - 1], sizeof(Vec3)) == 0 ? i - 1 : -1;
  }
  if (key >= 0) s.value = values[key];
  if (track.property == AnimProperty::rotation)
    s.rotation = key >= 0 ? clip.key_rotations[std::size_t(track.first_key + key)] : anim_detail::euler_fast(s.value);
  return s;
}

constexpr std::size_t kKeptClips = 64;     // a frame's clips and times kept for reuse
constexpr std::size_t kKeptSamples = 1024;  // their tracks

}  // namespace

anim_detail::ClipSamples::ClipSamples() {
  entries_.reserve(kKeptClips);
  samples_.reserve(kKeptSamples);
  unkept_.reserve(64);
}

const anim_detail::TrackSample* anim_detail::ClipSamples::at(const AnimClip& clip, float t) {
  std::uint32_t bits;  // memcpy, not std::bit_cast: the browser build's library lacks it
  std::memcpy(&bits, &t, sizeof bits);
  for (const Entry& e : entries_)
    if (e.clip == &clip && e.t == bits) return samples_.data() + e.first;
  // Both vectors stay within their reserved room, so keeping a clip never moves samples already
  // stored. Past either limit the result goes to unkept_, which the next such clip overwrites.
  const bool keep = entries_.size() < entries_.capacity() && samples_.size() + clip.tracks.size() <= samples_.capacity();
  std::vector<TrackSample>& out = keep ? samples_ : unkept_;
  if (!keep) out.clear();
  const std::size_t first = out.size();
  for (const AnimTrack& track : clip.tracks) out.push_back(sample(clip, track, t));
  if (keep) entries_.push_back({&clip, bits, std::uint32_t(first)});
  return out.data() + first;
}

void Animator::apply_state(int layer, int state, double time, float weight, anim_detail::ClipSamples& samples) {
  const AnimState& s = bound_->layers[std::size_t(layer)].states[std::size_t(state)];
  if (s.clip < 0 || weight <= 0) return;
  const AnimClip& clip = bound_->clips[std::size_t(s.clip)];
  const double length = clip.length;
  // At 2.5 s in a clip of 1 s, a looping state samples 0.5 and any other holds the end at 1.
  const float t = length <= 0 ? 0.0f : float(s.loop ? std::fmod(time, length) : std::min(time, length));
  // At full weight the sample replaces what is there; below it, the sample is mixed over what
  // pose_ already holds, the rest pose or earlier layers. Hence layers apply in order, and a joint
  // or property this clip does not key shows what lies beneath.
  const bool whole = weight >= 1;
  const anim_detail::TrackSample* sampled = samples.at(clip, t);
  for (std::size_t k = 0; k < clip.tracks.size(); ++k) {
    const AnimTrack& track = clip.tracks[k];
    const Vec3 v = sampled[k].value;
    Pose& p = pose_[std::size_t(track.joint)];
    switch (track.property) {
      case AnimProperty::position: p.position = whole ? v : glm::mix(p.position, v, weight); break;
      case AnimProperty::rotation: {
        const Quat q = sampled[k].rotation;
        p.rotation = whole ? q : glm::slerp(p.rotation, q, weight);
        break;
      }
      case AnimProperty::scale: p.scale = whole ? v : glm::mix(p.scale, v, weight); break;
    }
  }
}

void Animator::gather(int layer, const LayerRun& run, double prev, double now, float dt,
                      std::vector<PendingEvent>& out) const {
  const AnimState& s = bound_->layers[std::size_t(layer)].states[std::size_t(run.state)];
  if (s.clip < 0) return;
  const AnimClip& clip = bound_->clips[std::size_t(s.clip)];
  if (clip.events.empty() || now < prev) return;
  const double span = now - prev;
  // The span excludes prev and includes now, so an event exactly on a frame boundary fires in one
  // frame and not in both. A fresh state also accepts prev, or an event at time 0 would be missed.
  auto crossed = [&](double at) { return (at > prev || (run.fresh && at >= prev)) && at <= now; };
  auto push = [&](double at, std::size_t e) {
    // Turns clip time into seconds within this frame, whatever the state's speed, so that events
    // of different layers can be sorted together.
    out.push_back({span > 0 ? float((at - prev) / span) * dt : 0.0f, s.clip, int(e)});
  };
  const double length = clip.length;
  if (!s.loop || length <= 0) {
    for (std::size_t e = 0; e < clip.events.size(); ++e)
      if (crossed(clip.events[e].time)) push(clip.events[e].time, e);
    return;
  }
  // A long frame on a short loop may cross several laps; a bound keeps a stall from spinning.
  const double first = std::floor(prev / length), last = std::min(std::floor(now / length), first + 64);
  for (double lap = first; lap <= last; ++lap)
    for (std::size_t e = 0; e < clip.events.size(); ++e) {
      const double at = lap * length + clip.events[e].time;
      if (crossed(at)) push(at, e);
    }
}

void Animator::evaluate(float dt, std::vector<PendingEvent>& events, bool pose, anim_detail::ClipSamples& samples) {
  ensure_bound();
  if (!bound_) return;
  const AnimatorController& c = *bound_;
  // Negative speeds count as 0, here and per state, so clips hold still and never run backwards.
  const float step_scale = std::max(0.0f, speed);
  if (pose)
    for (std::size_t j = 0; j < joints_.size(); ++j)
      pose_[j] = Pose{joints_[j].rest_position, joints_[j].rest_rotation, joints_[j].rest_scale};

  for (std::size_t li = 0; li < layers_.size(); ++li) {
    const int layer = int(li);
    const AnimLayer& l = c.layers[li];
    LayerRun& run = layers_[li];
    const AnimState& s = l.states[std::size_t(run.state)];
    const double prev = run.time;
    const double now = prev + double(dt) * step_scale * std::max(0.0f, s.speed);
    // Gathered before transitions are looked at, so a state being left still fires the events it
    // reached this frame.
    gather(layer, run, prev, now, dt, events);
    run.time = now;
    run.fresh = false;
    if (run.from_state >= 0) {
      const AnimState& from = l.states[std::size_t(run.from_state)];
      run.from_time += double(dt) * step_scale * std::max(0.0f, from.speed);
      run.fade += dt * step_scale;
      if (run.fade >= run.fade_duration) run.from_state = -1;
    }

    const float length = state_length(layer, run.state);
    // Exit times are in laps of the clip, so both ends of the step are divided by its length.
    const double nprev = prev / length, nnow = now / length;
    const AnimTransition* chosen = nullptr;
    for (int pass = 0; pass < 2 && !chosen; ++pass)
      for (const int index : pass == 0 ? l.from_any : l.from_state[std::size_t(run.state)]) {
        const AnimTransition& t = l.transitions[std::size_t(index)];
        // Without this, an any-state transition on a bool that stays true would restart its own
        // target every frame.
        if (t.from == -1 && t.to == run.state && !t.to_self) continue;
        if (t.has_exit_time && !exit_reached(nprev, nnow, t.exit_time, s.loop)) continue;
        if (!conditions_hold(t)) continue;
        chosen = &t;
        break;
      }
    // The new state starts at 0 with its first pose; the rest of this frame's time is not carried
    // into it.
    if (chosen) take(run, *chosen);

    if (!pose) continue;
    // The old state is laid down at the layer's weight and the new one mixed over it. With a layer
    // weight of 1 and 0.05 s into a 0.2 s fade, the new state has weight 0.25. The divisor is
    // above 0, since take sets a source only for a positive duration.
    if (run.from_state >= 0) {
      apply_state(layer, run.from_state, run.from_time, run.weight, samples);
      apply_state(layer, run.state, run.time, run.weight * std::min(1.0f, run.fade / run.fade_duration), samples);
    } else {
      apply_state(layer, run.state, run.time, run.weight, samples);
    }
  }

  for (std::size_t j = 0; pose && j < joints_.size(); ++j) {
    Transform* t = joints_[j].transform.get();
    if (!t) continue;
    // The bits cover every clip of the controller, so a joint the current clip leaves alone
    // returns to its rest pose, while properties no clip keys are left to other code.
    const std::uint8_t keyed = c.joint_properties[j];
    // Masks 1, 2 and 4 are 1 shifted by position, rotation and scale in AnimProperty; reordering
    // that enum would break them.
    if (keyed & 1u) t->set_local_position(pose_[j].position);
    if (keyed & 2u) t->set_local_rotation(pose_[j].rotation);
    if (keyed & 4u) t->set_local_scale(pose_[j].scale);
  }
}

}  // namespace tb
