/*
 * Puts a fight together in code, with plain managers, screens and silent sounds. The Encounter
 * constructor resets the engine, opens an empty scene and wires the managers while they are
 * inactive, then switches them on. The level stays inactive so that a test can add groups, then
 * opponents and civilians, and finally call show_level. After that a throw is played by calls,
 * without flight: throw_out sets the weapon's flags, strike delivers a contact and bring_home ends
 * the return. All of it lives in the one global engine, so only one Encounter can be in use at a
 * time.
 */
#pragma once
// A small play scene for the fight at a group, built in code: the managers, the player rig
// (player_rig.h) with its route triggers, and helpers that add groups, opponents and civilians
// and hand the weapon a contact as the physics would.
#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "../helpers/prefs_sandbox.h"
#include "audio/sound_manager.h"
#include "camera/follow_target.h"
#include "camera/wobble.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "opponents/check_opponent_status.h"
#include "opponents/opponent_controller.h"
#include "opponents/opponent_groups.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/headless/driver.h"
#include "platform/path/path.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"
#include "weapon/time_manager.h"
#include "player_rig.h"

namespace tb::testing {

inline std::shared_ptr<AnimatorController> opponent_controller_asset() {
  // Parsed once and then shared, so a change made through one pointer is seen by all holders. Its
  // only state has no clip, so tests can set the parameters without the figure moving. If the
  // parse throws, the static stays unset and the next call tries again.
  static std::shared_ptr<AnimatorController> c = [] {
    nlohmann::json doc = {
        {"parameters",
         nlohmann::json::array({{{"name", "walk"}, {"type", "bool"}},
                                {{"name", "lift"}, {"type", "bool"}},
                                {{"name", "attack"}, {"type", "trigger"}},
                                {{"name", "hit"}, {"type", "trigger"}},
                                {{"name", "standUp"}, {"type", "trigger"}},
                                {{"name", "idleX"}, {"type", "trigger"}},
                                {{"name", "dance"}, {"type", "trigger"}},
                                {{"name", "throw"}, {"type", "trigger"}}})},
        {"layers", nlohmann::json::array({{{"name", "Base"}, {"states", nlohmann::json::array({{{"name", "idle"}}})}}})}};
    std::string error;
    auto parsed = AnimatorController::parse(doc, error);
    if (!parsed) throw std::runtime_error(error);
    return parsed;
  }();
  return c;
}

// None of the pointers own anything: they lead into the engine's scene and are dead once the
// engine is reset.
struct Encounter {
  Scene* scene = nullptr;
  GameManager* gm = nullptr;
  UiManager* ui = nullptr;
  ReferenceManager* refs = nullptr;
  ThrowWeaponController* weapon = nullptr;
  CheckOpponentStatus* route = nullptr;
  MoveThePlayer* walker = nullptr;
  PathFollower* follower = nullptr;
  OpponentsGroupsReferences* groups = nullptr;
  SceneObject* level = nullptr;

  SceneObject& obj(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject& o = scene->create_object(name, parent);
    // The object is switched off before the caller adds components to it, so these wait until it
    // is activated.
    o.set_active(active);
    return o;
  }
  Ref<Text> label(const std::string& name, SceneObject* parent) {
    return Ref<Text>(&obj(name, parent).add_component<Text>());
  }

