#include "opponents/check_opponent_status.h"

#include "audio/sound_manager.h"
#include "camera/wobble.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "opponents/opponent_controller.h"
#include "opponents/opponent_groups.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/type_builder.h"
#include "platform/tween/tween.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

TB_COMPONENT(CheckOpponentStatus) {
  t.field("rotateTowardsTarget", &CheckOpponentStatus::rotateTowardsTarget);
  t.field("target", &CheckOpponentStatus::target);
  t.method("ResetFPSRotations", &CheckOpponentStatus::ResetFPSRotations);
  t.method("TurnRotationOff", &CheckOpponentStatus::TurnRotationOff);
}

namespace {

constexpr int kDefaultLayer = 0;
constexpr int kOpponentLayer = 11;
constexpr int kStopLayer = 12;

template <class T>
T& on(SceneObject& object) {
  T* c = object.get_component<T>();
  if (!c) raise_fault("missing component on " + object.path());
  return *c;
}

MoveThePlayer& walker() { return on<MoveThePlayer>(ReferenceManager::Instance()->FPS->object()); }
TouchCtrl& aiming() { return on<TouchCtrl>(ReferenceManager::Instance()->fps_Holder->object()); }
ThrowWeaponController& weapon() { return *ThrowWeaponController::Instance(); }
bool level_failed() { return GameManager::Instance()->gameFail; }

// Dead, carried and blasted opponents are not roused.
bool rousable(Transform& opponent) {
  if (opponent.object().layer() == kDefaultLayer || !opponent.object().active_in_hierarchy()) return false;
  auto* o = opponent.object().get_component<OpponentController>();
  return o && o->alive && (!o->health || o->health->fill_amount() > 0);
}

}  // namespace

void CheckOpponentStatus::on_trigger_enter(BoxCollider& other) {
  start_routine(*this, TriggerRoutine(Ref<BoxCollider>(&other)));
}

void CheckOpponentStatus::on_disable() { Tween::kill_all(); }

Routine CheckOpponentStatus::TriggerRoutine(Ref<BoxCollider> c) {
  SceneObject& o = c->object();
  ThrowWeaponController& w = weapon();

  if (o.layer() == kOpponentLayer && !level_failed()) {
    auto* opp = o.get_component_in_parent<OpponentController>(true);
    if (opp && opp->alive) {
      w.pathFollower->pause(0);
      opp->moveTowardsPlayer = false;
      if (Animator* a = o.get_component_in_parent<Animator>(true)) {
        a->set_bool("walk", false);
        a->set_trigger("attack");
      }
    }
  }
  // Explosive traps arrive with the blasts.
  if (o.tag() == "groupTrigger") {
    auto* group = o.get_component_in_parent<OpponentsgroupManager>(true);
    if (!group) raise_fault("group trigger without a group: " + o.path());
    c->set_enabled(false);
    if (!group->aliveEnemies.empty()) {
      if (AudioSource* s = SoundManager::Instance()->walkSound.get()) s->stop();
      MoveThePlayer& walk = walker();
      walk.move = false;
      walk.target = group->endPoint;
      w.currentGroup.reset(&group->transform());
      w.pathFollower->pause(0);
      w.groupKilled = false;
      Ref<OpponentsgroupManager> keep(group);
      for (std::size_t i = 0; keep && i < keep->allEnemies.size(); ++i) {
        if (level_failed()) break;
        Ref<Transform> opponent = keep->allEnemies[i];
        if (!opponent || !rousable(*opponent)) continue;
        weapon().OpponentDetected(*opponent);
        co_await wait_seconds(1);
      }
      if (!c) co_return;
    } else {
      // Cleared from afar before the player got here: nothing holds the rig back.
      w.currentGroup.reset(&group->transform());
      walker().target = group->endPoint;
    }
  }
  if (!c) co_return;
  SceneObject& t = c->object();
  if (t.layer() == kStopLayer) {
    c->set_enabled(false);
    // Barriers in front of a stop arrive with the crates.
    walker().move = false;
    w.StopTriggerDetected(t.transform());
  }
  if (t.tag() == "jumpTrigger") {
    if (AudioSource* s = SoundManager::Instance()->walkSound.get()) s->stop();
    c->set_enabled(false);
    on<Wobble>(*ReferenceManager::Instance()->nonBlurCam).set_enabled(false);
    w.pathFollower->set_speed(w.splineInitialSpeed + 5);
  }
  if (t.tag() == "unJumpTrigger") {
    SoundManager::Play(&SoundManager::walkSound);
    c->set_enabled(false);
    on<Wobble>(*ReferenceManager::Instance()->nonBlurCam).set_enabled(true);
    w.pathFollower->set_speed(w.pathFollower->get_speed() - 5);
  }
  if (t.tag() == "startPoint") c->set_enabled(false);
  if (t.tag() == "exitPoint") {
    if (AudioSource* s = SoundManager::Instance()->walkSound.get()) s->stop();
    c->set_enabled(false);
    walker().move = false;
    auto groups = OpponentsGroupsReferences::Instance();
    if (groups && !groups->OpponentGroups.empty() && !level_failed()) {
      Transform& next = *groups->OpponentGroups.front();
      auto& manager = on<OpponentsgroupManager>(next.object());
      target = manager.startPoint->position();
      rotateTowardsTarget = true;
      SoundManager::Play(&SoundManager::jump);
      Tween::jump(*ReferenceManager::Instance()->FPS, target, 2.5f, 1, 2).set_link(*this).on_complete([this] { Land(); });
    }
  }
  co_await next_frame();
}

void CheckOpponentStatus::Land() {
  ResetFPSRotations();
  auto groups = OpponentsGroupsReferences::Instance();
  if (!groups || groups->OpponentGroups.empty()) return;
  auto& manager = on<OpponentsgroupManager>(groups->OpponentGroups.front()->object());
  target = manager.endPoint->position();
  MoveThePlayer& walk = walker();
  walk.target = manager.endPoint;
  walk.move = true;
  weapon().movementLocked = false;
  SoundManager::Play(&SoundManager::land);
  aiming().set_enabled(true);
  invoke(*this, "TurnRotationOff", 0);
}

void CheckOpponentStatus::ResetFPSRotations() {
  ReferenceManager& refs = *ReferenceManager::Instance();
  Transform& rig = *refs.FPS;
  Transform& view = *refs.fps_Holder;
  Transform* outer = rig.parent() ? rig.parent()->parent() : nullptr;
  view.set_parent(outer, true);
  rig.set_rotation(view.rotation());
  view.set_parent(&rig, true);
}

void CheckOpponentStatus::TurnRotationOff() { rotateTowardsTarget = false; }

void CheckOpponentStatus::on_update() {
  if (!rotateTowardsTarget || input::pointer_pressed()) return;
  GameManager& gm = *GameManager::Instance();
  if (gm.levelCompleted || gm.gameFail) return;
  Transform& view = *ReferenceManager::Instance()->fps_Holder;
  const Vec3 to = target - view.position();
  if (math::magnitude(to) < 1e-4f) return;
  Quat q = math::look_rotation(to);
  q.x = 0;
  q.z = 0;
  // Zeroing two components leaves a non-unit quaternion; slerp wants a unit one.
  targetRotation = glm::normalize(q);
  view.set_rotation(math::slerp(view.rotation(), targetRotation, time::delta() * 5));
}

}  // namespace tb
