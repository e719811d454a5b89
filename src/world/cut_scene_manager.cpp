// The home screen's looping cut scene: the hammer, the villain and his fall.
#include "world/cut_scene_manager.h"

#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "platform/anim/anim.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/type_builder.h"
#include "platform/time/time.h"
#include "ui/ui_manager.h"

namespace tb {

TB_COMPONENT(CutSceneManager) {
  t.field("villain", &CutSceneManager::villain, required);
  t.field("girl", &CutSceneManager::girl, required);
  t.field("hammer", &CutSceneManager::hammer, required);
  t.field("forcePoint", &CutSceneManager::forcePoint, required);
  t.field("duration", &CutSceneManager::duration);
  t.field("force", &CutSceneManager::force);
  t.field("weaponRotationSpeed", &CutSceneManager::weaponRotationSpeed);
  t.field("weaponRotation", &CutSceneManager::weaponRotation);
  t.method("initiateCutScene", &CutSceneManager::initiateCutScene);
  t.method("ApplyForceOnEnemy", &CutSceneManager::ApplyForceOnEnemy);
}

void CutSceneManager::on_create() {
  hammerInitalPos = hammer->transform().position();
  villianInitialPosition = villain->transform().position();
  villianInitialRotation = villain->transform().rotation();
  // Poses are kept local to each bone's parent, so a pass can put the bones back in any order and
  // place the villain's root afterwards. The two flags are kept per body, because
  // ApplyForceOnEnemy overwrites both.
  bones_.clear();
  for (Rigidbody* body : villain->get_components_in_children<Rigidbody>(true))
    bones_.push_back({Ref<Transform>(&body->transform()), body->transform().local_position(),
                      body->transform().local_rotation(), body->is_kinematic, body->use_gravity});
}

void CutSceneManager::on_enable() {
  UiManager& ui = *UiManager::Instance();
  ui.HealthBarFrame().set_active(false);
  Hide(ui.aimIdleImg);
  Hide(ui.restartBtn);
  ui.OpponentsPanel().set_active(false);
  ui.CashPanel().set_active(false);
  log_info("CutSceneManager: playing");

  ReferenceManager& refs = *ReferenceManager::Instance();
  MoveThePlayer& walker = MoveThePlayer::OnRig();
  walker.move = false;
  refs.FPS->set_position(walker.initialPosition);
  refs.FPS->set_rotation(walker.initialRotation);
  // The holder is placed after the rig: where it hangs below the rig, moving the rig carries it
  // along, so its own world pose has to be written last.
  TouchCtrl& aim = refs.fps_Holder->object().require_component<TouchCtrl>();
  refs.fps_Holder->set_position(aim.initialPosition);
  refs.fps_Holder->set_rotation(aim.initialRotation);

  // The first pass starts without delay. With the default 1.2 s flight the next follows at 3.2 s,
  // which leaves the ragdoll 2 s to fall before everything is put back.
  invoke_repeating(*this, "initiateCutScene", 0, duration + 2);
}

void CutSceneManager::on_disable() {
  cancel_invoke(*this, "initiateCutScene");
  Tween::kill_all();
}

void CutSceneManager::initiateCutScene() {
  // A flight still running from the pass before would go on moving the hammer away from its start
  // and would knock the villain over a second time when it ended.
  if (moveHammerTween) moveHammerTween.kill();
  Transform& h = hammer->transform();
  h.set_position(hammerInitalPos);
  // The bodies get their created flags back before the animator is switched on below; while they
  // are physical, simulation and animator would both write the bone poses.
  RestoreRagdoll();
  villain->transform().set_position(villianInitialPosition);
  villain->transform().set_rotation(villianInitialRotation);

  Animator& villainAnim = villain->require_component<Animator>();
  villainAnim.set_enabled(true);
  hammer->set_active(true);
  villainAnim.rebind();
  girl->require_component<Animator>().rebind();
  weaponRotation = true;

  // The flight is level: the goal takes the villain's x and z but keeps the hammer's own height. A
  // hammer at (-3, 2, 0) and a villain at (1, 0, 0) give (1, 2, 0).
  const Vec3 goal(villianInitialPosition.x, h.position().y, villianInitialPosition.z);
  moveHammerTween = Tween::move(h, goal, duration).set_link(*this).on_complete([this] {
    weaponRotation = false;
    GameManager::Instance()->PlayParticles(*ReferenceManager::Instance()->fallOnGround, hammer->transform().position(), 1);
    ApplyForceOnEnemy();
    hammer->set_active(false);
  });
}

void CutSceneManager::on_physics_step() {
  // At the default speed and a 0.02 s step this turns 0.2 degrees a step, about 12 degrees in a
  // 1.2 s flight.
  if (weaponRotation) hammer->transform().rotate_around_axis(math::kRight, weaponRotationSpeed * time::fixed_step(), Space::self);
}

void CutSceneManager::ApplyForceOnEnemy() {
  // The animator goes off first, or it would keep posing the bones that physics is about to move.
  villain->require_component<Animator>().set_enabled(false);
  for (const Bone& b : bones_)
    if (Rigidbody* body = b.transform ? b.transform->object().get_component<Rigidbody>() : nullptr) {
      body->is_kinematic = false;
      body->use_gravity = true;
    }
  Rigidbody& point = forcePoint->require_component<Rigidbody>();
  // The impulses come after the loop has made the bones physical, since a kinematic body does not
  // respond to them. Together they push at 45 degrees: a force of 2 gives (2, 2, 0).
  point.add_impulse(math::kRight * force);
  point.add_impulse(math::kUp * force);
}

void CutSceneManager::RestoreRagdoll() {
  for (const Bone& b : bones_) {
    Transform* t = b.transform.get();
    if (!t) continue;
    if (Rigidbody* body = t->object().get_component<Rigidbody>()) {
      // Speeds left from the last fall are cleared, so that the next one starts from rest.
      body->set_velocity(Vec3(0));
      body->set_angular_velocity(Vec3(0));
      body->is_kinematic = b.kinematic;
      body->use_gravity = b.gravity;
    }
    t->set_local_position(b.position);
    t->set_local_rotation(b.rotation);
  }
}

}  // namespace tb
