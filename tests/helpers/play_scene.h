/*
 * Builds a whole game scene in memory, fills the references its managers hold, and hands it to the
 * engine for tests to play. The constructor works on a Scene it owns: first the world and
 * ReferenceManager, then the canvas and UiManager, the sounds, and last the GameManager. open()
 * gives that scene to the engine and runs one frame, after which obj(), label() and shop_button()
 * add to the live scene instead. GameTest resets the engine and sets the content root before a
 * test body builds its PlayScene, and gives each test its own preferences directory.
 */
#pragma once
// A small play scene built in code: every manager, the rig, the interface objects the flow
// shows and hides, and one audio source per bank entry (named as the entry, so recorded plays
// name it). Levels come from tests/fixtures/game: Level1 (Theme1, 2 live opponents and one
// asleep), Level2 (Theme2, 3), Level3 (Dark, 1), MonsterB2; MonsterB1 is missing on purpose.
#include <filesystem>
#include <memory>
#include <string>

#include "../helpers/prefs_sandbox.h"
#include "audio/sound_manager.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "camera/follow_target.h"
#include "camera/wobble.h"
#include "flow/gifts.h"
#include "flow/shop.h"
#include "input/move_the_player.h"
#include "input/touch_ctrl.h"
#include "platform/audio/audio.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/path/path.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"
#include "ui/ui_manager.h"
#include "weapon/throw_weapon_controller.h"
#include "player_rig.h"

namespace tb::testing {

inline std::string game_fixtures() { return std::string(TB_SOURCE_DIR) + "/tests/fixtures/game"; }

// The raw pointers are borrowed: the scene owns the objects, and moving the unique_ptr in open()
// leaves them valid. They die with the scene, so don't use them after the engine is reset or the
// scene is closed.
struct PlayScene {
  std::unique_ptr<Scene> scene;  // until open()
  Scene* live = nullptr;         // after open()
  GameManager* gm = nullptr;
  UiManager* ui = nullptr;
  ReferenceManager* refs = nullptr;
  SoundManager* sounds = nullptr;
  ThrowWeaponController* weapon = nullptr;  // authored disabled: play enables it
  MoveThePlayer* walker = nullptr;          // authored standing: the level start walks it
  TouchCtrl* aim = nullptr;
  PathFollower* follower = nullptr;
  std::vector<GiftReferences*> giftCards;
  Button* collectBtn = nullptr;
  Button* useBtn = nullptr;

  SceneObject& obj(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    // open() moves `scene` out and so leaves it null; the same call therefore builds into the
    // owned scene before open() and into the live one after it.
    SceneObject& o = (scene ? *scene : *live).create_object(name, parent);
    o.set_active(active);
    return o;
  }
  Ref<Text> label(const std::string& name, SceneObject* parent, const std::string& text = "") {
    Text& t = obj(name, parent).add_component<Text>();
    t.text = text;
    return Ref<Text>(&t);
  }

