#pragma once
// Animation: an Animator component plays an AnimatorController asset (content/animators/*.json)
// on the joints under its object.
// Notes: animators run once a frame after the update hooks and before after-update, on game time
//        times the animator's speed; a disabled animator (component flag) or an inactive object
//        holds its last pose.
//        Per layer and frame: the state advances, events crossed by its clip are gathered, then at
//        most one transition is taken (any-state transitions first, then the state's own, in file
//        order), then the pose is sampled. Once every animator is evaluated the gathered events are
//        dispatched in time order: each calls the named method on every component of the
//        animator's object that declares it (enabled or not).
//        A trigger stays set until a transition that tests it is taken, or it is reset.
//        Joints are name paths under the animator's object ("" is the object itself), bound on the
//        first evaluation and by rebind(); their pose at binding is the rest pose that layers blend
//        over. Only properties some clip keys are written; keying the object itself ("") takes its
//        local pose from whoever else moves it.
//        rebind() resets every parameter and returns every layer to its default state, keeping
//        layer weights and speed; set_controller() starts the new controller from its defaults.
//        A state entered by a transition starts at time 0; events of a layer fire whatever its weight.
//        Rotation keys are Euler angles interpolated linearly (so a key pair can spin past 180).
//        Controllers are shared, read-only once parsed; a std::shared_ptr keeps one alive.
//        An animator whose object is off the main camera's screen or far from it is posed every
//        fourth frame only (its clock, events and transitions run every frame): figures nobody
//        sees cost little, and the choice follows from the scene, so a replay poses the same.
// File: {"parameters": [{"name", "type": "bool"|"trigger", "default"}],
//        "clips": {"name": {"length", "tracks": [{"joint", "position"|"rotation"|"scale": [[t, x, y, z]]}],
//                           "events": [{"time", "method", "arg"}]}},
//        "layers": [{"name", "weight", "default", "states": [{"name", "clip", "speed", "loop"}],
//                    "transitions": [{"from": state|"any", "to", "when": [{"param", "is"}],
//                                     "exit_time", "duration", "to_self"}]}]}
//        A clip a state names that is not inline is read from the clips folder (<name>.json).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/math.h"
#include "platform/scene/component.h"
#include "platform/scene/field.h"
#include "platform/scene/handle.h"

namespace tb {

class Transform;
namespace anim_detail {
class ClipSamples;
}

// ---- Controller data (read-only after parse) ----

enum class AnimProperty : std::uint8_t { position, rotation, scale };

struct AnimTrack {
  int joint = 0;                                 // index into AnimatorController::joints
  AnimProperty property = AnimProperty::position;
  int first_key = 0;                             // into the clip's key arrays
  int key_count = 0;
};

struct AnimEvent {
  float time = 0;                                // seconds into the clip
  std::string method;                            // looked up in each component's method table
  MethodArg arg;                                 // none, int, float or string from the file
};

struct AnimClip {
  std::string name;
  float length = 0;                              // seconds; at least the last key
  std::vector<AnimTrack> tracks;
  std::vector<float> key_times;                  // every track's keys, track after track
  std::vector<Vec3> key_values;                  // positions, Euler degrees or scales
  std::vector<Quat> key_rotations;               // rotation keys as quaternions; identity elsewhere
  std::vector<AnimEvent> events;                 // sorted by time
};

struct AnimParameter {
  std::string name;
  bool trigger = false;                          // else a bool
  bool default_value = false;
};

struct AnimCondition {
  int parameter = 0;
  bool expected = true;                          // triggers always expect true
};

struct AnimTransition {
  int from = -1;                                 // state index; -1: from any state
  int to = 0;
  std::vector<AnimCondition> conditions;         // all must hold
  bool has_exit_time = false;
  float exit_time = 1;                           // normalised time of `from` (1: its clip's end)
  float duration = 0;                            // cross-fade seconds
  bool to_self = false;                          // any-state: may restart the current state
};

struct AnimState {
  std::string name;
  int clip = -1;                                 // -1: an empty state lasting one second
  float speed = 1;
  bool loop = false;
};

struct AnimLayer {
  std::string name;
  float weight = 1;                              // initial weight; Animator keeps the live one
  int default_state = 0;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  // Indices into transitions, each list in file order: those from any state, and per state its own.
  std::vector<int> from_any;
  std::vector<std::vector<int>> from_state;
};

struct AnimatorController : Asset {
  static constexpr const char* asset_kind = "animator";

