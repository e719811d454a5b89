// The interface registry: start-up labels, health bar stages, floating alerts, the tutorial step.
#include "ui/ui_manager.h"

#include <string>
#include <utility>

#include "core/preferences.h"
#include "flow/game_manager.h"
#include "platform/content/content.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/scene/type_builder.h"

namespace tb {

// One singleton holds the screens, labels and panels of the interface for other code to reach.
// on_create fills the cash and upgrade labels from Preferences and GameManager, so both must exist
// by then. Health, opponent and alert changes are pushed in by calls, while on_update polls the
// pointer to move the tutorial on to its release hint. TutorialReferences supplies those hints and
// loops the hand gesture, and Sliders passes a slider's value to the camera's depth of field.
TB_COMPONENT(UiManager) {
  t.priority(-400).singleton();
  t.field("mainCanvas", &UiManager::mainCanvas, required);
  t.field("LevelCompleteScreen", &UiManager::LevelCompleteScreen, required);
  t.field("LevelFailScreen", &UiManager::LevelFailScreen, required);
  t.field("giftScreen", &UiManager::giftScreen, required);
  t.field("mainMenu", &UiManager::mainMenu, required);
  t.field("homeScreen", &UiManager::homeScreen, required);
  t.field("outOfCashScreen", &UiManager::outOfCashScreen, required);
  t.field("maxPurchaseLimitReachedScreen", &UiManager::maxPurchaseLimitReachedScreen, required);
  t.field("bloodScreen", &UiManager::bloodScreen, required);
  t.field("blinkScreen", &UiManager::blinkScreen, required);
  t.field("tutorial", &UiManager::tutorial, required);
  t.field("uiBgImg", &UiManager::uiBgImg, required);
  t.field("restartBtn", &UiManager::restartBtn, required);
  t.field("tapToPlay", &UiManager::tapToPlay, required);
  t.field("aimIdleImg", &UiManager::aimIdleImg, required);
  t.field("aimSetup", &UiManager::aimSetup, required);
  t.field("otherUi", &UiManager::otherUi, required);
  t.field("gifts", &UiManager::gifts, required);
  t.field("damageMaxSc", &UiManager::damageMaxSc, required);
  t.field("bonusMaxSc", &UiManager::bonusMaxSc, required);
  t.field("cashAnimationObject", &UiManager::cashAnimationObject, required);
  t.field("headShotAlert", &UiManager::headShotAlert, required);
  t.field("levelText", &UiManager::levelText, required);
  t.field("opponentsCountText", &UiManager::opponentsCountText, required);
  t.field("cashText", &UiManager::cashText, required);
  t.field("rewardText", &UiManager::rewardText, required);
  t.field("bonusText", &UiManager::bonusText, required);
  t.field("totalText", &UiManager::totalText, required);
  t.field("damageUpgradeText", &UiManager::damageUpgradeText, required);
  t.field("damageUpgradeCashRequiredText", &UiManager::damageUpgradeCashRequiredText, required);
  t.field("bonusUpgradeText", &UiManager::bonusUpgradeText, required);
  t.field("bonusUpgradeCashRequiredText", &UiManager::bonusUpgradeCashRequiredText, required);
  t.field("playerFiller", &UiManager::playerFiller, required);
  t.field("firstTime", &UiManager::firstTime);
  t.field("firstTime1", &UiManager::firstTime1);
  t.method("PlayerHealthBarEffect", &UiManager::PlayerHealthBarEffect);
}

// These panels have no fields of their own: each is the direct parent of its label or filler, so
// putting an object between the two changes what is returned.
SceneObject& UiManager::CashPanel() const { return *cashText->object().parent(); }
SceneObject& UiManager::OpponentsPanel() const { return *opponentsCountText->object().parent(); }
SceneObject& UiManager::HealthBarFrame() const { return *playerFiller->object().parent(); }

void UiManager::ShowOpponentCount(int alive, int total) {
  opponentsCountText->text = std::to_string(alive) + "/" + std::to_string(total);
}

void UiManager::ColourHealthBar(Color c) {
  playerFiller->color = c;
  SceneObject& bar = playerFiller->object();
  // The first child alone follows the colour, and just when it carries an Image.
  if (bar.child_count() > 0)
    if (Image* child = bar.child(0).get_component<Image>()) child->color = c;
}

void UiManager::on_create() {
  ColourHealthBar(green);
  Preferences& prefs = *Preferences::Instance();
  GameManager& gm = *GameManager::Instance();
  cashText->text = std::to_string(prefs.Cash());
  // Stored positions come from disk: clamp them into the tables rather than trust them.
  const int prices = int(gm.CashRequiredForUpgrades.size());
  // One position indexes both the upgrade and the price table, so the shorter sets the bound: 8
  // damage values with 5 prices give a length of 5.
  const int d = GameManager::ClampedIndex(int(std::min<std::size_t>(gm.DamageUpgrades.size(), prices)),
                                          prefs.CurrentCashRequiredIndexForDamageUpgrade(), "damage upgrade");
  const int b = GameManager::ClampedIndex(int(std::min<std::size_t>(gm.BonusUpgrades.size(), prices)),
                                          prefs.CurrentCashRequiredIndexForBonusUpgrade(), "bonus upgrade");
  // A negative index means there is no entry to show, and the labels keep their authored text.
  if (d >= 0) {
    damageUpgradeCashRequiredText->text = std::to_string(gm.CashRequiredForUpgrades[d]);
    damageUpgradeText->text = std::to_string(gm.DamageUpgrades[d]);
  }
  if (b >= 0) {
    bonusUpgradeCashRequiredText->text = std::to_string(gm.CashRequiredForUpgrades[b]);
    bonusUpgradeText->text = std::to_string(gm.BonusUpgrades[b]);
  }
  // Compares the stored value with the last upgrade, not the clamped index, which a shorter price
  // table could hold below the end. The empty test must come first because back() needs an
  // element.
  if (!gm.DamageUpgrades.empty() && prefs.WeaponDamage() == gm.DamageUpgrades.back()) Show(damageMaxSc);
  if (!gm.BonusUpgrades.empty() && prefs.Bonus() == gm.BonusUpgrades.back()) Show(bonusMaxSc);
  // Head shots can come faster than a note takes to rise and go.
  if (headShotAlert && mainCanvas) alerts_.prepare(*headShotAlert, 3, &mainCanvas->transform());
}

void UiManager::PlayerHealthBarEffect() {
  const float f = playerFiller->fill_amount();
  // Red is tested before yellow, so a hit from 0.8 straight to 0.3 skips yellow. Each flag is
  // cleared as its stage is reached and not set again here, so a bar that refills keeps its last
  // colour.
  if (f <= 0.35f && firstTime) {
    firstTime = false;
    firstTime1 = false;  // red passes the yellow stage too, so a later hit cannot turn it yellow
    ColourHealthBar(red);
    // The tween holds this reference and looks the image up at each step, so it does nothing once
    // the image is gone.
    Ref<Image> fill = playerFiller;
    // Alpha falls from 1 to 0 in 0.1 s and returns in the next 0.1 s, without end. It is written
    // to the filler itself, so the child coloured above stays solid red.
    blinkTween = Tween::value(1.0f, 0.0f, 0.1f, [fill](float a) {
                   if (Image* i = fill.get()) i->color = Color(red.r, red.g, red.b, a);
                 })
                     .set_loops(-1, LoopType::yoyo)
                     .set_auto_kill(true)
                     .set_link(*this);
  } else if (f <= 0.75f && firstTime1) {
    firstTime1 = false;
    ColourHealthBar(yellow);
  }
}

void UiManager::DisplayAlert(Vec3 position, SceneObject& alert) {
  SceneObject& copy = alerts_.take(alert, &mainCanvas->transform());
  const Camera* cam = Camera::main();
  if (!cam) raise_fault("no main camera for the alert");
  const Vec3 screen = cam->world_to_screen(position);
  // Placed before it is activated, so it first appears in the right spot. A point projected to y
  // 900 shows its alert at 1100, and the tween below lifts it to 1300 in one second.
  copy.transform().set_position(Vec3(screen.x, screen.y + 200, screen.z));
  copy.set_active(true);
  // The callback keeps a reference instead of the address, as the copy may be destroyed before the
  // rise ends.
  ObjectRef ref(&copy);
  Tween::move_axis(copy.transform(), Axis::y, copy.transform().position().y + 200, 1).on_complete([ref] {
    if (SceneObject* o = ref.get()) deactivate(*o, 0.2f);
  });
}

void UiManager::on_update() {
  // A press counts when the tutorial is showing and tapToPlay is not; any other press leaves the
  // hints and the time scale alone.
  if (!input::pointer_pressed() || !tutorial->active_in_hierarchy() || tapToPlay->active_in_hierarchy()) return;
  // The tutorial object itself must carry the TutorialReferences component.
  TutorialReferences* hints = &tutorial->require_component<TutorialReferences>();
  Hide(hints->handsAndGesture);
  time::set_scale(1);
  Hide(hints->holdAndDrag);
  Show(hints->release);
}

TB_COMPONENT(TutorialReferences) {
  t.field("handsAndGesture", &TutorialReferences::handsAndGesture, required);
  t.field("holdAndDrag", &TutorialReferences::holdAndDrag, required);
  t.field("release", &TutorialReferences::release, required);
  t.field("gesture", &TutorialReferences::gesture);
}

void TutorialReferences::on_update() {
  // Restarted from rest whenever it is not running: a kill of every tween (the cut scene's)
  // may stop it mid-drag.
  if (gesture_ || !handsAndGesture->active_in_hierarchy()) return;
  Transform& hand = handsAndGesture->transform();
  // The rest position is taken once. If a 300 unit drag were killed at 120 and the position read
  // again, the next loop would run from 120 to 420 instead of 0 to 300.
  if (!std::exchange(rested_, true)) rest_ = hand.local_position();
  hand.set_local_position(rest_);
  // The hand takes 0.9 s out and 0.9 s back. Unscaled time keeps it moving at any time scale, even
  // 0.
  gesture_ = Tween::local_move(hand, rest_ + gesture, 0.9f)
                 .set_ease(Ease::in_out_sine)
                 .set_loops(-1, LoopType::yoyo)
                 .set_unscaled()
                 .set_link(*this);
}

void Sliders::on_enable() {
  // An effect already found is kept; while there is none, each enable searches again.
  if (dof) return;
  if (SceneObject* cam = object().scene()->find_with_tag("MainCamera")) dof.reset(cam->get_component<DepthOfFieldEffect>());
}

void Sliders::Focus(Component* slider) {
  // The argument may be any component on the slider's object, since the Slider is looked up from
  // there.
  Slider* s = slider ? slider->object().get_component<Slider>() : nullptr;
  if (!s) raise_fault("Focus needs a slider");
  // The raw value is used, not the normalized one, so the slider's min and max are themselves the
  // range of focus distances.
  dof->focus_distance = s->value();
}

// Registered by name so that a slider's value-changed binding can call it with the control as its
// argument.
TB_COMPONENT(Sliders) { t.method("Focus", &Sliders::Focus); }

}  // namespace tb