  // Builds the scene outside the engine; open() lets it go live.
  explicit PlayScene(int totalLevels = 3) {
    scene = std::make_unique<Scene>("GamePlay", 0);
    obj("Preferences").add_component<Preferences>();

    auto sky = resources::load_asset("material", "sky");
    // The cast is unchecked, so the asset stored under this name has to be a Material.
    auto mat = std::static_pointer_cast<Material>(sky);

    SceneObject& managers = obj("Managers");
    refs = &managers.add_component<ReferenceManager>();
    // The rig is only a bundle of pointers and goes away with the constructor. What it built stays
    // in the scene, so the pointers needed later are copied out here.
    PlayerRig rig(*scene, nullptr);
    follower = rig.follower;
    walker = rig.walker;
    aim = rig.aim;
    SceneObject& fps = *rig.fps;
    SceneObject& player = *rig.character;
    SceneObject& weapon = *rig.weaponObject;
    weapon.add_component<MeshRenderer>().materials.push_back(std::make_shared<Material>());
    // Plain `weapon` names the local SceneObject in this scope; the controller member needs
    // this->.
    this->weapon = rig.weapon;
    rig.weapon->set_enabled(false);
    SceneObject& target = obj("playerTargetPoint", nullptr, false);
    SceneObject& levelHolder = obj("levelHolder");
    SceneObject& light = obj("env_light");
    light.add_component<Light>();
    SceneObject& floor = obj("env_floor");
    floor.add_component<MeshRenderer>().materials.push_back(std::make_shared<Material>());
    SceneObject& cam = obj("MainCamera");
    cam.set_tag("MainCamera");
    cam.add_component<Camera>();
    cam.add_component<AudioListener>();
    cam.add_component<DepthOfFieldEffect>();
    cam.add_component<Wobble>();
    SceneObject& effects = obj("Effects", nullptr, false);
    SceneObject& confletti = obj("confletti", &effects, false);
    confletti.add_component<ParticleEffect>();
    SceneObject& animators = obj("Animators");
    Animator& anim = animators.add_component<Animator>();

    // Both references name the one camera object, so switching either on or off switches the other
    // too.
    refs->blurCam.reset(&cam);
    refs->nonBlurCam.reset(&cam);
    // Seven effect references share one object, which is inactive under an inactive parent. A test
    // can see that an effect was used, but not which of the seven from the object alone.
    for (ObjectRef* r : {&refs->LaserExplosion, &refs->confletti, &refs->opponentHit, &refs->wallHit,
                         &refs->fallOnGround, &refs->bloodParticles, &refs->smokeParticles})
      r->reset(&confletti);
    refs->FPS.reset(&fps.transform());
    refs->PLAYER.reset(&player.transform());
    refs->Weapon.reset(&weapon.transform());
    refs->playerTargetPoint.reset(&target.transform());
    refs->levelHolder.reset(&levelHolder.transform());
    refs->hammerSkin.reset(&weapon.transform());
    refs->fps_Holder.reset(&rig.holder->transform());
    refs->env_light.reset(&light.transform());
    refs->env_floor.reset(&floor.transform());
    refs->baseballAnimator.reset(&anim);
    refs->throwObjectsAnimator.reset(&anim);
    refs->simpleAnimator.reset(&anim);
    // One material fills all seven slots, so comparing materials can't tell the themes or skies
    // apart.
    for (auto* m : {&refs->darkEnvSkyBox, &refs->brightEnvSkyBox, &refs->openEnvSkyBox, &refs->theme1, &refs->theme2,
                    &refs->theme3, &refs->FadeInEnemyMat})
      *m = mat;
    refs->itemsToThrow.push_back(ObjectRef(&confletti));
    refs->hammerGreen = std::static_pointer_cast<Texture>(resources::load_asset("texture", "green"));
    for (int i = 0; i < 3; ++i) {
      auto& list = i == 0 ? refs->theme1Objects : i == 1 ? refs->theme2Objects : refs->theme3Objects;
      // deco1 starts hidden while deco2 and deco3 start shown, so a level start that picks theme 1
      // has something to change in each list.
      list.push_back(ObjectRef(&obj("deco" + std::to_string(i + 1), nullptr, i != 0)));
    }
    refs->homeScreenCutScene.reset(&obj("homeScreenCutScene", nullptr, false));


    // Interface.
    SceneObject& canvas = obj("Canvas");
    Canvas& c = canvas.add_component<Canvas>();
    refs->whiteImage.reset(&obj("white", &canvas).add_component<Image>());
    ui = &managers.add_component<UiManager>();
    ui->mainCanvas.reset(&c);
    // Creates the object and stores it in the given field in one go. Without a parent it goes
    // under the canvas.
    auto screen = [&](ObjectRef& field, const std::string& name, bool active, SceneObject* parent = nullptr) {
      field.reset(&obj(name, parent ? parent : &canvas, active));
    };
    screen(ui->LevelCompleteScreen, "LevelCompleteScreen", false);
    screen(ui->LevelFailScreen, "LevelFailScreen", false);
    screen(ui->giftScreen, "giftScreen", false);
    screen(ui->mainMenu, "mainMenu", true);
    screen(ui->homeScreen, "homeScreen", false);
    screen(ui->outOfCashScreen, "outOfCashScreen", false);
    screen(ui->maxPurchaseLimitReachedScreen, "maxPurchaseLimitReachedScreen", false);
    screen(ui->bloodScreen, "bloodScreen", false);
    screen(ui->blinkScreen, "blinkScreen", false);
    screen(ui->tutorial, "tutorial", false);
    screen(ui->uiBgImg, "uiBgImg", false);
    screen(ui->restartBtn, "restartBtn", false);
    // Active itself but under the inactive homeScreen, so it shows once homeScreen does.
    // homeScreen has to be set first, since its reference is dereferenced here.
    screen(ui->tapToPlay, "tapToPlay", true, &*ui->homeScreen);
    screen(ui->aimIdleImg, "aimIdleImg", false);
    screen(ui->aimSetup, "aimSetup", true);
    screen(ui->otherUi, "otherUi", true);
    screen(ui->gifts, "gifts", false);
    screen(ui->damageMaxSc, "damageMaxSc", false);
    screen(ui->bonusMaxSc, "bonusMaxSc", false);
    screen(ui->cashAnimationObject, "cashAnimationObject", false);
    screen(ui->headShotAlert, "headShotAlert", false);
    // Cards gift0 to gift2 land in giftCards at the same index. Each is inactive under the
    // inactive gifts object, so both levels must be switched on before a card shows.
    for (int i = 0; i < 3; ++i) {
      SceneObject& card = obj("gift" + std::to_string(i), &*ui->gifts, false);
      GiftReferences& g = card.add_component<GiftReferences>();
      g.progressSlider.reset(&obj("cover", &card).add_component<Image>());
      g.stars.reset(&obj("stars", &card).transform());
      label("percent", &card, "0%");
      giftCards.push_back(&g);
    }
    // A finger finds a button where it shows: each gets a rect of its own and an image to hit.
    auto pressable = [](Button& b, Vec2 at) {
      RectTransform& r = b.object().add_component<RectTransform>();
      r.anchored_position = at;
      r.size_delta = {300, 120};
      if (!b.object().get_component<Image>()) b.object().add_component<Image>();
    };
    auto bound = [&](SceneObject& on, const char* name, const char* method) -> Button& {
      Button& b = obj(name, &on).add_component<Button>();
      pressable(b, {0, -400});
      Binding bind;
      // The binding holds the managers object and a method name rather than a component, so it can
      // be set up here although GameManager joins that object only at the end.
      bind.target_object.reset(&managers);
      bind.method = method;
      bind.arg = BindingArg::control;
      b.on_click.push_back(bind);
      return b;
    };
    // Both buttons sit at {0, -400}, so a press there depends on only one of the two screens being
    // shown. Both start hidden.
    collectBtn = &bound(*ui->LevelCompleteScreen, "collectBtn", "CollectCash");
    useBtn = &bound(*ui->giftScreen, "useBtn", "UseIt");
    Button& play = ui->tapToPlay->add_component<Button>();
    pressable(play, {0, -600});
    Binding click;
    click.target_object.reset(&managers);
    click.method = "LoadFromTopToPlayBtn";
    click.arg = BindingArg::control;
    play.on_click.push_back(click);

    TutorialReferences& hints = ui->tutorial->add_component<TutorialReferences>();
    hints.handsAndGesture.reset(&obj("handsAndGesture", &*ui->tutorial));
    hints.holdAndDrag.reset(&obj("holdAndDrag", &*ui->tutorial));
    // The first two hints start active and this one inactive, so the tutorial opens on the hold
    // and drag step.
    hints.release.reset(&obj("release", &*ui->tutorial, false));

    SceneObject& cashPanel = obj("cashPanel", &canvas, false);
    SceneObject& oppPanel = obj("opponentsPanel", &canvas, false);
    SceneObject& healthFrame = obj("healthFrame", &canvas, false);
    ui->cashText = label("cashText", &cashPanel);
    ui->opponentsCountText = label("opponentsCountText", &oppPanel);
    ui->levelText = label("levelText", &canvas);
    // Each label gets a parent of its own under mainMenu, such as rewardTextPanel for rewardText,
    // so hiding one panel leaves the other labels alone.
    for (auto [field, name] : {std::pair{&ui->rewardText, "rewardText"}, {&ui->bonusText, "bonusText"},
                               {&ui->totalText, "totalText"}, {&ui->damageUpgradeText, "damageUpgradeText"},
                               {&ui->damageUpgradeCashRequiredText, "damageUpgradeCashRequiredText"},
                               {&ui->bonusUpgradeText, "bonusUpgradeText"},
                               {&ui->bonusUpgradeCashRequiredText, "bonusUpgradeCashRequiredText"}})
      *field = label(name, &obj(std::string(name) + "Panel", &*ui->mainMenu));
    SceneObject& bar = obj("playerFiller", &healthFrame);
    ui->playerFiller.reset(&bar.add_component<Image>());
    // No field is set for the shade; it can be reached only as a child of the filler.
    obj("playerFillerShade", &bar).add_component<Image>();

    sounds = &managers.add_component<SoundManager>();
    SceneObject& bank = obj("Sounds");
    for (const SoundManager::Entry& e : SoundManager::Entries()) {
      // e.field is a pointer to member, so this loop fills the matching SoundManager field for
      // every entry and a new entry needs no change here.
      AudioSource& s = obj(e.name, &bank).add_component<AudioSource>();
      s.clip = audio::silent_clip(e.name);
      (sounds->*e.field).reset(&s);
    }

    MainMenuReferences& art = managers.add_component<MainMenuReferences>();
    for (auto* s : {&art.grayBg, &art.grayHammerIcon, &art.grayCashIcon, &art.grayCashTextIcon, &art.dummy}) {
      *s = std::static_pointer_cast<Sprite>(resources::load_asset("sprite", "gray"));
    }

    // Its fields are filled while the scene is still outside the engine, so they are in place when
    // open() brings it to life.
    gm = &managers.add_component<GameManager>();
    gm->totalLevels = totalLevels;
    gm->senText = label("senText", &*ui->mainMenu);
    gm->touchScript.reset(aim);
    // The damage ladder and the price list have four values, the bonus ladder three, so the bonus
    // ladder runs out one step earlier. The first price is 0.
    gm->DamageUpgrades = {50, 60, 70, 80};
    gm->BonusUpgrades = {5, 10, 15};
    gm->CashRequiredForUpgrades = {0, 100, 200, 300};
  }

