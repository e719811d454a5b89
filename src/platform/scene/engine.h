#pragma once
// Engine: the one runtime of the process: the active scene, the clock, timers, routines, the
// subsystems (physics, input, tweens, animation, rendering) and the frame loop.
// One frame, in order:
//   1. physics steps (fixed step of game time, at most max_catch_up per frame): each runs every
//      on_physics_step, then subsystems' physics_step (simulation, then contact callbacks)
//   2. subsystems latch input
//   3. on_start of new components, then on_update
//   4. routines resume, timers fire, subsystems advance (tweens)
//   5. subsystems animate, then on_late_update, then subsystems render
//   6. end of frame: deferred destroys, then end-of-frame actions (a pending scene switch)
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/scene_graph.h"

namespace tb {

class Timers;
class Routines;

// A runtime module hooked into the frame. Every phase defaults to nothing.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void physics_step(float /*fixed_dt*/) {}
  virtual void latch_input() {}
  virtual void advance(float /*dt*/, float /*unscaled_dt*/) {}
  virtual void animate(float /*dt*/) {}
  virtual void render() {}
  virtual void scene_closing(Scene& /*scene*/) {}  // before the scene's objects are destroyed
  virtual void reset() {}                          // tests: forget everything
};

struct Clock {
  double time = 0;            // game time since start
  double unscaled_time = 0;
  float delta = 0;            // this frame, scaled (fixed step inside physics hooks)
  float unscaled_delta = 0;
  float scale = 1;            // global time scale; 0 freezes game time and physics
  float fixed_step = 0.02f;
  float max_catch_up = 0.1f;  // most game time simulated by physics in one frame
  double fixed_time = 0;
  float accumulator = 0;
  long long frame = 0;
  bool in_physics = false;
};

class Engine {
 public:
  static Engine& get();

  Scene* scene() const { return scene_.get(); }                 // the active scene, or null
  Scene& open_scene(std::unique_ptr<Scene> scene);               // replace now; the new one goes live
  Scene& open_empty_scene(std::string name = "Scene");           // convenience for tests and tools
  void close_scene();                                            // destroy the active scene
  void at_end_of_frame(std::function<void()> action);            // step 6, once

  void frame(float dt);                                          // run one frame of dt seconds
  Clock& clock() { return clock_; }
  Timers& timers() { return *timers_; }
  Routines& routines() { return *routines_; }

  void add_subsystem(Subsystem* subsystem);                      // not owned; lives as long as the engine
  void remove_subsystem(Subsystem* subsystem);
  void reset();                                                  // close the scene, clear all state

  // Used by the scene model.
  void defer_destroy(SceneObject& object);
  void defer_destroy(Component& component);
  void delay_destroy(SceneObject& object, float seconds);
  void delay_deactivate(SceneObject& object, float seconds);
  void bury(std::unique_ptr<SceneObject> object);                // freed at the end of the frame
  void bury(std::unique_ptr<Component> component);

 private:
  Engine();
  ~Engine();
  void run_physics();
  void run_starts(Scene& scene);
  void run_updates(Scene& scene, bool late);
  void end_frame();

  std::unique_ptr<Scene> scene_;
  Clock clock_;
  std::unique_ptr<Timers> timers_;
  std::unique_ptr<Routines> routines_;
  std::vector<Subsystem*> subsystems_;
  std::vector<ObjectRef> deferred_objects_;
  std::vector<Ref<Component>> deferred_components_;
  struct Delayed {
    ObjectRef object;
    double due;
    bool destroy;  // or deactivate
  };
  std::vector<Delayed> delayed_;
  std::vector<Delayed> due_delayed_;  // what end_frame takes from delayed_, kept for its capacity
  std::vector<std::function<void()>> end_actions_;
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> component_graveyard_;
  bool in_frame_ = false;
  std::vector<Component*> update_scratch_;
  std::vector<Component*> physics_scratch_;
  std::vector<Ref<Component>> start_scratch_;
  std::vector<ObjectRef> ending_objects_;          // what end_frame destroys, the queue swapped out
  std::vector<Ref<Component>> ending_components_;
};

inline Engine& engine() { return Engine::get(); }

}  // namespace tb
