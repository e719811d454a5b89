// The ballistic flight shared by held objects and boss items, their hits on the player and the
// loss ending they share.
#include "opponents/ballistic_throws.h"

#include <cmath>

#include "camera/main_camera.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "opponents/explode_object.h"
#include "opponents/monster_controller.h"
#include "opponents/opponent_controller.h"
#include "opponents/player_harm.h"
#include "platform/anim/anim.h"
#include "platform/haptics/haptics.h"
#include "platform/log/log.h"
#include "platform/path/path.h"
#include "platform/scene/type_builder.h"
#include "platform/tween/tween.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {

std::string CheckThrownObject(const SceneObject& o, bool boss) {
  bool trigger = false;
  for (const BoxCollider* box : o.get_components<BoxCollider>()) trigger = trigger || box->is_trigger;
  if (!trigger) return "needs a trigger BoxCollider on its own object to meet the player";
  if (!o.get_component<ExplodeObject>()) return "needs an ExplodeObject on its own object";
  if (!boss) {
    if (o.transform().child_count() == 0 || o.child(0).layer() != 18)
      return "child 0 must be the intact object on layer 18, which the weapon breaks";
  }
  return "";
}

TB_COMPONENT(ThrowAtTarget) {
  t.field("Target", &ThrowAtTarget::Target);
  t.field("opponent", &ThrowAtTarget::opponent);
  t.field("firingAngle", &ThrowAtTarget::firingAngle);
  t.field("gravity", &ThrowAtTarget::gravity);
  t.field("initialDelay", &ThrowAtTarget::initialDelay);
  t.field("canThrow", &ThrowAtTarget::canThrow);
  t.field("once", &ThrowAtTarget::once);
  t.method("bloodScreenOff", &ThrowAtTarget::bloodScreenOff);
  t.check(+[](const ThrowAtTarget& c) -> std::string { return CheckThrownObject(c.object(), false); });
}

TB_COMPONENT(ThrowAtTargeT) {
  t.field("Target", &ThrowAtTargeT::Target);
  t.field("firingAngle", &ThrowAtTargeT::firingAngle);
  t.field("gravity", &ThrowAtTargeT::gravity);
  t.field("initialDelay", &ThrowAtTargeT::initialDelay);
  t.method("bloodScreenOff", &ThrowAtTargeT::bloodScreenOff);
}

namespace {

bool level_decided() {
  const GameManager& gm = *GameManager::Instance();
  return gm.gameFail || gm.levelCompleted;
}

void pause_player() { ReferenceManager::Instance()->FPS->object().require_component<PathFollower>().pause(0); }

void stop(RoutineHandle& flight) {
  if (flight) stop_routine(flight);
  flight = {};
}

// Out of the hand and not yet down: the flight runs and the object rides with the rig.
bool flying(const Component& c, RoutineHandle flight) {
  const Transform* parent = c.transform().parent();
  return flight && engine().routines().running(flight) && parent && parent == ReferenceManager::Instance()->FPS.get();
}

// Flies `self` from where it is to the target point as it stands at release, in the frame of the
// player's rig, so the arc moves along with the player. Not the body's frame: the body turns with
// the aim, and an arc that swung with every drag could neither be struck nor land.
Routine Flight(Ref<Transform> self, Ref<Transform> target, float angle, float gravity, float delay) {
  co_await wait_seconds(delay);
  if (!self || !target) co_return;
  self->set_parent(&*ReferenceManager::Instance()->FPS, true);
  log_infof("flight: %s released", self->object().name().c_str());
  const Vec3 from = self->position(), to = target->position();
  const BallisticArc arc = BallisticArc::For(math::distance(from, to), angle, gravity);
  if (math::distance(from, to) > 1e-4f) self->look_at(to, math::kUp);
  for (float elapse_time = 0; elapse_time < arc.flightDuration;) {
    const float dt = time::delta();
    self->translate(Vec3(0, (arc.Vy - gravity * elapse_time) * dt, arc.Vx * dt), Space::self);
    elapse_time += dt;
    co_await next_frame();
    if (!self) co_return;
  }
}

// Both kinds of thrown object end the level the same way once the player's health is gone.
void LossEnding() {
  ThrowWeaponController& weapon = *ThrowWeaponController::Instance();
  Transform& character = *weapon.character;
  Tween::move_axis(character, Axis::z, character.position().z - 5, 2);
  Tween::shake_position(camera_rig(), 2, 0.2f).on_complete([] {
    if (auto gm = GameManager::Instance()) gm->LevelFail(1.2f);
  });
  weapon.set_enabled(false);
  if (Rigidbody* body = weapon.object().get_component<Rigidbody>()) {
    // The weapon drops where it is: nothing moves it any more.
    body->is_kinematic = false;
    body->use_gravity = true;
    body->freeze_position_x = body->freeze_position_y = body->freeze_position_z = false;
    body->freeze_rotation_x = body->freeze_rotation_y = body->freeze_rotation_z = false;
  }
}

}  // namespace

