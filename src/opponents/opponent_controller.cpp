/*
 * Drives one opponent from level start to its death fade. Start-up records the ragdoll's rest
 * pose, reads the tuning, dresses the figure and prepares the materials that a kill or a blast
 * will need. Each frame it then walks at the player while `moveTowardsPlayer` is set, and strikes
 * come in through DamagePlayer. `alive`, the health bar and the game's fail and completed flags
 * decide whether a strike counts. The final strike stops the other opponents through the shared
 * stopsEnemies event, while DeadEffect and ContinueWalk are the two ways on for a figure that was
 * hit.
 */
#include "core/layers.h"
#include "opponents/opponent_controller.h"

#include "audio/sound_manager.h"
#include "camera/main_camera.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "opponents/ballistic_throws.h"
#include "opponents/player_harm.h"
#include "platform/anim/anim.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/type_builder.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

namespace {

// A thrower must hold what it throws, laid out as the throw and the weapon expect.
std::string check_held_objects(const OpponentController& o) {
  // The child count is tested before the child is taken, so a missing holder or one with too few
  // children leaves `held` null and is reported below.
  const Transform* holder = o.weaponHolder.get();
  const Transform* held = nullptr;
  switch (o.opponentType) {
    case OpponentController::OpponentType::Vass: held = holder && holder->child_count() > 0 ? &holder->child(0) : nullptr; break;
    case OpponentController::OpponentType::Lamp: held = holder && holder->child_count() > 2 ? &holder->child(2) : nullptr; break;
    case OpponentController::OpponentType::Chair: held = o.chair.get(); break;
    default: return "";
  }
  if (!held) return "a thrower needs the object it throws (weaponHolder child 0 vase, 2 lamp, or chair)";
  if (!held->object().get_component<ThrowAtTarget>()) return "the held object " + held->object().name() + " has no ThrowAtTarget";
  return "";
}

}  // namespace

// Invoked by name in this file are "deadEff" and "Throw"; those strings must match the ones
// registered here.
TB_COMPONENT(OpponentController) {
  t.check(check_held_objects);
  t.field("headHits", &OpponentController::headHits);
  t.field("power", &OpponentController::power);
  t.field("reward", &OpponentController::reward);
  t.field("opponentType", &OpponentController::opponentType);
  t.field("opponentCat", &OpponentController::opponentCat);
  t.field("myTrigger", &OpponentController::myTrigger);
  t.field("moveTowardsPlayer", &OpponentController::moveTowardsPlayer);
  t.field("moveSpeed", &OpponentController::moveSpeed);
  t.field("strikeDistance", &OpponentController::strikeDistance);
  t.field("standing", &OpponentController::standing);
  t.field("alive", &OpponentController::alive);
  t.field("forcePoint", &OpponentController::forcePoint);
  t.field("weaponHolder", &OpponentController::weaponHolder);
  t.field("chair", &OpponentController::chair);
  t.field("activeRagdollObjects", &OpponentController::activeRagdollObjects);
  t.field("health", &OpponentController::health);
  t.field("lives", &OpponentController::lives);
  t.method("SetOpponentValues", &OpponentController::SetOpponentValues);
  t.method("DamagePlayer", &OpponentController::DamagePlayer);
  t.method("bloodScreenOff", &OpponentController::bloodScreenOff);
  t.method("DeadEffect", &OpponentController::DeadEffect);
  t.method("deadEff", &OpponentController::deadEff);
  t.method("PlayerDeathEvent", &OpponentController::PlayerDeathEvent);
  t.method("ContinueWalk", &OpponentController::ContinueWalk);
  t.method("LiftChair", &OpponentController::LiftChair);
  t.method("SetChairParent", &OpponentController::SetChairParent);
  t.method("ThrowChair", &OpponentController::ThrowChair);
  t.method("Throw", &OpponentController::Throw);
}

namespace {

void set_active(Transform& holder, std::size_t index, bool on) { holder.child(index).object().set_active(on); }

}  // namespace

// Looked up on each call and may be null, which is why the callers test it.
Animator* OpponentController::animator() const { return object().get_component<Animator>(); }