  // Managers and rig; the level root (holding OpponentsGroupsReferences) is created inactive so
  // groups can be added before their creation steps run; show_level() activates it.
  Encounter() {
    engine().reset();
    engine().open_empty_scene();
    scene = engine().scene();
    obj("Preferences").add_component<Preferences>();
    // Inactive until the end of the constructor, because the managers refer to one another and to
    // objects made further down.
    SceneObject& managers = obj("Managers", nullptr, false);
    refs = &managers.add_component<ReferenceManager>();
    SceneObject& rig = obj("CameraRig");
    rig.add_component<FollowTarget>();
    SceneObject& cam = obj("MainCamera", &rig);
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    cam.add_component<Wobble>();
    cam.add_component<BlurEffect>();
    SceneObject& world = obj("World");
    PlayerRig player(*scene, &world);
    SceneObject& fps = *player.fps;
    follower = player.follower;
    walker = player.walker;
    route = &fps.add_component<CheckOpponentStatus>();
    weapon = player.weapon;
    // These fights are aimed by hand: the holder stays put and the aim target at the origin.
    player.aim->timeCount = 0;
    // Taken out from under the player rig, so that neither walking nor turning carries the target
    // along.
    player.aimTarget->transform().set_parent(&world.transform(), false);
    player.aimTarget->transform().set_local_position({0, 0, 0});
    weapon->wallMask = int(physics::layer_mask({14}));
    SceneObject& effects = obj("Effects", nullptr, false);
    SceneObject& effect = obj("effect", &effects, false);
    SceneObject& animators = obj("Animators", nullptr, false);
    // The three animator references below lead to this one animator, so replacing its controller
    // once replaces it for all of them.
    Animator& anim = animators.add_component<Animator>();
    anim.controller = opponent_controller_asset();

    refs->blurCam.reset(&cam);
    refs->nonBlurCam.reset(&cam);
    for (ObjectRef* r : {&refs->LaserExplosion, &refs->confletti, &refs->opponentHit, &refs->wallHit,
                         &refs->fallOnGround, &refs->bloodParticles, &refs->smokeParticles})
      r->reset(&effect);
    refs->FPS.reset(&fps.transform());
    refs->PLAYER.reset(&player.character->transform());
    refs->fps_Holder.reset(&player.holder->transform());
    refs->playerTargetPoint.reset(&obj("playerTargetPoint").transform());
    refs->baseballAnimator.reset(&anim);
    refs->throwObjectsAnimator.reset(&anim);
    refs->simpleAnimator.reset(&anim);
    refs->FadeInEnemyMat = std::make_shared<Material>();

    SceneObject& canvas = obj("Canvas");
    Canvas& c = canvas.add_component<Canvas>();
    refs->whiteImage.reset(&obj("white", &canvas).add_component<Image>());
    ui = &managers.add_component<UiManager>();
    ui->mainCanvas.reset(&c);
    // The screens start hidden, so an active one was shown by the code under test. The first entry
    // names std::pair because the list's type is deduced from it; the braced entries that follow
    // have no type of their own.
    for (auto [field, name] : {std::pair{&ui->LevelCompleteScreen, "LevelCompleteScreen"}, {&ui->LevelFailScreen, "LevelFailScreen"},
                               {&ui->bloodScreen, "bloodScreen"}, {&ui->blinkScreen, "blinkScreen"},
                               {&ui->headShotAlert, "headShotAlert"}, {&ui->uiBgImg, "uiBgImg"}, {&ui->otherUi, "otherUi"},
                               {&ui->restartBtn, "restartBtn"}, {&ui->tutorial, "tutorial"}, {&ui->aimIdleImg, "aimIdleImg"},
                               {&ui->tapToPlay, "tapToPlay"}, {&ui->aimSetup, "aimSetup"}})
      field->reset(&obj(name, &canvas, false));
    SceneObject& cashPanel = obj("cashPanel", &canvas, false);
    SceneObject& oppPanel = obj("opponentsPanel", &canvas, false);
    SceneObject& healthFrame = obj("healthFrame", &canvas);
    ui->cashText = label("cashText", &cashPanel);
    ui->opponentsCountText = label("opponentsCountText", &oppPanel);
    // Each pass makes a new object, all with the same name, so a test reads them through the
    // UiManager fields and not by path.
    for (Ref<Text>* t : {&ui->levelText, &ui->rewardText, &ui->bonusText, &ui->totalText, &ui->damageUpgradeText,
                         &ui->damageUpgradeCashRequiredText, &ui->bonusUpgradeText, &ui->bonusUpgradeCashRequiredText})
      *t = label("label", &canvas);
    ui->playerFiller.reset(&obj("playerFiller", &healthFrame).add_component<Image>());

    SoundManager& sounds = managers.add_component<SoundManager>();
    SceneObject& bank = obj("Sounds");
    // Driven by the manager's own table: each entry holds a pointer to the member it fills, so a
    // sound added to the table is wired here too.
    for (const SoundManager::Entry& e : SoundManager::Entries()) {
      AudioSource& s = obj(e.name, &bank).add_component<AudioSource>();
      s.clip = audio::silent_clip(e.name);
      (sounds.*e.field).reset(&s);
    }
    managers.add_component<TimeManager>();

    gm = &managers.add_component<GameManager>();
    gm->autoLoad = false;
    gm->senText = label("senText", &canvas);
    // The upgrade tables that follow have one entry each, so only index 0 is valid in them, and
    // that upgrade costs nothing.
    gm->DamageUpgrades = {50};
    gm->BonusUpgrades = {5};
    gm->CashRequiredForUpgrades = {0};
    // The six kinds get the same table, so a test can change the kind of opponent without changing
    // its sums.
    for (auto* t : {&gm->E1_power, &gm->E2_power, &gm->E3_power, &gm->EF_power, &gm->B1_power, &gm->B2_power})
      *t = {100, 150, 200};
    for (auto* t : {&gm->E1_HeadShotDamage, &gm->E2_HeadShotDamage, &gm->E3_HeadShotDamage, &gm->EF_HeadShotDamage,
                    &gm->B1_HeadShotDamage, &gm->B2_HeadShotDamage})
      *t = {2, 3, 4};
    // Different rewards let a test see from the cash which of the two kinds was beaten.
    gm->E1_reward = 10;
    gm->E2_reward = 20;

    refs->Weapon.reset(&weapon->transform());

    level = &obj("Level", nullptr, false);
    groups = &level->add_component<OpponentsGroupsReferences>();
    // Last of all, since activation runs the managers' creation steps and these have to find
    // everything wired.
    managers.set_active(true);
  }
  ~Encounter() { engine().reset(); }