BallisticArc BallisticArc::For(float distance, float firingAngle, float gravity) {
  const float theta = firingAngle * math::kDegToRad;
  BallisticArc a;
  const float v = std::sqrt(distance / (std::sin(2 * theta) / gravity));
  a.Vx = v * std::cos(theta);
  a.Vy = v * std::sin(theta);
  a.flightDuration = a.Vx > 0 ? distance / a.Vx : 0;
  return a;
}

// ---- ThrowAtTarget ----

void ThrowAtTarget::on_create() {
  myTransform.reset(&transform());
  Target = ReferenceManager::Instance()->playerTargetPoint;
  if (OpponentController* o = object().get_component_in_parent<OpponentController>(true)) opponent.reset(&o->transform());
}

void ThrowAtTarget::on_start() {
  firingAngle = 23;
  gravity = 1.5f;
  if (Shattered(object()) || !canThrow || !opponent || opponent->object().layer() == 0) return;
  flight_ = start_routine(*this, Flight(myTransform, Target, firingAngle, gravity, initialDelay));
}

bool ThrowAtTarget::Flying() const { return flying(*this, flight_); }
bool ThrowAtTargeT::Flying() const { return flying(*this, flight_); }

void ThrowAtTarget::on_disable() { stop(flight_); }

void ThrowAtTarget::on_trigger_enter(BoxCollider& other) {
  // Contacts reach a disabled component too: an object knocked away as it reached the player
  // has been struck first and costs nothing.
  if (other.object().tag() != "playerTrigger" || !once || !canThrow || level_decided()) return;
  once = false;
  GameManager& gm = *GameManager::Instance();
  const float left = LowerPlayerHealth(*this, gm.otherLevelPlayerChances);
  log_infof("ThrowAtTarget: %s hit the player, health %f", object().name().c_str(), double(left));
  OpponentController* thrower = opponent ? opponent->object().get_component<OpponentController>() : nullptr;
  Animator* a = opponent ? opponent->object().get_component<Animator>() : nullptr;
  if (left > 0) {
    if (!thrower || !thrower->standing) return;
    haptics::light();
    Tween::shake_position(camera_rig(), 1, 0.12f);
    // A thrower that hit comes on to strike in person.
    if (a) a->set_bool("walk", true);
    thrower->moveTowardsPlayer = true;
    return;
  }
  pause_player();
  // The others stop as after a losing strike, so none of them runs a second ending.
  if (ThrowWeaponController::stopsEnemies.size() > 0) ThrowWeaponController::stopsEnemies.raise();
  if (a) a->set_bool("walk", false);
  if (thrower) {
    thrower->alive = false;
    thrower->moveTowardsPlayer = false;
  }
  gm.gameFail = true;
  LossEnding();
}

void ThrowAtTarget::bloodScreenOff() { Hide(UiManager::Instance()->bloodScreen); }

// ---- ThrowAtTargeT ----

void ThrowAtTargeT::on_create() {
  myTransform.reset(&transform());
  Target = ReferenceManager::Instance()->playerTargetPoint;
  monsterControllerScript.reset(object().get_component_in_parent<MonsterController>(true));
}

void ThrowAtTargeT::on_start() {
  flight_ = start_routine(*this, Flight(myTransform, Target, firingAngle, gravity, initialDelay));
}

void ThrowAtTargeT::on_disable() { StopFlight(); }

void ThrowAtTargeT::StopFlight() { stop(flight_); }

void ThrowAtTargeT::on_trigger_enter(BoxCollider& other) {
  if (other.object().tag() != "playerTrigger" || object().tag() != "monsterWeapon" || level_decided()) return;
  // Broken in the air before it got here: it costs nothing.
  if (Shattered(object())) return;
  GameManager& gm = *GameManager::Instance();
  UiManager& ui = *UiManager::Instance();
  const float left = LowerPlayerHealth(*this, gm.bossLevelPlayerChances);
  log_infof("ThrowAtTargeT: %s hit the player, health %f", object().name().c_str(), double(left));
  if (left > 0) {
    haptics::medium();
    Tween::shake_position(camera_rig(), 1, 0.12f);
    return;
  }
  ui.HealthBarFrame().set_active(false);
  if (monsterControllerScript) monsterControllerScript->set_enabled(false);
  pause_player();
  if (ExplodeObject* shatter = object().get_component<ExplodeObject>()) shatter->set_enabled(true);
  gm.gameFail = true;
  LossEnding();
  StopFlight();
  // Last: the monster's ending may destroy this very item.
  if (monsterControllerScript) monsterControllerScript->BankKro();
}

void ThrowAtTargeT::bloodScreenOff() { Hide(UiManager::Instance()->bloodScreen); }

}  // namespace tb