// restPose_ runs parallel to activeRagdollObjects: a missing bone gets a blank entry so that the
// indices stay in step. Poses are local, so they still fit after the figure has walked elsewhere.
// Making the bones kinematic leaves them to the animation until something releases them.
void OpponentController::on_create() {
  initalPos = transform().position();
  restPose_.clear();
  for (const Ref<Rigidbody>& bone : activeRagdollObjects) {
    if (!bone) {
      restPose_.push_back({});
      continue;
    }
    restPose_.push_back({bone->transform().local_position(), bone->transform().local_rotation()});
    bone->is_kinematic = true;
    bone->use_gravity = false;
  }
}

// The loop is bounded by both lists, since bones added after creation have no recorded pose.
// Speeds are cleared before the bone turns kinematic, so no leftover motion from the fall returns
// when it is next released.
void OpponentController::RestoreRagdoll() {
  for (std::size_t i = 0; i < activeRagdollObjects.size() && i < restPose_.size(); ++i) {
    const Ref<Rigidbody>& bone = activeRagdollObjects[i];
    if (!bone) continue;
    bone->set_velocity(Vec3(0));
    bone->set_angular_velocity(Vec3(0));
    bone->is_kinematic = true;
    bone->use_gravity = false;
    bone->transform().set_local_position(restPose_[i].position);
    bone->transform().set_local_rotation(restPose_[i].rotation);
  }
}

// The callback holds a bare `this`, and `this` is also its key. on_disable removes it by that key,
// so the event cannot call a component that is switched off.
void OpponentController::on_enable() {
  ThrowWeaponController::stopsEnemies.add(this, [this] { PlayerDeathEvent(); });
}

void OpponentController::on_disable() { ThrowWeaponController::stopsEnemies.remove(this); }

void OpponentController::on_start() {
  SetOpponentValues();
  if (auto weapon = ThrowWeaponController::Instance()) weapon->movementLocked = false;
  GameManager& gm = *GameManager::Instance();
  lives = gm.opponentChances;
  // Figures tagged "binded" walk at a speed of their own, and the value set on the component is
  // overwritten either way.
  moveSpeed = object().tag() == "binded" ? gm.explosiveOppenentsMoveSpeed : gm.otherOppenentsMoveSpeed;
  // The target first: a dressing fault (a held object missing) must not leave the walk blind.
  target = ReferenceManager::Instance()->FPS;
  Dress();
  if (const auto& fade = ReferenceManager::Instance()->FadeInEnemyMat) {
    fadeReady_ = std::make_shared<Material>(*fade);
    fadeReady_->set_color(Color(0.5f, 0.5f, 0.5f, 1));
    fadeReady_->set_main_texture(nullptr);  // the slot, filled with the body's texture at the kill
  }
  if (SkinnedRenderer* body = object().get_component_in_children<SkinnedRenderer>(true))
    if (const auto& mat = body->shared_material()) {
      // The source is held weakly, together with its version, so BlastGrey can tell whether this
      // copy still matches what the body wears.
      greyReady_ = std::make_shared<Material>(*mat);
      greyReady_->set_color(Color(0.5f, 0.5f, 0.5f, 1));
      greySource_ = mat;
      greySourceVersion_ = mat->version();
    }
}

// Hands out the prepared copy if the body still wears the same, unchanged material. The move
// empties greyReady_, so a second call makes a fresh copy instead of sharing the first. `body`
// must not be null.
std::shared_ptr<Material> OpponentController::BlastGrey(const std::shared_ptr<Material>& body) {
  if (greyReady_ && greySource_.lock() == body && body->version() == greySourceVersion_) return std::move(greyReady_);
  auto grey = std::make_shared<Material>(*body);
  grey->set_color(Color(0.5f, 0.5f, 0.5f, 1));
  return grey;
}

// A category whose row has no power table keeps the values set on the component. Otherwise head
// shots and power come from the column of the current round, while the reward does not vary with
// it.
void OpponentController::SetOpponentValues() {
  const OpponentTuning::Row row = GameManager::Instance()->RowOf(opponentCat);
  if (!row.power) return;
  const int i = Preferences::Instance()->LevelsIteration();
  headHits = OpponentTuning::At(*row.headShot, i);
  power = OpponentTuning::At(*row.power, i);
  reward = row.reward;
}

