#include "world/move_object.h"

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

TB_COMPONENT(MoveObject) {
  t.field("moveSpeed", &MoveObject::moveSpeed);
  t.field("finishLine", &MoveObject::finishLine);
  t.field("chair", &MoveObject::chair);
  t.field("kinemeticPoint", &MoveObject::kinemeticPoint);
  t.field("score", &MoveObject::score);
  t.field("move", &MoveObject::move);
  t.check(+[](const MoveObject& m) -> std::string {
    if (!m.object().get_component_in_children<BossHere>(true)) return "a carrier needs its boss figure (BossHere) below it";
    if (m.chair && !m.chair->get_component<ExplodeObject>()) return "chair needs an ExplodeObject";
    if (m.kinemeticPoint && !m.kinemeticPoint->get_component<Rigidbody>()) return "kinemeticPoint needs a Rigidbody";
    return "";
  });
}

void MoveObject::on_update() {
  if (move) transform().translate(Vec3(moveSpeed * time::delta(), 0, 0), Space::world);
}

void MoveObject::on_trigger_enter(BoxCollider& other) {
  if (!enabled() || other.object().layer() != layers::kCarrierObstacle) return;
  ++score;
  if (Transform* parent = other.transform().parent())
    if (auto* shatter = parent->object().get_component<ExplodeObject>()) shatter->set_enabled(true);
  SoundManager::Play(&SoundManager::glassBreak);
  log_info("MoveObject: obstacle " + std::to_string(score) + " smashed");
  if (score >= kObstacles) {
    Finish(other);
    return;
  }
  if (!finishLine) return;
  Transform& markers = finishLine->transform();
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