  // Shop buttons carry a ColorSetter with the price label of their ladder.
  Button& shop_button(bool damage) {
    // Each call creates another button, so call it once per kind and keep the result. It sets no
    // click binding and no rect; a test that presses the button has to add them.
    SceneObject& b = obj(damage ? "damageButton" : "bonusButton", &*ui->mainMenu);
    Button& button = b.add_component<Button>();
    ColorSetter& cs = b.add_component<ColorSetter>();
    cs.cashRequiredToBuyText = damage ? ui->damageUpgradeCashRequiredText : ui->bonusUpgradeCashRequiredText;
    cs.id = damage ? 1 : 2;
    cs.bg.reset(&b.add_component<Image>());
    cs.featureIcon.reset(&obj("icon", &b).add_component<Image>());
    cs.cashIcon.reset(&obj("cashIcon", &b).add_component<Image>());
    return button;
  }

  Scene& open() {
    // Works once: the move leaves `scene` null, so there is nothing to hand over a second time.
    live = &engine().open_scene(std::move(scene));
    headless::step(1);
    return *live;
  }
};

// Engine reset, a private data dir and the fixture content root around each test.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting here as well as in TearDown means the test doesn't depend on what ran before it,
    // and clearing the recorded plays makes plays() count from zero.
    engine().reset();
    content::set_root(game_fixtures());
    audio::clear_recorded();
  }
  void TearDown() override {
    engine().reset();
    resources::clear();  // cached templates must not outlive the handle table at exit
  }

  // The instance is dereferenced unchecked, so a Preferences component must exist, as it does
  // after open().
  Preferences& stored() { return *Preferences::Instance(); }
  // Stores values before the scene opens, as an earlier run would have.
  void store(const std::function<void(Preferences&)>& edit) {
    // Call this before open(), because it opens and closes a scene of its own in the engine. The
    // Preferences passed to `edit` goes away with that scene, so don't keep the reference.
    engine().open_empty_scene("Setup");
    Preferences& p = engine().scene()->create_object("P").add_component<Preferences>();
    edit(p);
    engine().close_scene();
  }
  static int plays(const std::string& source) { return int(audio::recorded_plays(source).size()); }

  // As a member it is built before SetUp and destroyed after TearDown, so anything the engine
  // saves while resetting still goes to the private directory.
  PrefsSandbox sandbox;
};

}  // namespace tb::testing