// Picks the animator controller and the one prop to show for the opponent's type. The other props
// are switched off, except the lamp.
void OpponentController::Dress() {
  ReferenceManager& refs = *ReferenceManager::Instance();
  const Ref<Animator>* source = &refs.simpleAnimator;
  bool vase = false, bat = false, lamp = false, lampSet = false, chairOn = false;
  switch (opponentType) {
    case OpponentType::Simple: break;
    case OpponentType::Lamp: source = &refs.throwObjectsAnimator; lamp = lampSet = true; break;
    case OpponentType::Baseball: source = &refs.baseballAnimator; bat = true; break;
    case OpponentType::Vass: source = &refs.throwObjectsAnimator; vase = true; break;
    case OpponentType::Chair: source = &refs.throwObjectsAnimator; chairOn = true; break;
  }
  if (Animator* a = animator(); a && *source) a->set_controller((*source)->controller);
  if (chair) chair->object().set_active(chairOn);
  // A figure authored without a holder carries nothing; a holder short of children is a fault.
  if (!weaponHolder) return;
  Transform& holder = *weaponHolder;
  set_active(holder, 0, vase);
  set_active(holder, 1, bat);
  // Only the lamp thrower touches child 2, so a holder with just a vase and a bat will do for the
  // other types.
  if (lampSet) set_active(holder, 2, lamp);
}

void OpponentController::on_update() {
  if (!moveTowardsPlayer || !target) return;
  Transform& self = transform();
  const Vec3 here = self.position();
  // The goal takes the figure's own height, so the walk stays level even if the player stands
  // higher or lower.
  const Vec3 goal{target->position().x, here.y, target->position().z};
  // Within arm's length the fighter stands and strikes rather than walking into the player.
  if (strikeDistance > 0 && math::distance(here, goal) <= strikeDistance) {
    // Clearing the flag makes the attack trigger fire once instead of every frame; ContinueWalk
    // sets it again.
    moveTowardsPlayer = false;
    if (Animator* a = animator()) {
      a->set_bool("walk", false);
      a->set_trigger("attack");
    }
    return;
  }
  // A step never goes past the goal. At speed 5 and a frame of 0.02 s it covers 0.1 units.
  self.set_position(math::move_towards(here, goal, moveSpeed * time::delta()));
  if (math::distance(self.position(), target->position()) < 0.1f) moveTowardsPlayer = false;
  const Vec3 player = ReferenceManager::Instance()->FPS->position();
  const Vec3 face{player.x, self.position().y, player.z};
  // Standing right on the player's spot leaves no direction to look in, so the turn is skipped.
  if (math::distance(face, self.position()) > 1e-4f) self.look_at(face);
}

void OpponentController::on_trigger_enter(BoxCollider& other) {
  // Both must hold: the thing touched is on the wall layer and this object carries the
  // "opponentTrigger" tag. Other contacts are ignored here.
  if (other.object().layer() == layers::kWall && object().tag() == "opponentTrigger")
    ThrowWeaponController::Instance()->ResetOpponent();
}

// Takes health from the player, and either shakes the camera and returns or runs the whole defeat.
void OpponentController::DamagePlayer() {
  GameManager& gm = *GameManager::Instance();
  // A level already decided takes no more strikes, whoever is still swinging: a strike between
  // the finish line and its completion call must not leave the player with neither screen.
  if (!alive || gm.gameFail || gm.levelCompleted) return;
  UiManager& ui = *UiManager::Instance();
  Image& filler = *ui.playerFiller;
  const float left = LowerPlayerHealth(*this, gm.otherLevelPlayerChances);
  log_infof("OpponentController: %s struck the player, health %f", object().name().c_str(), double(left));
  // A remainder of 0.02 or less counts as empty, so a rounding leftover cannot keep the player
  // alive: 0.03 returns here, 0.02 goes on to the defeat.
  if (left > 0.02f) {
    Tween::shake_position(camera_rig(), 0.5f, 0.05f);
    return;
  }
  // Reaches this opponent too while it is enabled, and PlayerDeathEvent rebinds the animator. It
  // therefore comes before the "idleX" trigger, which the rebind could otherwise wipe out.
  if (ThrowWeaponController::stopsEnemies.size() > 0) ThrowWeaponController::stopsEnemies.raise();
  alive = false;
  ReferenceManager& refs = *ReferenceManager::Instance();
  Transform& point = *refs.playerTargetPoint;
  Tween::move_axis(point, Axis::z, point.position().z - 5, 2);
  if (Animator* a = animator()) a->set_trigger("idleX");
  Tween::shake_position(camera_rig(), 2, 0.2f);
  // Set at once, although the fail call is given 1.2 s, so that a strike landing in between is
  // turned away by the test at the top.
  gm.gameFail = true;
  gm.LevelFail(1.2f);
  if (SceneObject* frame = filler.object().parent()) frame->set_active(false);
}

