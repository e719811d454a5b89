/*
 * Builds in code a scene in which one weapon can be thrown and called back, and gives the tests
 * pointers to the parts they watch. The WeaponRig constructor creates the objects, wires the
 * references between them and, as its last step, hands the scene to the engine. From then on a
 * test drives it frame by frame: tap scripts the finger, and step_until runs frames until a
 * condition holds. The animator controller comes from the content files unless a test passes its
 * own. The rig has no destructor of its own, so closing the scene is left to the test.
 */
#pragma once
// A small play rig for the weapon tests: player rig with walker, path follower and aim holder,
// camera rig (follow + wobble), character with the player animator and its event receiver, the
// weapon in the hand on layer 9, effect objects, blur camera and the registry.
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
#include "weapon/player_animation_events.h"
#include "weapon/throw_weapon_controller.h"
#include "weapon/time_manager.h"

namespace tb::testing {

inline std::shared_ptr<AnimatorController> player_controller() {
  std::string error;
  auto c = AnimatorController::load_file(std::string(TB_FIXTURES_DIR) + "/../../content/animators/player.json", error);
  // The failure is recorded and null is returned, so the rig is still built, with an animator that
  // has no controller.
  if (!c) ADD_FAILURE() << error;
  return c;
}

// The pointers are borrowed from the scene, which the engine owns once the constructor ends; they
// must not be used after the scene is closed.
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

    SceneObject& fps = s.create_object("FPS");
    walker = &fps.add_component<MoveThePlayer>();
    // Walking is off at the start, so what moves is the throw and not the player.
    walker->move = false;
    follower = &fps.add_component<PathFollower>();
    SceneObject& holderObj = s.create_object("fps_Holder", &fps);
    holderObj.transform().set_local_position({0, 1, 0});
    holder = &holderObj.transform();
    aim = &holderObj.add_component<TouchCtrl>();
    aim->timeCount = 1;
    SceneObject& aimObj = s.create_object("Aim", &holderObj);
    // The holder stands at height 1, so by default the target is at (0, 1, 9) while the hand is at
    // (0, 1, 0): a level throw of nine units.
    aimObj.transform().set_local_position({0, 0, aim_distance});
    aimtarget = &aimObj.transform();
    SceneObject& camRig = s.create_object("CameraRig", &holderObj);
    camRig.transform().set_local_position({0, 0.5f, -2});
    rigFollow = &camRig.add_component<FollowTarget>();
    rigFollow->target = ObjectRef(&aimObj);
    rigFollow->set_enabled(false);
    SceneObject& cam = s.create_object("MainCamera", &camRig);
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    wobble = &cam.add_component<Wobble>();

    SceneObject& character = s.create_object("Character", &fps);
    s.create_object("ArmR", &s.create_object("Body", &character));
    animator = &character.add_component<Animator>();
    animator->controller = controller;
    auto& events = character.add_component<PlayerAnimationEvents>();
    SceneObject& weaponHolder = s.create_object("WeaponHolder", &character);
    weaponHolder.transform().set_local_position({0, 1, 0});
    SceneObject& handObj = s.create_object("WeaponPosition", &weaponHolder);
    hand = &handObj.transform();
    SceneObject& weaponObj = s.create_object("Weapon", &weaponHolder);
    weaponObj.set_layer(9);
    auto& body = weaponObj.add_component<Rigidbody>();
    // Kinematic and without gravity, so the weapon is moved by code and does not fall out of the
    // hand.
    body.is_kinematic = true;
    body.use_gravity = false;
    weaponObj.add_component<BoxCollider>().is_trigger = true;
    weapon = &weaponObj.add_component<ThrowWeaponController>();
    events.Hammer = &weaponObj.transform();

    SceneObject& carry = s.create_object("OpponentPosition", &fps);
    carryFollow = &carry.add_component<FollowTarget>();
    carryFollow->target = ObjectRef(&weaponObj);
    carryFollow->set_enabled(false);

    auto effect = [&](const char* name) {
      // Each effect is a child of the weapon, so it travels with it, and starts inactive, so that
      // a test can see it being switched on.
      SceneObject& o = s.create_object(name, &weaponObj);
      o.set_active(false);
      return &o;
    };
    trail = effect("Trail");
    SceneObject* wind = effect("Wind");
    SceneObject* boulten = effect("Boultening");

    SceneObject& blurCam = s.create_object("BlurCam");
    blurCam.add_component<Camera>().depth = 1;
    blur = &blurCam.add_component<BlurEffect>();
    blur->set_enabled(false);
    SceneObject& white = s.create_object("White");

    SceneObject& refs = s.create_object("References");
    auto& rm = refs.add_component<ReferenceManager>();
    rm.FPS = &fps.transform();
    rm.fps_Holder = holder;
    rm.blurCam = ObjectRef(&blurCam);
    rm.whiteImage = &white.add_component<Image>();

    weapon->characterAnimator = animator;
    weapon->weaponPosition = hand;
    weapon->opponentPosition = &carry.transform();
    weapon->weaponHolder = &weaponHolder.transform();
    weapon->windParticles = &wind->transform();
    weapon->hammmerTrail = ObjectRef(trail);
    weapon->character = &character.transform();
    weapon->HammerBoulteningEffect = &boulten->transform();
    weapon->pathFollower = follower;
    weapon->aimtarget = aimtarget;
    weapon->aimMask = int(physics::layer_mask({0}));

    // Opened last, so no frame runs on a rig with references still unset. The move hands over the
    // owning pointer only; the objects stay where they are and the pointers above remain valid.
    engine().open_scene(std::move(scene));
  }

  Vec3 weapon_pos() const { return weapon->transform().position(); }
};

// Frames until `done` holds, at most `limit`; the count, or -1.
template <class F>
int step_until(F done, int limit = 2000) {
  for (int i = 1; i <= limit; ++i) {
    headless::step();
    // The check follows the frame, so a condition that holds beforehand gives 1 and not 0. A limit
    // of 0 runs nothing and gives -1.
    if (done()) return i;
  }
  return -1;
}

// A tap: the finger goes down and lifts in the next frame.
inline void tap(Vec2 at = {540, 600}) { input::script().press(at).release(); }

}  // namespace tb::testing