  std::vector<AnimParameter> parameters;
  std::vector<AnimLayer> layers;                 // at least one
  std::vector<AnimClip> clips;
  std::vector<std::string> joints;               // name paths keyed by any clip
  std::vector<std::uint8_t> joint_properties;    // per joint: bit (1 << AnimProperty) keyed anywhere
  int event_count = 0;                           // events over all clips

  int find_parameter(std::string_view name) const;  // -1 when missing
  int find_layer(std::string_view name) const;      // -1 when missing
  int find_clip(std::string_view name) const;

  // Reads a named clip kept outside the controller file; false with error set when it fails.
  using ClipSource = std::function<bool(const std::string& name, nlohmann::json& clip, std::string& error)>;
  // Builds a controller from its JSON; null with a plain message (and JSON pointer) on bad input.
  // Clips a state names that are not inline come from `clips` (default: animators/clips/ of the
  // content root).
  static std::shared_ptr<AnimatorController> parse(const nlohmann::json& doc, std::string& error,
                                                   const ClipSource& clips = {});
  // Reads and parses a file (tests, tools); external clips come from "clips/" beside it.
  static std::shared_ptr<AnimatorController> load_file(const std::string& path, std::string& error);
};

// ---- The component ----

class Animator : public Component {
 public:
  std::shared_ptr<AnimatorController> controller;  // authored; assigning it directly rebinds too
  float speed = 1;                                 // playback speed of every layer

  Animator() = default;
  Animator(const Animator& other);                 // fields only; the copy binds afresh

  // Parameters; an unknown name or the wrong kind logs a warning and does nothing.
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;      // bools and triggers; false when unknown
  void set_trigger(std::string_view name);         // set until a transition consumes it
  void reset_trigger(std::string_view name);

  // Layers.
  int get_layer_index(std::string_view name) const;  // -1 when missing
  int layer_count() const;
  float layer_weight(int index) const;             // 0 when out of range
  void set_layer_weight(int index, float weight);  // clamped to 0..1; out of range is ignored

  void rebind();                                   // rebind joints, defaults, default states
  void set_controller(std::shared_ptr<AnimatorController> next);  // swap now, then rebind

  // Inspection (tests, debug views).
  std::string current_state_name(int layer = 0) const;  // "" when nothing plays
  bool is_in_transition(int layer = 0) const;

  void on_enable() override;

  // Used by the animation subsystem.
  struct PendingEvent {
    float at;                                      // seconds into this frame's advance
    int clip;
    int event;
  };
  // Advance, transition, pose; unposed, the joints keep their last pose while time, events and
  // transitions go on.
  void evaluate(float dt, std::vector<PendingEvent>& events, bool pose, anim_detail::ClipSamples& samples);

 private:
  struct LayerRun {
    int state = -1;
    double time = 0;        // seconds into the state (unwrapped)
    bool fresh = true;      // events at the very start have not fired yet
    int from_state = -1;    // cross-fade source, -1 when none
    double from_time = 0;
    float fade = 0, fade_duration = 0;
    float weight = 1;
  };
  struct Joint {
    Ref<Transform> transform;
    Vec3 rest_position{0};
    Quat rest_rotation{1, 0, 0, 0};
    Vec3 rest_scale{1};
  };
  struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };

  friend class AnimationSystem;
  void ensure_bound();   // (re)builds the run state when the controller field changed
  void reset_state();    // parameters, default states, joint binding
  int parameter(std::string_view name, bool trigger, const char* op);
  void gather(int layer, const LayerRun& run, double prev, double now, float dt,
              std::vector<PendingEvent>& out) const;
  void apply_state(int layer, int state, double time, float weight, anim_detail::ClipSamples& samples);
  bool conditions_hold(const AnimTransition& t) const;
  void take(LayerRun& run, const AnimTransition& t);
  float state_length(int layer, int state) const;

  const AnimatorController* bound_ = nullptr;      // what params_/layers_/joints_ were built for
  std::shared_ptr<AnimatorController> keep_;       // holds bound_ alive even if the field changes
  std::vector<char> params_;
  std::vector<LayerRun> layers_;
  std::vector<Joint> joints_;
  std::vector<Joint> old_joints_;  // reset_state's copy of the last binding, its room kept
  std::vector<Pose> pose_;
  bool listed_ = false;
  int unposed_frames_ = 0;  // frames left before an animator glimpsed is posed again
};

}  // namespace tb
