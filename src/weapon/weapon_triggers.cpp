// The weapon's trigger routine and its side of the fight at a group: rousing, stop zones,
// standing struck survivors up, releasing carried opponents and the cleared group's bystanders.
#include "audio/sound_manager.h"
#include "core/layers.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "input/move_the_player.h"
#include "opponents/ballistic_throws.h"
#include "opponents/explode_object.h"
#include "opponents/explosion.h"
#include "opponents/opponent_controller.h"
#include "opponents/opponent_groups.h"
#include "platform/log/log.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

namespace {

MoveThePlayer& walker() { return MoveThePlayer::OnRig(); }

bool level_failed() { return GameManager::Instance()->gameFail; }

}  // namespace

// The collider travels as a Ref because the routine tests it again after a wait, when the prop may
// be gone.
void ThrowWeaponController::on_trigger_enter(BoxCollider& other) { start_routine(*this, TriggerRoutine(Ref<BoxCollider>(&other))); }

Routine ThrowWeaponController::TriggerRoutine(Ref<BoxCollider> other) {
  SceneObject& o = other->object();
  if (o.tag() == "armour") {
    co_await wait_seconds(0.08f);
    SoundManager::Play(&SoundManager::armourHit);
  }
  // From here on `other` is tested before use, since an armour contact has just waited 0.08 s. Ice
  // breaks only while the group the player stands at still lists someone alive; with no current
  // group, or an empty list, the block stays whole and the weapon flies on.
  if (other && other->object().tag() == "iceBlock" && currentGroup) {
    auto* group = currentGroup->object().get_component<OpponentsgroupManager>();
    if (group && !group->aliveEnemies.empty()) start_routine(*this, IceBlock(other));
  }
  // `move` holds from the launch until the weapon is back in the hand, so props break on the way
  // out and on the way home, but not against a resting weapon.
  if (other && other->object().layer() == layers::kBreakable && move) {
    SceneObject& prop = other->object();
    if (prop.tag() == "vass") {
      SoundManager::Play(&SoundManager::glassBreak);
      other->set_enabled(false);
    } else if (prop.tag() == "chair") {
      SoundManager::Play(&SoundManager::doorBreak);
    }
    // The shatter part may sit on the prop or anywhere above it, while the throw part is looked
    // for on the direct parent only. Unless both are found, the contact ends with the sound.
    ExplodeObject* shatter = prop.get_component_in_parent<ExplodeObject>(true);
    ThrowAtTarget* held = prop.parent() ? prop.parent()->get_component<ThrowAtTarget>() : nullptr;
    if (shatter && held) {
      // An opponent's held object, knocked out of the air: the thrower turns to the weapon and,
      // once it has seen where it came from, walks at the player.
      log_infof("weapon: knocked %s out of the air", held->object().name().c_str());
      held->canThrow = false;
      held->set_enabled(false);
      shatter->set_enabled(true);
      // Copied to a local before the waits, so the steps after them need neither the prop nor
      // `held`.
      Ref<Transform> thrower = held->opponent;
      if (thrower) {
        const Vec3 at = transform().position();
        // The target takes the thrower's own height, which makes it turn without tilting: with the
        // weapon at (3, 2.5, 8) and the thrower at height 0, it looks at (3, 0, 8).
        thrower->look_at(Vec3(at.x, thrower->position().y, at.z));
        if (Animator* a = thrower->object().get_component<Animator>()) a->set_bool("walk", true);
      }
      co_await wait_seconds(0.1f);
      // A weapon carrying an opponent towards a wall is left to finish that.
      if (!dragging) SetPullBack();
      co_await wait_seconds(2);
      // Fetched only now, because the thrower may have been destroyed during the 2 s wait.
      OpponentController* c = thrower ? thrower->object().get_component<OpponentController>() : nullptr;
      // One killed in between stays down.
      if (c && c->alive && c->health && c->health->fill_amount() > 0) {
        const Vec3 player = ReferenceManager::Instance()->FPS->position();
        thrower->look_at(Vec3(player.x, thrower->position().y, player.z));
        c->moveTowardsPlayer = true;
      }
    }
  }
  co_await next_frame();
}

// The ice breaks, its blast follows, and its pieces are cleared away. A routine of its own, so
// that a prop the same contact meets is handled at once, as the trigger routine's next step.
Routine ThrowWeaponController::IceBlock(Ref<BoxCollider> ice) {
  SoundManager::Play(&SoundManager::rockBreak);
  // Switched off before the first wait, so the same block cannot be broken again while this
  // routine sleeps. The turn-back also precedes the search for the ExplodeObject, so the weapon is
  // already heading home if that search raises a fault.
  ice->set_enabled(false);
  SetPullBack();
  Ref<ExplodeObject> shatter(ice->object().get_component_in_parent<ExplodeObject>(true));
  if (!shatter) raise_fault("no ExplodeObject above the ice block " + ice->object().path());
  shatter->set_enabled(true);
  Ref<TriggerExplosion> trigger(ice->object().get_component<TriggerExplosion>());
  co_await wait_seconds(0.2f);
  if (trigger && trigger->explosionPoint)
    if (auto* blast = trigger->explosionPoint->object().get_component<explosionNew>()) blast->Explode();
  // The pieces drop about 1.5 s after the contact (0.2 + 1.3); by then the shatter part may be
  // gone, hence the test.
  co_await wait_seconds(1.3f);
  if (shatter) shatter->MakeAllObjectsFall();
}

