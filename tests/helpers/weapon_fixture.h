#pragma once
// A small play rig for the weapon tests: the player rig (player_rig.h) with the holder and the
// hand a metre up, the camera rig (follow + wobble) on the holder, the player animator and its
// event receiver on the character, the blur camera and the registry.
#include <memory>
#include <string>

#include "camera/follow_target.h"
#include "camera/wobble.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "../helpers/prefs_sandbox.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "platform/anim/anim.h"
#include "platform/headless/driver.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "player_rig.h"
#include "weapon/player_animation_events.h"
#include "weapon/throw_weapon_controller.h"
#include "weapon/time_manager.h"

namespace tb::testing {

inline std::shared_ptr<AnimatorController> player_controller() {
  std::string error;
  auto c = AnimatorController::load_file(std::string(TB_FIXTURES_DIR) + "/../../content/animators/player.json", error);
  if (!c) ADD_FAILURE() << error;
  return c;
}

struct WeaponRig {
  ThrowWeaponController* weapon = nullptr;
  MoveThePlayer* walker = nullptr;
  TouchCtrl* aim = nullptr;
  Animator* animator = nullptr;
  Transform* holder = nullptr;
  Transform* aimtarget = nullptr;
  Transform* hand = nullptr;
  FollowTarget* rigFollow = nullptr;
  FollowTarget* carryFollow = nullptr;
  Wobble* wobble = nullptr;
  BlurEffect* blur = nullptr;
  PathFollower* follower = nullptr;
  SceneObject* trail = nullptr;

  // The aim target sits `aim_distance` ahead of the hand, at its height.
  explicit WeaponRig(float aim_distance = 9, std::shared_ptr<AnimatorController> controller = player_controller()) {
    auto scene = std::make_unique<Scene>("WeaponTest");
    Scene& s = *scene;
    s.create_object("Preferences").add_component<Preferences>();
    s.create_object("Time").add_component<TimeManager>();

    PlayerRig rig(s, nullptr, {.holder_height = 1, .hand_height = 1, .aim_distance = aim_distance});
    weapon = rig.weapon;
    walker = rig.walker;
    follower = rig.follower;
    aim = rig.aim;
    holder = &rig.holder->transform();
    aimtarget = &rig.aimTarget->transform();
    hand = &rig.anchor->transform();
    animator = rig.animator;
    animator->controller = controller;
    carryFollow = rig.carryFollow;
    trail = rig.trail;
    weapon->aimMask = int(physics::layer_mask({0}));

    SceneObject& camRig = s.create_object("CameraRig", rig.holder);
    camRig.transform().set_local_position({0, 0.5f, -2});
    rigFollow = &camRig.add_component<FollowTarget>();
    rigFollow->target = ObjectRef(rig.aimTarget);
    rigFollow->set_enabled(false);
    SceneObject& cam = s.create_object("MainCamera", &camRig);
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    wobble = &cam.add_component<Wobble>();

    s.create_object("ArmR", &s.create_object("Body", rig.character));
    rig.character->add_component<PlayerAnimationEvents>().Hammer = &rig.weaponObject->transform();

    SceneObject& blurCam = s.create_object("BlurCam");
    blurCam.add_component<Camera>().depth = 1;
    blur = &blurCam.add_component<BlurEffect>();
    blur->set_enabled(false);
    SceneObject& white = s.create_object("White");

    SceneObject& refs = s.create_object("References");
    auto& rm = refs.add_component<ReferenceManager>();
    rm.FPS = &rig.fps->transform();
    rm.fps_Holder = holder;
    rm.blurCam = ObjectRef(&blurCam);
    rm.whiteImage = &white.add_component<Image>();

    engine().open_scene(std::move(scene));
  }

  Vec3 weapon_pos() const { return weapon->transform().position(); }
};

// Frames until `done` holds, at most `limit`; the count, or -1.
template <class F>
int step_until(F done, int limit = 2000) {
  for (int i = 1; i <= limit; ++i) {
    headless::step();
    if (done()) return i;
  }
  return -1;
}

// A tap: the finger goes down and lifts in the next frame.
inline void tap(Vec2 at = {540, 600}) { input::script().press(at).release(); }

}  // namespace tb::testing
