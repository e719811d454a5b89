/*
 * Handles what the player's rig meets along the route and turns the view towards the next
 * destination. Every collider that enters starts its own routine, which tests it against one kind
 * after another, halts the walk or the path where needed and hands opponents to the weapon one at
 * a time. At an exit marker the routine stores a target and starts a jump; when the jump
 * completes, Land swaps in the next target and sets the walker going. The per-frame update shares
 * that target and its flag with the routine and turns the view only while the flag is set.
 */
#include "core/layers.h"
#include "opponents/check_opponent_status.h"

#include "audio/sound_manager.h"
#include "camera/wobble.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "opponents/opponent_controller.h"
#include "opponents/explosion.h"
#include "opponents/opponent_groups.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/scene/type_builder.h"
#include "platform/tween/tween.h"
#include "weapon/throw_weapon_controller.h"
#include "world/set_pieces.h"

namespace tb {

TB_COMPONENT(CheckOpponentStatus) {
  t.field("rotateTowardsTarget", &CheckOpponentStatus::rotateTowardsTarget);
  t.field("target", &CheckOpponentStatus::target);
  t.method("ResetFPSRotations", &CheckOpponentStatus::ResetFPSRotations);
  t.method("TurnRotationOff", &CheckOpponentStatus::TurnRotationOff);
}

namespace {

MoveThePlayer& walker() { return MoveThePlayer::OnRig(); }
TouchCtrl& aiming() { return ReferenceManager::Instance()->fps_Holder->object().require_component<TouchCtrl>(); }
ThrowWeaponController& weapon() { return *ThrowWeaponController::Instance(); }
bool level_failed() { return GameManager::Instance()->gameFail; }

// Dead, carried and blasted opponents are not roused.
bool rousable(Transform& opponent) {
  // Opponents knocked down by a blast are moved to the default layer, so the layer alone already
  // rules them out.
  if (opponent.object().layer() == layers::kDefault || !opponent.object().active_in_hierarchy()) return false;
  auto* o = opponent.object().get_component<OpponentController>();
  // A missing health bar does not count as dead; with a bar, a fill of 0 does, even while alive is
  // still set.
  return o && o->alive && (!o->health || o->health->fill_amount() > 0);
}

}  // namespace

void CheckOpponentStatus::on_trigger_enter(BoxCollider& other) {
  // The routine can wait for seconds, longer than the collider may live, so it holds a Ref that it
  // can test after each wait.
  start_routine(*this, TriggerRoutine(Ref<BoxCollider>(&other)));
}

void CheckOpponentStatus::on_disable() { Tween::kill_all(); }

// The tests are not exclusive and run in order: a collider that is both a group trigger and on the
// stop layer first rouses the whole group, waits included, and only then is handled as a stop.
Routine CheckOpponentStatus::TriggerRoutine(Ref<BoxCollider> c) {
  SceneObject& o = c->object();
  ThrowWeaponController& w = weapon();

  // An opponent has walked up to the rig: the path halts, and the opponent stops walking before
  // its attack is triggered. Controller and Animator are looked up through the parents, so the
  // collider may sit on a child object.
  if (o.layer() == layers::kLiveOpponent && !level_failed()) {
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
  if (o.tag() == "explosiveTrigger") {
    auto* trap = o.get_component_in_parent<explosion>(true);
    if (!trap) raise_fault("explosive trigger without an explosion: " + o.path());
    if (AudioSource* s = SoundManager::Instance()->walkSound.get()) s->stop();
    aiming().set_enabled(true);
    w.groupKilled = false;
    w.movementLocked = false;
    // Disabled before the first wait, so that entering again during the rousing cannot start a
    // second routine for the same trap.
    c->set_enabled(false);
    w.pathFollower->pause(0);
    // A copy of the reference, so that the loop does not depend on the trap, which may blow up
    // while the routine waits.
    Ref<Transform> guarded = trap->enemies;
    for (std::size_t i = 0; guarded && i < guarded->child_count(); ++i) {
      // Tested on each pass because the level can be lost during the one-second wait.
      if (level_failed()) break;
      Transform& opponent = guarded->child(i);
      if (!rousable(opponent)) continue;
      weapon().OpponentDetected(opponent);
      // Only a roused opponent costs a second: with five children of which two can be roused, the
      // loop takes two seconds.
      co_await wait_seconds(1);
    }
    // The collider may have been destroyed during the waits, and the tests below read it.
    if (!c) co_return;
  }
  if (c->object().tag() == "groupTrigger") {
    auto* group = o.get_component_in_parent<OpponentsgroupManager>(true);
    if (!group) raise_fault("group trigger without a group: " + o.path());
    // Started ahead of the rousing, so the 0.75 s tilt runs within the first one-second wait.
    if (o.get_component<iceBlockGroup>()) TiltForIce();
    c->set_enabled(false);
    // The living list decides whether to stop, but the loop below walks the full list and leaves
    // it to rousable to skip the dead.
    if (!group->aliveEnemies.empty()) {
      if (AudioSource* s = SoundManager::Instance()->walkSound.get()) s->stop();
      MoveThePlayer& walk = walker();
      walk.move = false;
      walk.target = group->endPoint;
      w.currentGroup.reset(&group->transform());
      w.pathFollower->pause(0);
      w.groupKilled = false;
      // The group can disappear during a wait; the Ref ends the loop then instead of reading a
      // destroyed list.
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
  if (t.layer() == layers::kStopTrigger) {
    c->set_enabled(false);
    if (t.tag() == "block") {
      if (AudioSource* s = SoundManager::Instance()->walkSound.get()) s->stop();
      w.groupKilled = false;
      w.movementLocked = false;
      // The barrier is optional: a block stop without a RemoveBlocker, or with none assigned,
      // still halts the player and turns aiming on.
      if (auto* remover = t.get_component<RemoveBlocker>(); remover && remover->blocker) remover->blocker->set_active(false);
      aiming().set_enabled(true);
    }
    walker().move = false;
    w.StopTriggerDetected(t.transform());
  }
  if (t.tag() == "jumpTrigger") {
    if (AudioSource* s = SoundManager::Instance()->walkSound.get()) s->stop();
    c->set_enabled(false);
    ReferenceManager::Instance()->nonBlurCam->require_component<Wobble>().set_enabled(false);
    // Set from the initial speed, so meeting two jump triggers in a row does not add up. The
    // matching exit subtracts 5 from the current speed: an initial 4 becomes 9 and then 4 again.
    w.pathFollower->set_speed(w.splineInitialSpeed + 5);
  }
  if (t.tag() == "unJumpTrigger") {
    SoundManager::Play(&SoundManager::walkSound);
    c->set_enabled(false);
    ReferenceManager::Instance()->nonBlurCam->require_component<Wobble>().set_enabled(true);
    w.pathFollower->set_speed(w.pathFollower->get_speed() - 5);
  }
  if (t.tag() == "startPoint") c->set_enabled(false);
  if (t.tag() == "exitPoint") {
    if (AudioSource* s = SoundManager::Instance()->walkSound.get()) s->stop();
    c->set_enabled(false);
    walker().move = false;
    auto groups = OpponentsGroupsReferences::Instance();
    if (groups && !groups->OpponentGroups.empty() && !level_failed()) {
      // Land reads the front of this list again, so the list must keep its first group while the
      // jump is under way, or the player would land at one group and walk to the end of another.
      Transform& next = *groups->OpponentGroups.front();
      auto& manager = next.object().require_component<OpponentsgroupManager>();
      target = manager.startPoint->position();
      rotateTowardsTarget = true;
      SoundManager::Play(&SoundManager::jump);
      // The callback captures this component, hence the link that ties the jump to it.
      Tween::jump(*ReferenceManager::Instance()->FPS, target, 2.5f, 1, 2).set_link(*this).on_complete([this] { Land(); });
    }
  }
  co_await next_frame();
}

// Ice blocks stand tall: the view tips up 15 degrees, and aiming waits until it is there.
void CheckOpponentStatus::TiltForIce() {
  weapon().movementLocked = true;
  TouchCtrl& aim = aiming();
  aim.set_enabled(false);
  Transform& view = *ReferenceManager::Instance()->fps_Holder;
  Vec3 tilt = view.local_euler_angles();
  tilt.x -= 15;
  // The callback runs after this method has returned, so it holds a Ref and leaves aiming alone if
  // the component is gone by then.
  Ref<TouchCtrl> keep(&aim);
  Tween::local_rotate(view, tilt, 0.75f).set_link(*this).on_complete([keep] {
    weapon().movementLocked = false;
    if (keep) keep->set_enabled(true);
  });
}

void CheckOpponentStatus::Land() {
  // Comes first so that the walk starts with the rig facing where the view ended up after turning
  // during the jump.
  ResetFPSRotations();
  auto groups = OpponentsGroupsReferences::Instance();
  if (!groups || groups->OpponentGroups.empty()) return;
  auto& manager = groups->OpponentGroups.front()->object().require_component<OpponentsgroupManager>();
  target = manager.endPoint->position();
  MoveThePlayer& walk = walker();
  walk.target = manager.endPoint;
  walk.move = true;
  weapon().movementLocked = false;
  SoundManager::Play(&SoundManager::land);
  aiming().set_enabled(true);
  // The method is found by its registered name, so renaming it means changing this string and the
  // registration together.
  invoke(*this, "TurnRotationOff", 0);
}

// Hands the view's heading to the rig without moving the picture. The view is lifted out of the
// rig first, since turning the rig would otherwise turn it a second time: with the rig at 0 and
// the view at 30 degrees, the rig goes to 30 and the view stays at 30 instead of reaching 60. A
// rig without a parent sends the view to the scene root meanwhile.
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
  // A finger on the screen takes precedence, so the automatic turn does not pull against the
  // player's drag.
  if (!rotateTowardsTarget || input::pointer_pressed()) return;
  GameManager& gm = *GameManager::Instance();
  if (gm.levelCompleted || gm.gameFail) return;
  Transform& view = *ReferenceManager::Instance()->fps_Holder;
  const Vec3 to = target - view.position();
  // A view already at the target has no direction to look in.
  if (math::magnitude(to) < 1e-4f) return;
  Quat q = math::look_rotation(to);
  // Dropping x and z keeps the heading and discards the pitch, so the view turns level even
  // towards a target above or below it.
  q.x = 0;
  q.z = 0;
  // Zeroing two components leaves a non-unit quaternion; slerp wants a unit one.
  targetRotation = glm::normalize(q);
  // Covers a share of the remaining angle each frame, about a twelfth at 60 frames per second, so
  // the turn slows as it nears the target.
  view.set_rotation(math::slerp(view.rotation(), targetRotation, time::delta() * 5));
}

}  // namespace tb
