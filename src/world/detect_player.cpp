/*
 * Turns the player's arrival at the finish line into the winning end sequence. The trigger handler
 * filters the contact and starts a routine that runs in two stages around one timed wait. The
 * first stage marks the win, stops the walk, swings the view and sends the civilians running; the
 * second switches the camera, lifts the helicopter and hands over to the game manager. The two
 * outcome flags on the game manager are shared with the rest of the game, so the win is raised
 * before the wait, not after it.
 */
#include "world/detect_player.h"

#include "audio/sound_manager.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "input/move_the_player.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/type_builder.h"
#include "platform/tween/tween.h"
#include "ui/ui_manager.h"
#include "world/rotate_cutter_wheel.h"

namespace tb {

namespace {

// Counted from arrival, the level-complete delay ends at 1.6 + 3 = 4.6 s, while the lift would run
// on until 11.6 s.
constexpr float kCameraDelay = 1.6f;     // arrival to helicopter camera and level-complete call
constexpr float kRunSeconds = 4;         // civilians' run to below the rotor
constexpr float kLiftHeight = 20;
constexpr float kLiftSeconds = 10;
constexpr float kCompleteDelay = 3;      // handed to LevelComplete
constexpr float kViewSwingSeconds = 0.5f;

}  // namespace

TB_COMPONENT(DetectPlayer) {
  t.field("helecopterFan", &DetectPlayer::helecopterFan, required);
  t.field("heleCam", &DetectPlayer::heleCam, required);
  t.field("civPoints", &DetectPlayer::civPoints, required);
  t.field("finishLineCivilians", &DetectPlayer::finishLineCivilians);
  t.field("helecopterEnding", &DetectPlayer::helecopterEnding);
  t.method("FinishLineRotation", &DetectPlayer::FinishLineRotation);
}

void DetectPlayer::on_trigger_enter(BoxCollider& other) {
  if (other.object().tag() != "playerTrigger") return;
  // A lost level has no finish: the first outcome raised decides.
  if (GameManager::Instance()->gameFail) return;
  // The routine outlives this call, so it holds the collider through a Ref instead of the
  // reference parameter.
  start_routine(*this, Ending(Ref<BoxCollider>(&other)));
}

Routine DetectPlayer::Ending(Ref<BoxCollider> player) {
  Hide(UiManager::Instance()->aimSetup);
  GameManager::Instance()->levelCompleted = true;
  SoundManager::Instance()->walkSound->stop();
  log_info("DetectPlayer: the player reached the finish line");
  FinishLineRotation();
  MoveThePlayer::OnRig().move = false;

  RotateCutterWheel& spinner = helecopterFan->require_component<RotateCutterWheel>();
  spinner.set_enabled(true);
  // This changes the field in place, -5 to -10 degrees a step, so a second run of the ending would
  // double it again.
  spinner.rotationOffset *= 2;
  player->set_enabled(false);  // the finish line cannot fire again
  Transform& body = *helecopterFan->transform().parent();
  body.object().require_component<AudioSource>().set_enabled(true);

  const Vec3 rotor = helecopterFan->transform().position();
  for (std::size_t i = 0; i < finishLineCivilians.size(); ++i) {
    SceneObject& civ = *finishLineCivilians[i];
    const Transform& start = civPoints->child(i).transform();
    civ.transform().set_position(start.position());
    civ.transform().set_rotation(start.rotation());
    Animator& anim = civ.require_component<Animator>();
    anim.rebind();
    anim.set_trigger("run");
    // Each civilian keeps the height of its start point and takes only x and z from the rotor:
    // from (4, 0, 30) with the rotor at (10, 6, 40) the goal is (10, 0, 40).
    Tween::move(civ.transform(), {rotor.x, start.position().y, rotor.z}, kRunSeconds);
  }

  co_await wait_seconds(kCameraDelay);

  heleCam->set_active(true);
  // The civilians are hidden 1.6 s into a 4 s run, so they vanish on the way.
  for (const ObjectRef& civ : finishLineCivilians) civ->set_active(false);
  // The lift can end long after the level-complete call, so the callback holds a reference it can
  // test instead of assuming that the body still exists.
  ObjectRef bodyObj(&body.object());
  Tween::move(body, body.position() + Vec3{0, kLiftHeight, 0}, kLiftSeconds).on_complete([bodyObj] {
    if (bodyObj) bodyObj->set_active(false);
  });
  GameManager::Instance()->LevelComplete(kCompleteDelay);
  co_await next_frame();
}

void DetectPlayer::FinishLineRotation() {
  ReferenceManager& refs = *ReferenceManager::Instance();
  Transform& rig = *refs.FPS;
  Transform& holder = *refs.fps_Holder;
  // Lift the holder out while the rig turns, so the view stays where it was and then swings.
  Transform* parent = rig.parent();
  holder.set_parent(parent ? parent->parent() : nullptr, true);
  rig.look_at(helecopterFan->transform().position(), math::kUp);
  // Back under the turned rig with its world pose kept, the holder carries the difference as local
  // rotation. If the rig turned 90 degrees right, the holder now sits 90 degrees left, and the
  // tween to identity swings the view across.
  holder.set_parent(&rig, true);
  Tween::local_rotate(holder, Quat{1, 0, 0, 0}, kViewSwingSeconds);
}

}  // namespace tb
