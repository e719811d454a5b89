/*
 * Runs the game frame by frame: clock, physics, input, starts and updates, routines and timers,
 * subsystem phases, late updates, rendering, then queued destroys and end-of-frame actions. The
 * phases share one clock, and lists kept by the scene decide which components are called.
 * Destruction has two stages: queued objects are taken down in end_frame, while buried memory is
 * held until the frame is over. Opening a scene during a frame is put off to its end as well.
 */
#include "platform/scene/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/fault.h"
#include "platform/scene/lifecycle_internal.h"
#include "platform/scene/transform.h"
#include "platform/time/routine.h"
#include "platform/time/timers.h"

namespace tb {

Engine& Engine::get() {
  static Engine* instance = new Engine();  // never destroyed: hooks may run during exit
  return *instance;
}

Engine::Engine() : timers_(std::make_unique<Timers>()), routines_(std::make_unique<Routines>()) {
  // Effects and notes end on these every few frames of play; room for them up front.
  delayed_.reserve(64);
  due_delayed_.reserve(64);
  physics_scratch_.reserve(256);
  graveyard_.reserve(64);
  component_graveyard_.reserve(64);
}
Engine::~Engine() = default;

Scene& Engine::open_scene(std::unique_ptr<Scene> scene) {
  Scene& ref = *scene;
  if (in_frame_) {
    // Swapping mid-frame would free objects whose hooks are on the stack.
    auto holder = std::make_shared<std::unique_ptr<Scene>>(std::move(scene));
    // std::function needs a copyable callable, so the unique_ptr travels inside a shared_ptr.
    // in_frame_ is false when the action runs, so this second call opens the scene directly.
    at_end_of_frame([this, holder] { open_scene(std::move(*holder)); });
    // The caller gets the new scene at once, but it is not live until the frame ends.
    return ref;
  }
  close_scene();
  scene_ = std::move(scene);
  scene_->go_live();
  return ref;
}

Scene& Engine::open_empty_scene(std::string name) { return open_scene(std::make_unique<Scene>(std::move(name))); }

void Engine::close_scene() {
  if (!scene_) return;
  // Subsystems are told while the scene is still whole and current, so they can let go of what
  // they hold in it.
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->scene_closing(*scene_);
  // Moved out first, so scene_ is already null while the old scene's destructors run.
  std::unique_ptr<Scene> old = std::move(scene_);
  old.reset();
  graveyard_.clear();
  component_graveyard_.clear();
}

void Engine::at_end_of_frame(std::function<void()> action) { end_actions_.push_back(std::move(action)); }

// Phases loop by index: a subsystem may register (lazily) from inside another's phase.
void Engine::add_subsystem(Subsystem* subsystem) {
  if (std::find(subsystems_.begin(), subsystems_.end(), subsystem) == subsystems_.end())
    subsystems_.push_back(subsystem);
}

void Engine::remove_subsystem(Subsystem* subsystem) { std::erase(subsystems_, subsystem); }

// Subsystems stay registered and are only reset. The scene closes first, while timers, routines
// and subsystems are still there for its teardown.
void Engine::reset() {
  close_scene();
  timers_->clear();
  routines_->clear();
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->reset();
  deferred_objects_.clear();
  deferred_components_.clear();
  delayed_.clear();
  end_actions_.clear();
  graveyard_.clear();
  component_graveyard_.clear();
  clock_ = Clock{};
}

void Engine::defer_destroy(SceneObject& object) { deferred_objects_.emplace_back(&object); }
void Engine::defer_destroy(Component& component) { deferred_components_.emplace_back(&component); }
void Engine::delay_destroy(SceneObject& object, float seconds) {
  // Due times follow the scaled clock, so a time scale of 0 holds them back. Negative delays count
  // as 0.
  delayed_.push_back({ObjectRef(&object), clock_.time + std::max(0.0f, seconds), true});
}
void Engine::delay_deactivate(SceneObject& object, float seconds) {
  delayed_.push_back({ObjectRef(&object), clock_.time + std::max(0.0f, seconds), false});
}
// Freed at the end of the frame, so a hook on the stack never runs on freed memory.
void Engine::bury(std::unique_ptr<SceneObject> object) { graveyard_.push_back(std::move(object)); }
void Engine::bury(std::unique_ptr<Component> component) { component_graveyard_.push_back(std::move(component)); }

void Engine::frame(float dt) {
  in_frame_ = true;
  Clock& c = clock_;
  c.unscaled_delta = dt;
  // A long frame is cut short: with scale 1 and max_catch_up 0.1, a dt of 0.5 moves game time by
  // 0.1, while unscaled time moves by the full 0.5.
  c.delta = std::min(dt * c.scale, c.max_catch_up);
  c.time += c.delta;
  c.unscaled_time += dt;
  ++c.frame;

  run_physics();
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->latch_input();
  if (scene_) {
    Scene& scene = *scene_;
    run_starts(scene);
    run_updates(scene, false);
  }
  routines_->resume_due();
  timers_->fire_due();
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->advance(c.delta, c.unscaled_delta);
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->animate(c.delta);
  if (scene_) run_updates(*scene_, true);
  for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->render();
  end_frame();
  in_frame_ = false;
  // Only now are no hooks of this frame left on the stack, so buried memory can go.
  graveyard_.clear();
  component_graveyard_.clear();
}

// Turns the frame's time into whole fixed steps and carries the remainder to the next frame. A
// paused clock runs no steps.
void Engine::run_physics() {
  Clock& c = clock_;
  if (c.delta <= 0 || c.fixed_step <= 0) return;
  c.accumulator += c.delta;
  // The small subtraction stops rounding from adding a step: 0.1 over 0.02 may come out just above
  // 5, and ceil would make it 6.
  const int max_steps = std::max(1, int(std::ceil(c.max_catch_up / c.fixed_step - 1e-4f)));
  const float frame_delta = c.delta;
  int steps = 0;
  // The tolerance lets a step run when rounding leaves the accumulator a hair short.
  while (c.accumulator >= c.fixed_step - 1e-6f && steps < max_steps) {
    c.accumulator -= c.fixed_step;
    ++steps;
    c.in_physics = true;
    // Hooks that read the clock's delta see the fixed step; the frame's own value comes back after
    // each step.
    c.delta = c.fixed_step;
    c.fixed_time += c.fixed_step;
    if (scene_) {
      Scene& scene = *scene_;
      if (scene.hook_lists_dirty_ || scene.live_order_dirty_) Lifecycle::sort_live(scene);
      std::vector<Component*>& list = physics_scratch_;
      // Takes the source list's whole capacity, so the scratch list grows only when that one has
      // grown.
      if (list.capacity() < scene.hook_lists_[2].size()) list.reserve(scene.hook_lists_[2].capacity());
      list = scene.hook_lists_[2];
      for (std::size_t i = 0; i < list.size(); ++i) {
        Component* comp = list[i];
        // Hooks may disable components further down the copied list, so the flags are read again
        // just before each call. The started_ test keeps physics from reaching a component before
        // its on_start.
        if (comp->live_ && comp->started_) contain(comp, "physics step", [&] { comp->on_physics_step(); });
      }
    }
    for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->physics_step(c.fixed_step);
    c.in_physics = false;
    c.delta = frame_delta;
  }
  // Steps beyond the limit are dropped, but the fraction stays: 0.07 left with a step of 0.02
  // becomes 0.01.
  if (c.accumulator >= c.fixed_step) c.accumulator = std::fmod(c.accumulator, c.fixed_step);
}

void Engine::run_starts(Scene& scene) {
  // Starts may enable more components; those start in this same phase.
  std::vector<Ref<Component>>& batch = start_scratch_;
  while (!scene.pending_start_.empty()) {
    batch.assign(scene.pending_start_.begin(), scene.pending_start_.end());
    // Emptied before the hooks run, so components enabled by them collect for the next round of
    // the loop.
    scene.pending_start_.clear();
    // Creation order breaks every tie: a plain sort, no heap buffer.
    std::sort(batch.begin(), batch.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
      const Component* x = a.raw();
      const Component* y = b.raw();
      // Lower priority values start first.
      if (x->type_->priority != y->type_->priority) return x->type_->priority < y->type_->priority;
      return x->sequence_ < y->sequence_;
    });
    for (const Ref<Component>& ref : batch) {
      Component* comp = ref.get();
      // An earlier start in the batch may have destroyed or disabled this one.
      if (!comp || !comp->live_ || comp->started_) continue;
      // Set before the call, so a start that throws is not tried again.
      comp->started_ = true;
      contain(comp, "start", [&] { comp->on_start(); });
    }
  }
  batch.clear();
  // A few holes in the live list are tolerated; more than 64 make it worth tidying even when
  // nothing else changed.
  if (scene.hook_lists_dirty_ || scene.live_order_dirty_ || scene.live_holes_ > 64) Lifecycle::sort_live(scene);
}