  struct Group {
    OpponentsgroupManager* manager;
    SceneObject* object;
    SceneObject* container;
    SceneObject* trigger;
  };
  Group add_group(const std::string& name, Vec3 at) {
    SceneObject& g = obj(name, level);
    g.transform().set_position(at);
    auto& m = g.add_component<OpponentsgroupManager>();
    SceneObject& container = obj("Enemies", &g);
    container.add_component<EnemiesHere>();
    m.startPoint.reset(&obj("start", &g).transform());
    // The start lies six units before the group and the end one unit before it: a group at z 10
    // gets 4 and 9.
    m.startPoint->set_position(at + Vec3(0, 0, -6));
    m.endPoint.reset(&obj("end", &g).transform());
    m.endPoint->set_position(at + Vec3(0, 0, -1));
    SceneObject& trigger = obj("trigger", &g);
    trigger.set_tag("groupTrigger");
    trigger.add_component<BoxCollider>().is_trigger = true;
    return {&m, &g, &container, &trigger};
  }

  // An opponent with a body collider and a "head" collider child, a health bar and a ragdoll root.
  OpponentController& add_opponent(Group& group, Vec3 at, OpponentCat cat = OpponentCat::E1) {
    // Goes under the container, which carries EnemiesHere; civilians go beside it, directly under
    // the group.
    SceneObject& o = obj("Opponent", group.container);
    o.set_layer(11);
    o.transform().set_position(at);
    o.add_component<Animator>();
    o.add_component<BoxCollider>().size = Vec3(0.5f, 1.8f, 0.5f);
    auto& c = o.add_component<OpponentController>();
    c.opponentCat = cat;
    SceneObject& head = obj("Head", &o);
    head.set_layer(11);
    head.set_tag("head");
    head.transform().set_local_position(Vec3(0, 0.9f, 0));
    head.add_component<BoxCollider>().size = Vec3(0.3f);
    SceneObject& hips = obj("Hips", &o);
    auto& body = hips.add_component<Rigidbody>();
    c.forcePoint.reset(&body);
    // A ragdoll of one body, which is also the force point, as the first body is in the character
    // templates.
    c.activeRagdollObjects.push_back(Ref<Rigidbody>(&body));
    SceneObject& holder = obj("weaponHolder", &o);
    for (const char* n : {"vase", "bat", "lamp"}) obj(n, &holder);
    c.weaponHolder.reset(&holder.transform());
    c.myTrigger.reset(&obj("myTrigger", &o));
    auto& skin = obj("Body", &o).add_component<SkinnedRenderer>();
    skin.materials.push_back(std::make_shared<Material>());
    SceneObject& bar = obj("HealthCanvas", &o);
    bar.add_component<Canvas>().mode = CanvasMode::world;
    SceneObject& fill = obj("fill", &bar);
    fill.add_component<Image>();
    // The controller's health reference is left unset here; this component fills it in on the
    // first frame, so the bar can be read only after show_level.
    fill.add_component<SetRef>();
    return c;
  }

