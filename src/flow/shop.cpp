// The upgrade shop: damage and bonus ladders, purchase limits, alerts and greyed buttons.
#include "flow/shop.h"

#include <charconv>
#include <string>

#include "audio/sound_manager.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "flow/player_links.h"
#include "weapon/throw_weapon_controller.h"
#include "platform/log/log.h"
#include "platform/scene/type_builder.h"
#include "ui/ui_manager.h"

namespace tb {

void GameManager::UpgradeDamage(Component* btn) { Upgrade(btn, true); }
void GameManager::UpgradeBonus(Component* btn) { Upgrade(btn, false); }

// One routine serves both ladders. Index d picks the price and the value being bought; after a
// purchase the stored index and both labels move to the next step. Lack of cash is tested before
// the purchase limit, so a player short on both sees the out-of-cash screen.
void GameManager::Upgrade(Component* btn, bool damage) {
  SoundManager::Play(&SoundManager::clickSound);
  Preferences& prefs = *Preferences::Instance();
  UiManager& ui = *UiManager::Instance();
  const std::vector<int>& table = damage ? DamageUpgrades : BonusUpgrades;
  const char* what = damage ? "damage upgrade" : "bonus upgrade";
  const int stored = damage ? prefs.CurrentCashRequiredIndexForDamageUpgrade() : prefs.CurrentCashRequiredIndexForBonusUpgrade();
  // The index is limited by the shorter of the value and price tables, because d is used in both.
  // A negative d skips the purchase and leaves only the colour update.
  const int d = ClampedIndex(int(std::min(table.size(), CashRequiredForUpgrades.size())), stored, what);
  const ObjectRef& maxSc = damage ? ui.damageMaxSc : ui.bonusMaxSc;

  if (d >= 0 && prefs.Cash() < CashRequiredForUpgrades[d]) {
    ActivateOutOfCashScreen();
    SoundManager::Play(&SoundManager::cantDoEffect);
  } else if (d >= 0) {
    ColorSetter* setter = btn ? btn->object().get_component<ColorSetter>() : nullptr;
    // The purchase count lives on the button's ColorSetter, which is used right after this, so the
    // code relies on raise_fault not returning.
    if (!setter) raise_fault("the upgrade button carries no ColorSetter");
    if (setter->totalPurchasesLeft <= 0) {
      ActivateMaxPurchaseLimitReachedScreen();
      SoundManager::Play(&SoundManager::cantDoEffect);
    } else {
      // This count is a field of the button and is not written to Preferences, unlike the ladder
      // index and the cash.
      --setter->totalPurchasesLeft;
      SoundManager::Play(&SoundManager::buyFeature);
      if (damage) {
        prefs.WeaponDamage(table[d]);
        // The new damage applies to the next throw, without a reload.
        if (ThrowWeaponController* w = flow_links::weapon()) w->HammerPower = float(table[d]);
      } else {
        prefs.Bonus(table[d]);
      }
      // The price is taken at d, the step just bought, and must not use position, which may
      // already point at the next one.
      prefs.Cash(prefs.Cash() - CashRequiredForUpgrades[d]);
      ui.cashText->text = std::to_string(prefs.Cash());
      int position = d;
      // With five values, buying at d = 3 stores index 4 and shows the fifth value. Buying at d =
      // 4 leaves the index where it is and shows the maximum sign.
      if (d < int(table.size()) - 1) {
        position = d + 1;
        if (damage) prefs.CurrentCashRequiredIndexForDamageUpgrade(position);
        else prefs.CurrentCashRequiredIndexForBonusUpgrade(position);
      } else {
        Show(maxSc);
      }
      (damage ? ui.damageUpgradeCashRequiredText : ui.bonusUpgradeCashRequiredText)->text =
          std::to_string(CashRequiredForUpgrades[position]);
      (damage ? ui.damageUpgradeText : ui.bonusUpgradeText)->text = std::to_string(table[position]);
    }
    // This also runs after a purchase refused by the limit, so the sign appears whenever the value
    // in force equals the last one in the table.
    const int now = damage ? prefs.WeaponDamage() : prefs.Bonus();
    if (!table.empty() && now == table.back()) Show(maxSc);
  }
  // Raised even when nothing was bought. Each enabled ColorSetter compares its price with the cash
  // again, so buying damage can grey the bonus button too. It must follow the label and cash
  // updates, since SetColor reads both.
  upgradeColorAction.raise();
}

void GameManager::ActivateOutOfCashScreen() {
  UiManager& ui = *UiManager::Instance();
  Show(ui.outOfCashScreen);
  Hide(ui.mainMenu);
  Hide(ui.homeScreen);
  ui.CashPanel().set_active(true);
}

// Unlike the out-of-cash alert, this one also hides the home cut scene; DeActivateAlertScreen
// brings it back.
void GameManager::ActivateMaxPurchaseLimitReachedScreen() {
  UiManager& ui = *UiManager::Instance();
  Show(ui.maxPurchaseLimitReachedScreen);
  Hide(ui.mainMenu);
  Hide(ui.homeScreen);
  ui.CashPanel().set_active(true);
  Hide(ReferenceManager::Instance()->homeScreenCutScene);
}

// Closes whichever alert is open by hiding both, then restores the menu, the home screen and the
// cut scene, so one close button can serve either alert.
void GameManager::DeActivateAlertScreen() {
  UiManager& ui = *UiManager::Instance();
  Hide(ui.outOfCashScreen);
  Hide(ui.maxPurchaseLimitReachedScreen);
  Show(ui.mainMenu);
  ReferenceManager::Instance()->playerTargetPoint->object().set_active(true);
  ShowHomeCutSceneOverHiddenLevel();
  Show(ui.homeScreen);
  ui.CashPanel().set_active(true);
}

std::shared_ptr<Sprite> MainMenuReferences::GetMainIconSprite(int id) const {
  return id == 1 ? grayHammerIcon : id == 2 ? grayCashIcon : dummy;
}

TB_COMPONENT(MainMenuReferences) {
  t.priority(-450).singleton();
  t.field("grayBg", &MainMenuReferences::grayBg, required);
  t.field("grayHammerIcon", &MainMenuReferences::grayHammerIcon, required);
  t.field("grayCashIcon", &MainMenuReferences::grayCashIcon, required);
  t.field("grayCashTextIcon", &MainMenuReferences::grayCashTextIcon, required);
  t.field("dummy", &MainMenuReferences::dummy, required);
}

void ColorSetter::on_enable() {
  // Changes raised while the component was disabled were missed, so the colour is checked at once
  // and not only on the next raise.
  SetColor();
  GameManager::upgradeColorAction.add(this, [this] { SetColor(); });
}

// The action is static and outlives this component, and its callback captures this, so it must be
// removed here.
void ColorSetter::on_disable() { GameManager::upgradeColorAction.remove(this); }

// The price comes from the label's text, so the label is part of the logic: Upgrade writes the
// next price there before raising the action. Text that does not start with a number leaves the
// look unchanged.
void ColorSetter::SetColor() {
  const std::string& label = cashRequiredToBuyText->text;
  int price = 0;
  if (std::from_chars(label.data(), label.data() + label.size(), price).ec != std::errc()) {
    log_warning("ColorSetter: price label \"" + label + "\" is not a number");
    return;
  }
  // Cash equal to the price still counts as enough, matching the test in Upgrade: with a price of
  // 100, cash of 100 keeps the colours and 99 greys them.
  if (Preferences::Instance()->Cash() >= price) return;
  MainMenuReferences& art = *MainMenuReferences::Instance();
  bg->sprite = art.grayBg;
  featureIcon->sprite = art.GetMainIconSprite(id);
  // The grey icon may differ in size from the one it replaces, so the image takes the new sprite's
  // own size. A null sprite has none to take.
  if (featureIcon->sprite) featureIcon->set_native_size();
  cashIcon->sprite = art.grayCashTextIcon;
}

TB_COMPONENT(ColorSetter) {
  t.field("cashRequiredToBuyText", &ColorSetter::cashRequiredToBuyText, required);
  t.field("alert", &ColorSetter::alert);
  t.field("totalPurchasesLeft", &ColorSetter::totalPurchasesLeft);
  t.field("bg", &ColorSetter::bg, required);
  t.field("featureIcon", &ColorSetter::featureIcon, required);
  t.field("cashIcon", &ColorSetter::cashIcon, required);
  t.field("id", &ColorSetter::id);
  t.method("SetColor", &ColorSetter::SetColor);
}

}  // namespace tb