void OpponentController::bloodScreenOff() { Hide(UiManager::Instance()->bloodScreen); }

// The figure stops counting as alive and its bar empties at once; only the visible fade waits for
// the delay. With the bar at 0, ContinueWalk refuses to revive it.
void OpponentController::DeadEffect(float delay) {
  alive = false;
  if (health) health->set_fill_amount(0);
  invoke(*this, "deadEff", delay);
}

// Needs forcePoint, for the place of the particles, and a skinned renderer somewhere below;
// without the renderer it raises a fault.
void OpponentController::deadEff() {
  SoundManager::Play(&SoundManager::blip);
  ReferenceManager& refs = *ReferenceManager::Instance();
  GameManager::Instance()->PlayParticles(*refs.fallOnGround, forcePoint->transform().position(), 2.5f);
  SkinnedRenderer* body = object().get_component_in_children<SkinnedRenderer>(true);
  if (!body) raise_fault("no skinned renderer under " + object().path());
  // The prepared material is moved out and can serve one death. A later one copies the template
  // again.
  fadeMaterial = fadeReady_ ? std::move(fadeReady_) : std::make_shared<Material>(*refs.FadeInEnemyMat);
  fadeMaterial->set_color(Color(0.5f, 0.5f, 0.5f, 1));
  // Must be read before the fade material goes on the body, since that replaces the material the
  // texture comes from.
  fadeMaterial->set_main_texture(body->shared_material()->main_texture());
  // Every slot: a figure of several colours fades as one.
  body->set_material(fadeMaterial);
  for (std::size_t i = 1; i < body->materials.size(); ++i) body->materials[i] = fadeMaterial;
  // The tween holds the material weakly: it does not keep it alive, and its callbacks do nothing
  // once the material is gone.
  std::weak_ptr<Material> mat = fadeMaterial;
  // Ten legs of 0.1 s, alternately down and up, give five flickers in one second. Colour and alpha
  // fall together.
  Tween::value(1.0f, 0.0f, 0.1f,
               [mat](float a) {
                 if (auto m = mat.lock()) m->set_color(Color(a, a, a, a));
               })
      .set_loops(10, LoopType::yoyo)
      .set_link(*this)
      .on_complete([mat] {
        // The tenth leg runs upward and ends at 1, so without this step the body would be fully
        // visible again after the flicker.
        if (auto m = mat.lock()) m->set_color(Color(0, 0, 0, 0));
      });
}

// Runs on each enabled opponent when the player is beaten: walking stops and the animator returns
// to its initial state.
void OpponentController::PlayerDeathEvent() {
  moveTowardsPlayer = false;
  if (Animator* a = animator()) {
    a->set_bool("walk", true);
    a->rebind();
  }
}

// Puts a struck figure back into the fight, provided its bar is set and above 0. The walk flag is
// set after the rebind so that it survives the reset. The live layer is restored together with
// `alive` and `standing`. The bones are not touched here; that is RestoreRagdoll's part.
void OpponentController::ContinueWalk() {
  if (!health || health->fill_amount() <= 0) return;
  if (Animator* a = animator()) {
    a->rebind();
    a->set_bool("walk", true);
  }
  moveTowardsPlayer = true;
  standing = true;
  alive = true;
  object().set_layer(layers::kLiveOpponent);
}

// Raises the "lift" flag, which stays up until Throw lowers it.
void OpponentController::LiftChair() {
  if (Animator* a = animator()) a->set_bool("lift", true);
}

// Both calls on the chair assume one is assigned; unlike Throw, this method does not test for it.
void OpponentController::SetChairParent() { chair->set_parent(weaponHolder.get(), true); }

// Throw follows 0.2 s later and checks the chair then, so a chair that can no longer be thrown by
// that time stays where it is.
void OpponentController::ThrowChair() { invoke(*this, "Throw", 0.2f); }

// Does nothing without a chair, without a ThrowAtTarget on it, or while canThrow is false; in
// those cases the animation is left alone too. Otherwise the pose changes from lifting to
// throwing, and enabling the component hands the chair over to it.
void OpponentController::Throw() {
  ThrowAtTarget* flight = chair ? chair->object().get_component<ThrowAtTarget>() : nullptr;
  if (!flight || !flight->canThrow) return;
  if (Animator* a = animator()) {
    a->set_bool("lift", false);
    a->set_trigger("throw");
  }
  flight->set_enabled(true);
}

}  // namespace tb