  FriendController& add_civilian(Group& group, Vec3 at) {
    SceneObject& o = obj("Civilian", group.object);
    o.set_layer(22);
    o.transform().set_position(at);
    o.add_component<Animator>().controller = opponent_controller_asset();
    o.add_component<BoxCollider>();
    auto& f = o.add_component<FriendController>();
    f.forcePoint.reset(&o.add_component<Rigidbody>());
    f.canvs.reset(&obj("canvs", &o));
    group.manager->civilians.push_back(Ref<Transform>(&o.transform()));
    return f;
  }

  // The player's trigger round the rig, with the target point thrown objects aim at inside it,
  // and a full health bar.
  BoxCollider& add_player_trigger() {
    SceneObject& fps = refs->FPS->object();
    refs->playerTargetPoint->set_parent(&fps.transform(), false);
    // In the rig's space the box below spans x and z from -0.5 to 0.5 and y from 0 to 2, so this
    // point lies well inside it and something that flies to it must enter the trigger.
    refs->playerTargetPoint->set_local_position({0, 1.35f, 0.3f});
    SceneObject& sensor = obj("playerTrigger", &fps);
    sensor.set_tag("playerTrigger");
    sensor.set_layer(2);
    Rigidbody& body = sensor.add_component<Rigidbody>();
    body.is_kinematic = true;
    body.use_gravity = false;
    BoxCollider& box = sensor.add_component<BoxCollider>();
    box.is_trigger = true;
    box.center = {0, 1, 0};
    box.size = {1, 2, 1};
    ui->playerFiller->set_fill_amount(1);
    return box;
  }

  // Shows the level: creation steps, then the first frame (start steps).
  void show_level() {
    level->set_active(true);
    headless::step();
  }

  // The weapon out on a throw, as after the launch.
  void throw_out() {
    // Only the flags change; the weapon stays where it is. Called before strike, so that the
    // contact comes as one made during a throw.
    weapon->move = true;
    weapon->pullBack = false;
    weapon->lockCollision = true;
  }

  // A solid contact of the flying weapon with `struck`, as the physics dispatch hands it over.
  void strike(SceneObject& struck, Vec3 point) {
    // The normal points down z, from a target ahead back to the player. No overlap is needed, as
    // the contact does not come from the physics. The span refers to this local, so the contact
    // must be used within the call.
    ContactPoint cp{point, Vec3(0, 0, -1), 0};
    Collision c;
    // An object without a BoxCollider of its own gives a null collider, so for a head hit the head
    // object itself is passed, not the opponent's root.
    c.collider = struck.get_component<BoxCollider>();
    c.object = &struck;
    c.transform = &struck.transform();
    c.contacts = std::span<const ContactPoint>(&cp, 1);
    weapon->on_collision_enter(c);
  }

  // Brings the weapon home at once: the next frame's return step is the arrival.
  void bring_home() {
    // Set before the frame runs, because it is that frame's return step which has to find the
    // weapon already at the hand.
    weapon->pullBack = true;
    weapon->transform().set_position(weapon->weaponPosition->position());
    headless::step();
  }
};

}  // namespace tb::testing