void Engine::run_updates(Scene& scene, bool late) {
  if (scene.hook_lists_dirty_ || scene.live_order_dirty_) Lifecycle::sort_live(scene);
  // A copy: hooks may enable or disable components, which rebuilds the lists.
  std::vector<Component*>& list = update_scratch_;
  // List 0 holds updates, 1 late updates and 2 physics steps.
  list = scene.hook_lists_[late ? 1 : 0];
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* comp = list[i];
    if (!comp->live_ || !comp->started_) continue;
    if (late)
      contain(comp, "late update", [&] { comp->on_late_update(); });
    else
      contain(comp, "update", [&] { comp->on_update(); });
  }
}

// Destroys come first, then delayed work, then end actions. Queues still filling after 64 rounds
// keep their entries for the next frame.
void Engine::end_frame() {
  // Destroys may queue more destroys from their hooks; run until nothing is left.
  for (int guard = 0; guard < 64; ++guard) {
    bool any = false;
    // Swapped with kept lists: destroys queued meanwhile land in the emptied ones.
    if (!deferred_objects_.empty()) {
      std::vector<ObjectRef>& list = ending_objects_;
      list.swap(deferred_objects_);
      for (ObjectRef& ref : list)
        if (SceneObject* o = ref.get()) destroy_now(*o);
      list.clear();
      any = true;
    }
    if (!deferred_components_.empty()) {
      std::vector<Ref<Component>>& list = ending_components_;
      list.swap(deferred_components_);
      for (Ref<Component>& ref : list)
        if (Component* comp = ref.get()) {
          // An object cannot be left without its transform, so destroying the transform destroys
          // the whole object.
          if (comp == static_cast<Component*>(&comp->object().transform()))
            destroy_now(comp->object());
          else
            comp->object().remove_component(*comp);
        }
      list.clear();
      any = true;
    }
    if (!any) break;
  }
  if (!delayed_.empty()) {
    std::vector<Delayed>& due = due_delayed_;
    std::erase_if(delayed_, [&](const Delayed& d) {
      // The object went away earlier, so its entry is dropped.
      if (!d.object) return true;
      if (d.due > clock_.time + 1e-9) return false;
      // Collected first and acted on after the erase, because hooks run by a destroy may add to
      // delayed_.
      due.push_back(d);
      return true;
    });
    for (Delayed& d : due)
      if (SceneObject* o = d.object.get()) {
        if (d.destroy)
          destroy_now(*o);
        else
          o->set_active(false);
      }
    due.clear();
  }
  if (!end_actions_.empty()) {
    // Taken out before running, so an action that queues another leaves it for the next frame's
    // end and cannot disturb this loop.
    auto actions = std::move(end_actions_);
    end_actions_.clear();
    in_frame_ = false;  // actions run outside the frame: scene switches happen at once
    for (auto& a : actions) contain(nullptr, "end of frame", a);
    in_frame_ = true;
  }
}

}  // namespace tb