// Rouses one opponent according to its type. The player's walk is paused before the type is looked
// at, so even an opponent that then does nothing stops the player. After a failed level nothing is
// roused and the walk is left alone.
void ThrowWeaponController::OpponentDetected(Transform& other) {
  if (level_failed()) return;
  pathFollower->pause(0);
  OpponentController* o = other.object().get_component<OpponentController>();
  if (!o) raise_fault("no OpponentController on " + other.object().path());
  Animator* a = other.object().get_component<Animator>();
  switch (o->opponentType) {
    case OpponentType::Simple:
    case OpponentType::Baseball:
      if (a) a->set_bool("walk", true);
      o->moveTowardsPlayer = true;
      break;
    case OpponentType::Lamp:
    case OpponentType::Vass: {
      // The thrower's own held object; a neighbour's must never be launched from its hands.
      ThrowAtTarget* held = other.object().get_component_in_children<ThrowAtTarget>();
      if (!held) break;
      if (o->opponentType == OpponentType::Lamp) {
        // The guard belongs to the weapon, not to the opponent: once one Lamp thrower has spent
        // it, others are passed over while it stays false. It is spent only after a held object
        // was found, and Vass throwers do not use it.
        if (!oncee) break;
        oncee = false;
      }
      if (a) a->set_trigger("throw");
      held->set_enabled(true);
      break;
    }
    case OpponentType::Chair: o->LiftChair(); break;
  }
}

void ThrowWeaponController::StopTriggerDetected(Transform&) {
  walker().move = false;
  pathFollower->pause(0);
}

Routine ThrowWeaponController::ReactivateOpponent(ObjectRef opp) {
  co_await wait_seconds(1);
  // A second has passed: the opponent may have been destroyed or killed, or the level lost, and in
  // each case nobody stands up.
  if (!opp) co_return;
  OpponentController* o = opp->get_component<OpponentController>();
  if (!o || !o->health || o->health->fill_amount() <= 0 || level_failed()) co_return;
  Transform& self = opp->transform();
  // The figure stands up where its ragdoll lies, and the ragdoll stays where it lies.
  Transform& force = o->forcePoint->transform();
  // The bone's world pose is saved before the figure moves, since moving a parent carries its
  // children along; writing it back undoes that.
  const Vec3 lying = force.position();
  const Quat lying_rotation = force.rotation();
  self.set_position(lying);
  force.set_position(lying);
  force.set_rotation(lying_rotation);
  // Only the height returns to the starting one: a figure lying at (4, 0.3, 9) that started at
  // height 0 stands up at (4, 0, 9).
  Vec3 p = self.position();
  p.y = o->initalPos.y;
  self.set_position(p);
  o->RestoreRagdoll();
  if (Animator* a = opp->get_component<Animator>()) {
    a->rebind();
    a->set_enabled(true);
  }
  const Vec3 player = ReferenceManager::Instance()->FPS->position();
  // Two points that coincide give no direction to look in, so the figure then keeps its facing.
  if (math::distance(player, self.position()) > 1e-4f) self.look_at(player);
  if (Animator* a = opp->get_component<Animator>()) a->set_trigger("standUp");
  co_await next_frame();
}

// Ends a carry. Without a current opponent the weapon is still turned back and `dragging` still
// cleared.
void ThrowWeaponController::ResetOpponent() {
  if (curentOpponent) curentOpponent->transform().set_parent(oldParent.get(), true);
  SetPullBack();
  dragging = false;
}

// Takes the current opponent out of the fight. The struck object may be a part below the opponent,
// so the controller and animator are searched for upwards, while the box switched off at the end
// is the one on the controller's own object. The group's list is not touched here; that is
// CountOut's work.
void ThrowWeaponController::NormalizeOpp() {
  if (!curentOpponent) return;
  OpponentController* o = curentOpponent->get_component_in_parent<OpponentController>(true);
  if (!o) raise_fault("no OpponentController above " + curentOpponent->path());
  o->alive = false;
  if (o->myTrigger) o->myTrigger->set_active(false);
  o->moveTowardsPlayer = false;
  if (Animator* a = curentOpponent->get_component_in_parent<Animator>(true)) a->set_enabled(false);
  if (!dragging) ResetOpponent();
  SetPullBack();
  if (BoxCollider* box = o->object().get_component<BoxCollider>()) box->set_enabled(false);
}

// Civilians are handled one by one, and a missing animator or canvas skips only that step for that
// civilian.
void ThrowWeaponController::CivialianHappyEffect() {
  if (!currentGroup) return;
  auto* group = currentGroup->object().get_component<OpponentsgroupManager>();
  if (!group) return;
  for (const Ref<Transform>& civilian : group->civilians) {
    if (!civilian) continue;
    if (Animator* a = civilian->object().get_component_in_children<Animator>(true)) a->set_trigger("dance");
    if (auto* f = civilian->object().get_component<FriendController>(); f && f->canvs) f->canvs->set_active(false);
  }
}

}  // namespace tb
