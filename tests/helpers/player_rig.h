#pragma once
// The player's rig, built in code for the tests that play: the walker on its route (FPS), the
// aiming holder with the aim target ahead of it, the character with the hand, the weapon resting
// in the hand (layer 9, a kinematic trigger body) with its effects off, and the carry point that
// follows the weapon once it catches someone. Fixtures add what their tests need around it.
#include <string>

#include "camera/follow_target.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "platform/anim/anim.h"
#include "platform/path/path.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene.h"
#include "weapon/throw_weapon_controller.h"

namespace tb::testing {

struct PlayerRigShape {
  float holder_height = 0;  // fps_Holder above FPS
  float hand_height = 0;    // the hand above the character
  float aim_distance = 9;   // the aim target ahead of the holder
};

struct PlayerRig {
  SceneObject* fps = nullptr;
  PathFollower* follower = nullptr;
  MoveThePlayer* walker = nullptr;  // standing: the level start walks it
  SceneObject* holder = nullptr;    // fps_Holder
  TouchCtrl* aim = nullptr;
  SceneObject* aimTarget = nullptr;
  SceneObject* character = nullptr;
  Animator* animator = nullptr;
  SceneObject* hand = nullptr;      // weaponHolder
  SceneObject* anchor = nullptr;    // weaponPosition: where the weapon rests
  SceneObject* weaponObject = nullptr;
  ThrowWeaponController* weapon = nullptr;
  SceneObject* carry = nullptr;     // opponentPosition
  FollowTarget* carryFollow = nullptr;
  SceneObject* trail = nullptr;
  SceneObject* wind = nullptr;
  SceneObject* bolt = nullptr;

  PlayerRig(Scene& s, SceneObject* parent, PlayerRigShape shape = {}) {
    const auto obj = [&](const std::string& name, SceneObject* under, bool active = true) -> SceneObject& {
      SceneObject& o = s.create_object(name, under);
      o.set_active(active);
      return o;
    };
    fps = &obj("FPS", parent);
    follower = &fps->add_component<PathFollower>();
    walker = &fps->add_component<MoveThePlayer>();
    walker->move = false;
    holder = &obj("fps_Holder", fps);
    holder->transform().set_local_position({0, shape.holder_height, 0});
    aim = &holder->add_component<TouchCtrl>();
    aim->timeCount = 1;
    aimTarget = &obj("aimtarget", holder);
    aimTarget->transform().set_local_position({0, 0, shape.aim_distance});
    character = &obj("PLAYER", fps);
    animator = &character->add_component<Animator>();
    hand = &obj("weaponHolder", character);
    hand->transform().set_local_position({0, shape.hand_height, 0});
    anchor = &obj("weaponPosition", hand);
    weaponObject = &obj("Weapon", hand);
    weaponObject->set_layer(9);
    Rigidbody& body = weaponObject->add_component<Rigidbody>();
    body.is_kinematic = true;
    body.use_gravity = false;
    weaponObject->add_component<BoxCollider>().is_trigger = true;
    carry = &obj("opponentPosition", fps);
    carryFollow = &carry->add_component<FollowTarget>();
    carryFollow->target.reset(weaponObject);
    carryFollow->set_enabled(false);
    trail = &obj("Trail", weaponObject, false);
    wind = &obj("Wind", weaponObject, false);
    bolt = &obj("Boultening", weaponObject, false);

    weapon = &weaponObject->add_component<ThrowWeaponController>();
    weapon->characterAnimator.reset(animator);
    weapon->weaponPosition.reset(&anchor->transform());
    weapon->opponentPosition.reset(&carry->transform());
    weapon->weaponHolder.reset(&hand->transform());
    weapon->windParticles.reset(&wind->transform());
    weapon->hammmerTrail.reset(trail);
    weapon->character.reset(&character->transform());
    weapon->HammerBoulteningEffect.reset(&bolt->transform());
    weapon->pathFollower.reset(follower);
    weapon->aimtarget.reset(&aimTarget->transform());
  }
};

}  // namespace tb::testing
