/*
 * Drives a boss's carrier along world +x and counts the layer-15 colliders its trigger meets. Each
 * contact raises `score`, shatters the obstacle's parent where it can and lights the next
 * finish-line marker, until the contact that reaches kObstacles hands over to Finish, which throws
 * the boss off and completes the level. Since the level ends only through that count, the
 * component also registers two checks: one for the carrier's own parts, one for enough obstacles
 * along its path.
 */
#include "world/move_object.h"

#include <cmath>
#include <string>

#include "audio/sound_manager.h"
#include "core/layers.h"
#include "flow/game_manager.h"
#include "opponents/explode_object.h"
#include "opponents/opponent_groups.h"
#include "platform/anim/anim.h"
#include "platform/log/log.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"

namespace tb {

namespace {

// Returns the first problem found, or an empty string when the carrier is complete; check_run
// relies on that empty result.
std::string check_carrier(const MoveObject& m) {
  if (!m.object().get_component_in_children<BossHere>(true)) return "a carrier needs its boss figure (BossHere) below it";
  if (m.chair && !m.chair->get_component<ExplodeObject>()) return "chair needs an ExplodeObject";
  if (m.kinemeticPoint && !m.kinemeticPoint->get_component<Rigidbody>()) return "kinemeticPoint needs a Rigidbody";
  const BoxCollider* trigger = m.object().get_component<BoxCollider>();
  if (!trigger || !trigger->is_trigger) return "a carrier needs a trigger BoxCollider on its own object to meet its obstacles";
  if (!m.object().get_component_in_parent<Rigidbody>(true))
    return "a carrier needs a (kinematic) Rigidbody: a moved collider without one meets nothing";
  return "";
}

// The obstacles the run along world +x will meet: layer-15 colliders whose parent shatters, ahead
// of the carrier and across its trigger's path.
int obstacles_in_run(const MoveObject& m) {
  // Dereferenced untested: check_run comes here only after check_carrier has found this trigger.
  const BoxCollider& trigger = *m.object().get_component<BoxCollider>();
  const Transform& self = m.transform();
  const Vec3 at = self.transform_point(trigger.center);
  const Vec3 half = trigger.size * self.lossy_scale() * 0.5f;
  // Climbs to the topmost parent, so obstacles are counted only within the hierarchy that holds
  // the carrier.
  const Transform* root = &self;
  while (root->parent()) root = root->parent();
  int found = 0;
  for (BoxCollider* c : physics::colliders_in_children(root->object(), true)) {
    if (c->object().layer() != layers::kCarrierObstacle || !c->transform().parent()) continue;
    if (!c->transform().parent()->object().get_component<ExplodeObject>()) continue;
    const Vec3 p = c->transform().transform_point(c->center);
    // Boxes are compared as if aligned with the world axes; x is left out of the overlap because
    // the carrier travels along it. With half depths of 0.5 and 1 the reach in z is 1.5, so an
    // obstacle 1.2 to the side counts and one 1.8 to the side does not.
    const Vec3 reach = half + c->size * c->transform().lossy_scale() * 0.5f;
    if (p.x > at.x && std::abs(p.y - at.y) <= reach.y && std::abs(p.z - at.z) <= reach.z) ++found;
  }
  return found;
}

std::string check_run(const MoveObject& m) {
  // An incomplete carrier is check_carrier's to report, so this check stays silent about it.
  if (!check_carrier(m).empty()) return "";
  if (!physics::layers_collide(m.object().layer(), layers::kCarrierObstacle))
    return "the carrier's layer does not meet the obstacles' layer 15";
  if (const int n = obstacles_in_run(m); n < MoveObject::kObstacles)
    return "the carrier's run along world +x meets " + std::to_string(n) + " obstacles; it needs " +
           std::to_string(MoveObject::kObstacles) + " to end the level";
  return "";
}

}  // namespace

TB_COMPONENT(MoveObject) {
  t.field("moveSpeed", &MoveObject::moveSpeed);
  t.field("finishLine", &MoveObject::finishLine);
  t.field("chair", &MoveObject::chair);
  t.field("kinemeticPoint", &MoveObject::kinemeticPoint);
  t.field("score", &MoveObject::score);
  t.field("move", &MoveObject::move);
  t.check(check_carrier);
  t.validate(check_run);
}

void MoveObject::on_update() {
  // World space keeps the run on +x however the carrier is turned, as obstacles_in_run assumes. At
  // a speed of 3, a frame of 0.02 s moves it 0.06 units.
  if (move) transform().translate(Vec3(moveSpeed * time::delta(), 0, 0), Space::world);
}

void MoveObject::on_trigger_enter(BoxCollider& other) {
  // Finish disables the component, so a later contact can neither score nor complete the level a
  // second time.
  if (!enabled() || other.object().layer() != layers::kCarrierObstacle) return;
  ++score;
  if (Transform* parent = other.transform().parent())
    if (auto* shatter = parent->object().get_component<ExplodeObject>()) shatter->set_enabled(true);
  SoundManager::Play(&SoundManager::glassBreak);
  log_infof("MoveObject: obstacle %d smashed", score);
  if (score >= kObstacles) {
    Finish(other);
    return;
  }
  if (!finishLine) return;
  Transform& markers = finishLine->transform();
  // Progress is kept in the markers themselves: the first inactive child is lit, one per contact.
  // The contact that ends the run has returned above and lights none.
  for (std::size_t i = 0; i < markers.child_count(); ++i) {
    SceneObject& marker = markers.child(i).object();
    if (marker.active_in_hierarchy()) continue;
    marker.set_active(true);
    return;
  }
}

void MoveObject::Finish(BoxCollider& last) {
  move = false;
  last.set_enabled(false);
  if (chair)
    if (auto* shatter = chair->get_component<ExplodeObject>()) shatter->set_enabled(true);
  if (kinemeticPoint)
    if (auto* body = kinemeticPoint->get_component<Rigidbody>()) body->is_kinematic = false;
  if (BossHere* boss = object().get_component_in_children<BossHere>(true)) {
    // The animator goes off first so that it no longer poses the figure, and the body must stop
    // being kinematic before the impulses, which a kinematic body ignores. Together they push 300
    // to the right and 550 up, so the boss flies off more upwards than sideways.
    if (Animator* a = boss->object().get_component<Animator>()) a->set_enabled(false);
    if (Rigidbody* body = boss->forcePoint.get()) {
      body->is_kinematic = false;
      body->add_impulse(math::kRight * 300.0f);
      body->add_impulse(math::kUp * 550.0f);
    }
  }
  set_enabled(false);
  GameManager& gm = *GameManager::Instance();
  gm.levelCompleted = true;
  gm.LevelComplete(2.2f);
}

}  // namespace tb
