// The weapon's collision routine: what a solid contact of the flying weapon means, by the layer
// of the struck object, and the resolution of a strike on a live opponent.
#include <algorithm>
#include <string>

#include "audio/sound_manager.h"
#include "camera/follow_target.h"
#include "camera/main_camera.h"
#include "core/layers.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "opponents/ballistic_throws.h"
#include "opponents/explode_object.h"
#include "opponents/monster_controller.h"
#include "opponents/opponent_controller.h"
#include "opponents/opponent_groups.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"
#include "weapon/time_manager.h"
#include "world/move_object.h"

namespace tb {

namespace {

// Fill at or below this counts as dead, so a sliver of health cannot leave a victim standing:
// three strikes of 0.33 leave 0.01, which is a kill.
constexpr float kKillFill = 0.02f;
constexpr float kEffectLife = 2;

void play(Ref<AudioSource> SoundManager::*field) { SoundManager::Play(field); }

void spawn(const ObjectRef& effect, Vec3 at) { GameManager::Instance()->PlayParticles(*effect, at, kEffectLife); }

// Finds a component the caller cannot go on without, searching upwards because a contact may name
// a limb rather than the body's root. A missing one raises a fault with the struck object's path,
// and the dereference below counts on that call not returning.
template <class T>
T& above(SceneObject& on, const char* what) {
  T* c = on.get_component_in_parent<T>(true);
  if (!c) raise_fault(std::string("no ") + what + " above " + on.path());
  return *c;
}

}  // namespace

void ThrowWeaponController::on_collision_enter(const Collision& contact) { start_routine(*this, CollisionRoutine(contact)); }

// Takes the contact by value because a coroutine outlives the call that started it, and a
// reference would dangle after the first wait. The layer tests are separate ifs, so kDefault is
// handled twice: once to turn the weapon back and again for the wall-hit effect.
Routine ThrowWeaponController::CollisionRoutine(Collision contact) {
  // The contact's pointers are good only until the first wait; every branch runs before it.
  SceneObject& struck = *contact.object;
  const int layer = struck.layer();
  const Vec3 point = contact.contacts.front().point;
  GameManager& gm = *GameManager::Instance();

  if (layer == layers::kCivilian) {
    FriendController& friendly = above<FriendController>(struck, "FriendController");
    // Once the level is won no strike loses it.
    if (!friendly.dead && !gm.levelCompleted) {
      SetPullBack();
      stopsEnemies.raise();
      spawn(ReferenceManager::Instance()->opponentHit, point);
      friendly.canvs->set_active(false);
      play(struck.tag() == "girl" ? &SoundManager::femalePain : &SoundManager::pain2);
      play(&SoundManager::hit);
      if (Animator* a = struck.get_component_in_parent<Animator>(true)) a->set_enabled(false);
      friendly.dead = true;
      Rigidbody& body = *friendly.forcePoint;
      body.add_impulse(math::kUp * 200.0f);
      body.add_impulse(contact.transform->forward() * -300.0f);
      gm.gameFail = true;
      gm.LevelFail(1);
    }
  }
  // OpponentHit moves a carried opponent to kDefault, so without the dragging test the victim's
  // own body could send the weapon home at once.
  if ((layer == layers::kDefault || layer == layers::kTurnBack) && !dragging) SetPullBack();
  // A lost level takes no more hits on the monster: contacts reach this component even after the
  // loss ending has disabled it, and a late defeat would book the loss as a win.
  if (layer == layers::kMonster && once6 && !pullBack && !gm.gameFail) {
    MonsterController& m = above<MonsterController>(struck, "MonsterController");
    if (MonsterHit(m, struck, point)) {
      // Defeated: the body flies once its rigid body has become physical.
      Ref<MonsterController> monster(&m);
      // Taken before the wait: the weapon keeps moving, and the direction of the blow would drift
      // with it.
      const Vec3 direction = math::normalized(point - transform().position());
      co_await wait_seconds(0.02f);
      if (monster && monster->forcePoint) {
        Rigidbody& body = *monster->forcePoint;
        body.add_impulse(transform().up() * 65.0f);
        body.add_impulse(direction * 100.0f);
      }
      gm.levelCompleted = true;
      gm.LevelComplete(3);
      SetPullBack();
      co_await next_frame();
      co_return;
    }
  }
  // A lost level is not won by a weapon still in flight.
  if (layer == layers::kCarrier && !gm.levelCompleted && !gm.gameFail) {
    // CarrierStruck sets levelCompleted before the wait, so a second contact within the quarter
    // second fails the test above. The Ref is checked again afterwards because the boss may be
    // gone by then.
    Ref<BossHere> boss(&CarrierStruck(struck));
    co_await wait_seconds(0.25f);
    if (boss) RideWithCarrier(*boss);
    co_return;
  }
  if (layer == layers::kWall) {
    spawn(ReferenceManager::Instance()->wallHit, point);
    play(&SoundManager::wallBreak);
    if (curentOpponent && dragging) {
      curentOpponent->transform().set_parent(oldParent.get(), true);
      NormalizeOpp();
    }
    SetPullBack();
  }
  if (layer == layers::kDefault) spawn(ReferenceManager::Instance()->wallHit, point + Vec3(0, 0.1f, 0));
  if (layer == layers::kLooseProp) {
    spawn(ReferenceManager::Instance()->LaserExplosion, point);
    Rigidbody* body = contact.rigidbody ? contact.rigidbody : struck.get_component<Rigidbody>();
    if (!body) raise_fault("loose prop without a rigid body: " + struck.path());
    const Vec3 from = transform().position();
    // The push runs along the line from weapon to contact, so applying it at the weapon's position
    // gives the same turning effect as applying it at the contact point.
    body->add_impulse_at_point(math::normalized(point - from) * hitItemsForce, from);
  }
  // Despite its name, lockCollision admits a strike while true. OpponentHit clears it for
  // categories other than EF, so that further limbs of the same body do not score again.
  if (layer == layers::kLiveOpponent && !gm.gameFail && !pullBack && lockCollision) OpponentHit(contact);
  co_await next_frame();
}

// The level's ending: the carrier drives off; a quarter second later the view rides along with
// it and the weapon, never to come home, is put away.
BossHere& ThrowWeaponController::CarrierStruck(SceneObject& struck) {
  if (auto* follow = camera_rig().object().get_component<FollowTarget>()) follow->set_enabled(false);
  MoveObject& drive = above<MoveObject>(struck, "MoveObject");
  drive.set_enabled(true);
  play(&SoundManager::hit);
  // The figure struck, or the one riding the carrier when the carrier itself was struck.
  BossHere* found = struck.get_component_in_parent<BossHere>(true);
  if (!found) found = drive.object().get_component_in_children<BossHere>(true);
  if (!found) raise_fault("no BossHere on the carrier " + drive.object().path());
  BossHere& boss = *found;
  if (Animator* a = boss.object().get_component<Animator>()) a->set_enabled(false);
  GameManager::Instance()->levelCompleted = true;
  log_info("ThrowWeaponController: the carrier is struck");
  return boss;
}

void ThrowWeaponController::RideWithCarrier(BossHere& boss) {
  ReferenceManager& refs = *ReferenceManager::Instance();
  Transform& rig = camera_rig();
  // Builds a chain of boss, rig, lift and the two cameras. The rig rides with the carrier while
  // the tween raises only the lift, so the climb of 2.5 units adds to the drive without either
  // overwriting the other's position.
  rig.set_parent(&boss.transform(), true);
  Transform& lift = object().scene()->create_object("CameraLift").transform();
  lift.set_parent(&rig, true);
  refs.blurCam->transform().set_parent(&lift, true);
  refs.nonBlurCam->transform().set_parent(&lift, true);
  Tween::move(lift, lift.position() + Vec3(0, 2.5f, 0), 0.3f);
  Transform& cam = main_camera().transform();
  if (cam.child_count() > 0) cam.child(0).object().set_active(false);
  if (auto* blur = refs.blurCam->get_component<BlurEffect>()) blur->set_enabled(false);
  object().set_active(false);
}

// Settles a strike in a fixed order: damage, death, then what the body does. Death comes first
// because KillStep can move the victim off the live layer, and the branches below test that layer;
// a shattered EF opponent therefore gets neither a knock nor a ride.
void ThrowWeaponController::OpponentHit(const Collision& contact) {
  SceneObject& struck = *contact.object;
  OpponentController& o = above<OpponentController>(struck, "OpponentController");
  SceneObject& self = o.object();
  GameManager& gm = *GameManager::Instance();
  UiManager& ui = *UiManager::Instance();
  const Vec3 point = contact.contacts.front().point;

  // Standing height, noted before the ragdoll falls; ReactivateOpponent puts a survivor back on
  // it.
  o.initalPos.y = self.transform().position().y;
  if (self.layer() != layers::kLiveOpponent || !o.health || o.health->fill_amount() <= 0) return;

  haptics::heavy();
  Show(ui.blinkScreen);
  invoke(*this, "blinkScreenOff", gm.bloodBlinkTime);
  HitEffect(&struck);
  if (o.opponentCat == OpponentCat::EF) {
    play(&SoundManager::pain2);
  } else {
    play(&SoundManager::pain1);
    lockCollision = false;
  }
  // Share of the full bar this strike removes. With headHits 4 a head strike takes 0.25; with
  // HammerPower 30 against power 120 a body strike also takes 0.25. The 1e-3 floor avoids a
  // division by zero and turns a zero headHits into a kill by one head strike.
  float share = 0;
  if (struck.tag() == "head") {
    HeadShotEffect(point);
    share = 1.0f / std::max(o.headHits, 1e-3f);
  } else {
    share = HammerPower / std::max(o.power, 1e-3f);
  }
  o.health->set_fill_amount(o.health->fill_amount() - share);
  log_infof("ThrowWeaponController: %s struck on %s, health %f", self.name().c_str(), struck.name().c_str(),
            double(o.health->fill_amount()));
  if (o.health->fill_amount() <= kKillFill && o.alive) KillStep(o, struck);

  spawn(ReferenceManager::Instance()->opponentHit, point + Vec3(0, 0, -0.2f));
  o.standing = false;
  curentOpponent.reset(&self);
  if (TriggerIsHere* marker = self.get_component_in_children<TriggerIsHere>(true)) marker->object().set_active(false);
  // A struck thrower drops what it still holds: the throw is off and the object shatters.
  if (ThrowAtTarget* held = self.get_component_in_children<ThrowAtTarget>()) {
    held->set_enabled(false);
    if (ExplodeObject* shatter = held->object().get_component<ExplodeObject>()) shatter->set_enabled(true);
  }

  // Wall behind the opponent, and what the body does.
  const Vec3 from = transform().position();
  // Looks for a wall up to 10 units beyond the contact: a strike 6 units away casts 16.
  const float length = math::distance(from, point) + 10;
  const bool wall = math::magnitude(aimDirection) > 0 &&
                    physics::raycast(from, aimDirection, length, std::uint32_t(wallMask), hit);
  if (!wall) hit = RaycastHit{};
  // Short-circuiting keeps hit.object() from being read on a miss. Glass does not count as a wall
  // to be carried into, and an opponent with lives left is not carried either.
  const bool carried = wall && hit.object()->tag() != "glass" && o.lives <= 0;
  if (!carried) {
    if (self.layer() == layers::kLiveOpponent) {
      if (o.opponentCat == OpponentCat::EF) {
        SetPullBack();
        play(&SoundManager::hit3);
        o.moveTowardsPlayer = false;
        if (Animator* a = struck.get_component_in_parent<Animator>(true)) {
          a->rebind();
          a->set_bool("walk", false);
          a->set_trigger("hit");
        }
      } else {
        HitOpponent(contact);
      }
    }
  } else if (pullBack || dragging || self.tag() == "binded") {
    HitOpponent(contact);
  } else if (self.layer() == layers::kLiveOpponent) {
    play(&SoundManager::hit);
    dragging = true;
    // Brings a spin still running to its time limit, so the next physics step ends it and starts
    // the shake if once1 is still set.
    frontRotateTime = throwRotateTime;
    self.set_layer(layers::kDefault);
    oldParent.reset(self.transform().parent());
    if (Animator* a = self.get_component<Animator>()) a->set_enabled(false);
    o.moveTowardsPlayer = false;
    o.alive = false;
    self.transform().set_position(opponentPosition->position());
    self.transform().set_parent(opponentPosition.get(), true);
    self.set_tag("opponentTrigger");
  }
  o.moveTowardsPlayer = false;
  if (auto slow = TimeManager::Instance()) slow->SLowDown(0.25f);
}

// Returns true only when the strike defeats the monster, leaving the push, the win and the
// turn-back to the caller; on false the weapon has already been turned back here.
bool ThrowWeaponController::MonsterHit(MonsterController& m, SceneObject& struck, Vec3 point) {
  once6 = false;
  // The weapon passes through the monster for the rest of this flight.
  object().require_component<BoxCollider>().is_trigger = true;
  play(&SoundManager::bodyHit);
  play(&SoundManager::monsterBossScream);
  spawn(ReferenceManager::Instance()->bloodParticles, point + Vec3(0, 0, -0.15f));
  haptics::heavy();
  play(&SoundManager::hit2);
  play(&SoundManager::pain3);

  GameManager& gm = *GameManager::Instance();
  const int i = Preferences::Instance()->LevelsIteration();
  const bool b2 = m.monsterCategory == MonsterCategory::Monster_B2;
  const float body = HammerPower / std::max(m.power, 1e-3f);
  float share = body;
  if (struck.tag() == "head") {
    HeadShotEffect(point);
    // The head factor multiplies the body share and depends on the level iteration: HammerPower 20
    // against power 100 takes 0.2, or 0.3 with a factor of 1.5.
    share = body * OpponentTuning::At(*gm.RowOf(m.TuningRow()).headShot, i);
  }
  Image& bar = *m.filler;
  bar.set_fill_amount(std::clamp(bar.fill_amount() - share, 0.0f, 1.0f));
  log_infof("ThrowWeaponController: monster struck on %s, health %f", struck.name().c_str(), double(bar.fill_amount()));

  // One heavy strike can pass both marks: from 0.6, a share of 0.6 empties the bar, so the armour
  // breaks and the defeat follows in the same call.
  if (bar.fill_amount() <= 0.5f && once7) {
    once7 = false;
    cash += m.reward;
    play(&SoundManager::armourBreak);
    ArmourReferences& armour = above<ArmourReferences>(m.object(), "ArmourReferences");
    // The loose armour falls in the world, clear of the swaying monster and of the turning view.
    auto drop = [&](const ObjectRef& piece) {
      piece->set_active(true);
      piece->transform().set_parent(nullptr, true);
      start_routine(*this, DeactivateObject(piece, 1.8f));
    };
    armour.bodySkin->set_active(false);
    // The first monster wears no helmet.
    if (armour.helmetSkin) armour.helmetSkin->set_active(false);
    drop(armour.body);
    if (b2) drop(armour.helmet);
  }

  if (bar.fill_amount() <= kKillFill) {
    if (Canvas* canvas = bar.object().get_component_in_parent<Canvas>(true)) canvas->object().set_active(false);
    if (Animator* a = struck.get_component_in_parent<Animator>(true)) a->set_enabled(false);
    m.BankKro();
    // Impulses do not move a kinematic body, so this precedes the caller's 0.02 second wait and
    // push.
    if (Rigidbody* force = m.forcePoint->object().get_component_in_parent<Rigidbody>(true)) force->is_kinematic = false;
    return true;
  }
  m.tween.pause();
  if (Animator* a = m.anim.get()) {
    a->rebind();
    a->set_trigger("hit");
    a->set_layer_weight(a->get_layer_index("Legs"), 0);
  }
  if (m.generateCo) stop_routine(m.generateCo);
  m.generateCo = {};
  SetPullBack();
  return false;
}

void ThrowWeaponController::KillStep(OpponentController& o, SceneObject& struck) {
  SceneObject& self = o.object();
  GameManager& gm = *GameManager::Instance();
  if (Animator* a = struck.get_component_in_parent<Animator>(true)) a->set_enabled(false);
  cash += o.reward;
  CountOut(o);
  o.alive = false;
  switch (o.opponentCat) {
    case OpponentCat::B1:
    case OpponentCat::B2: {
      ArmourReferences& armour = above<ArmourReferences>(self, "ArmourReferences");
      armour.bodySkin->set_active(false);
      armour.body->set_active(true);
      if (o.opponentCat == OpponentCat::B2) {
        armour.helmetSkin->set_active(false);
        armour.helmet->set_active(true);
      }
      break;
    }
    case OpponentCat::EF: {
      EF_References& shards = above<EF_References>(self, "EF_References");
      shards.singleMesh->set_active(false);
      shards.multiMesh->set_active(true);
      obj = shards.multiMesh;
      // The box colliders go off along with the whole mesh; left on, they could still meet the
      // weapon where the figure is no longer seen.
      for (BoxCollider* c : physics::colliders_in_children(self, true)) c->set_enabled(false);
      invoke(*this, "PlayFallingSound", 0.25f);
      play(&SoundManager::mudBreak);
      start_routine(*this, DeactivateObject(shards.multiMesh, 2.5f));
      break;
    }
    default: break;
  }
  if (o.opponentCat != OpponentCat::EF) o.DeadEffect(1);
  else self.set_layer(layers::kDefault);
  if (Canvas* bar = o.health->object().get_component_in_parent<Canvas>(true)) bar->object().set_active(false);
  // Also covers a last opponent whose group was not found or is not the player's, where CountOut
  // leaves the flag alone.
  if (gm.aliveOpponents < 1) continueMovement = true;
}

// Takes the opponent off its group and the level's tally. If RemoveAlive refuses, it returns false
// before anything is counted, so a second report of one death does not lower the tally again. With
// release false the player is not set free.
bool ThrowWeaponController::CountOut(OpponentController& o, bool release) {
  // The opponent's own group, wherever the player stands.
  OpponentsgroupManager* group = o.object().get_component_in_parent<OpponentsgroupManager>(true);
  if (!group && currentGroup) group = currentGroup->object().get_component<OpponentsgroupManager>();
  if (group && !group->RemoveAlive(o.transform())) return false;
  GameManager& gm = *GameManager::Instance();
  --gm.aliveOpponents;
  UiManager::Instance()->ShowOpponentCount(gm.aliveOpponents, gm.totalOpponents);
  if (group && group->aliveEnemies.empty()) {
    if (auto groups = OpponentsGroupsReferences::Instance()) groups->Remove(group->transform());
    // Only the group the player stands at frees them. Throws are locked meanwhile, and groupKilled
    // keeps SeatWeapon from lifting that lock when the weapon is back in the hand.
    if (release && currentGroup.get() == &group->transform()) {
      movementLocked = true;
      groupKilled = true;
      continueMovement = true;
    }
  }
  return true;
}

// Knocks the current opponent away as a ragdoll. It acts on curentOpponent, not on the contact's
// object, so OpponentHit sets that field first; nothing happens once that opponent has left the
// live layer.
void ThrowWeaponController::HitOpponent(const Collision& contact) {
  if (!curentOpponent || curentOpponent->layer() != layers::kLiveOpponent) return;
  play(&SoundManager::hit);
  frontRotateTime = throwRotateTime;
  OpponentController& p = above<OpponentController>(*curentOpponent, "OpponentController");
  p.moveTowardsPlayer = false;
  spawn(ReferenceManager::Instance()->LaserExplosion, contact.contacts.front().point);
  const Vec3 f = main_camera().transform().forward();
  if (Animator* a = curentOpponent->get_component<Animator>()) a->set_enabled(false);
  SetPullBack();
  // Each bone must be physical before the push, and old velocity is wiped so that the launch comes
  // from the impulses alone.
  for (const Ref<Rigidbody>& bone : p.activeRagdollObjects) {
    if (!bone) continue;
    bone->is_kinematic = false;
    bone->use_gravity = true;
    bone->set_velocity(Vec3(0));
  }
  Rigidbody& force = *p.forcePoint;
  force.add_impulse(math::kUp * hitTheOpponentForce);
  // Away from the camera rather than along the weapon's path. With force 120 the body gets 120 up
  // and about 73 forward, a launch near 59 degrees when the view is level.
  force.add_impulse(f * (hitTheOpponentForce / 1.65f));
}

void ThrowWeaponController::HeadShotEffect(Vec3 point) {
  play(&SoundManager::head);
  invoke(*this, "playHeadShotNote", 0.3f);
  UiManager& ui = *UiManager::Instance();
  ui.DisplayAlert(point, *ui.headShotAlert);
}

void ThrowWeaponController::HitEffect(SceneObject*) {
  if (whiteScreenCo) stop_routine(whiteScreenCo);
  whiteScreenCo = start_routine(*this, WhiteScreenAlphaUpDownEffect(0));
}

// A flash cut short by a newer strike still ends invisible: only red, green and blue are taken
// from the current colour, and alpha is set to 0.6 and then 0 outright.
Routine ThrowWeaponController::WhiteScreenAlphaUpDownEffect(float) {
  time = 0;
  Ref<Image> img = whiteImg;
  if (!img) co_return;
  const Color c = img->color;
  img->color = Color(c.r, c.g, c.b, 0.6f);
  co_await wait_seconds(0.14f);
  if (img) img->color = Color(c.r, c.g, c.b, 0);
  co_await next_frame();
}

// Started by name through invoke in OpponentHit, so the string there must match this method.
void ThrowWeaponController::blinkScreenOff() { Hide(UiManager::Instance()->blinkScreen); }

void ThrowWeaponController::playHeadShotNote() { play(&SoundManager::headShotVoice); }

void ThrowWeaponController::PlayFallingSound() { play(&SoundManager::falling); }

Routine ThrowWeaponController::DeactivateObject(ObjectRef target, float delay) {
  co_await wait_seconds(delay);
  if (target) target->set_active(false);
}

}  // namespace tb
