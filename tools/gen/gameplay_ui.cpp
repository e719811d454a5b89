// The play scene's interface canvas: HUD, home screen, shop, settings, overlays and end screens.
// Reference layout: portrait 1080 x 1920, origin bottom left; screens stretch over the canvas.
#include <cmath>

#include "gen/scenes.h"
#include "gen/ui_kit.h"

namespace tbgen {
namespace {

using namespace kit;
const std::string GM = "GameManager";
const V2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1}, kBottom{0.5f, 0}, kCenter{0.5f, 0.5f}, kLeft{0, 0.5f},
    kRight{1, 0.5f};

Node screen(const std::string& name, bool active) {
  Node n = ui(name, stretch());
  n.active(active);
  return n;
}

Node hud() {
  Node level = panel("LevelPill", at(kTop, {-20, -kMargin}, {330, 130}), kGlass, 65);
  level.child(label("levelText", stretch(), "LEVEL 1", 64));

  Node cash = panel("CashPanel", at(kTopRight, {-kMargin, -kMargin}, {290, 130}), kGlass, 65);
  cash.child(icon("Coin", centered(kLeft, {62, 0}, {84, 84}), "icon_coin"))
      .child(label("cashText", at(kRight, {-36, 0}, {170, 110}), "0", 64, kWhite, "middle_right"));

  Node restart = button("restartBtn", at(kTopLeft, {kMargin, -kMargin}, {kTouch, kTouch}), kOrange, "", 0, GM,
                        "LevelRetry", "float", 0.0f);
  restart.active(false).child(icon("Icon", stretch(18), "icon_restart"));

  Node filler = ui("playerFiller", stretch(10));
  J fill = image(kGreen, true, 22, true, false);
  fill["fill_method"] = "horizontal";
  filler.comp("Image", fill).child(panel("Heart", centered(kLeft, {-34, 0}, {96, 96}), kGreen, 48));
  Node enemies = panel("EnemiesPanel", at(kBottom, {0, -20}, {280, 96}), kGlass, 48);
  enemies.field("RectTransform", "pivot", js(V2{0.5f, 1}));
  enemies.child(panel("Skull", centered(kLeft, {52, 0}, {60, 60}), kRed, 30))
      .child(label("opponentsCountText", at(kRight, {-30, 0}, {170, 90}), "0/0", 56, kWhite, "middle_right"));
  Node health = panel("HealthBar", centered(kTop, {30, -kMargin - 200}, {600, 76}), kGlass, 38);
  health.active(false).child(std::move(filler)).child(std::move(enemies));

  Node cross = panel("aimIdleImg", centered(kCenter, {0, 80}, {34, 34}), kWhite, 17);
  cross.active(false)
      .child(panel("Up", centered(kCenter, {0, 46}, {12, 36}), kWhite, 6))
      .child(panel("Down", centered(kCenter, {0, -46}, {12, 36}), kWhite, 6))
      .child(panel("Left", centered(kCenter, {-46, 0}, {36, 12}), kWhite, 6))
      .child(panel("Right", centered(kCenter, {46, 0}, {36, 12}), kWhite, 6));
  Node aim = ui("aimSetup", stretch());
  aim.child(std::move(cross));

  Node other = screen("otherUi", true);
  other.child(std::move(level)).child(std::move(cash)).child(std::move(restart)).child(std::move(health))
      .child(std::move(aim));
  return other;
}

Node home() {
  Node title = label("Title", centered(kTop, {0, -320}, {1040, 200}), "THROWBACK", 160, kGold);
  Node ribbon = panel("Ribbon", centered(kTop, {0, -455}, {620, 96}), kPink, 48);
  ribbon.child(label("Caption", stretch(), "AIM \u00b7 THROW \u00b7 SMASH", 46));
  Node play = button("tapToPlay", centered(kBottom, {0, 720}, {620, 190}), kGreen, "PLAY", 120, GM,
                     "LoadFromTopToPlayBtn", "control");
  play.field("Image", "shine", true);
  return screen("homeScreen", false).child(std::move(title)).child(std::move(ribbon)).child(std::move(play));
}

Node upgrade_card(const std::string& name, float x, const std::string& face, const std::string& caption, const std::string& sprite,
                  const std::string& value_label, const std::string& price_label, const std::string& method, int id) {
  const std::string self = "Canvas/mainMenu/" + name;
  Node price = panel("PriceBar", at(kBottom, {0, 20}, {404, 96}), {0, 0, 0, 0.25f}, 40);
  price.child(icon("Coin", centered(kLeft, {64, 0}, {76, 76}), "icon_coin"))
      .child(label(price_label, at(kRight, {-40, 0}, {270, 100}), "100", 64, kWhite, "middle_right"));
  // The face is a sprite, so the shop's grey sprite can replace it when the player is short of cash.
  Node card = button(name, centered(kBottom, {x, 250}, {460, 350}), kWhite, "", 0, GM, method, "control");
  card.field("Image", "style", "plain").field("Image", "sprite", face);
  card.child(label("Caption", at(kTop, {0, -18}, {420, 70}), caption, 50))
      .child(icon("Icon", centered(kCenter, {-96, 14}, {130, 130}), sprite))
      .child(label(value_label, centered(kCenter, {86, 14}, {200, 120}), "0", 92))
      .child(std::move(price))
      .comp("ColorSetter", {{"cashRequiredToBuyText", self + "/PriceBar/" + price_label},
                            {"alert", "Canvas/outOfCashScreen"},
                            {"totalPurchasesLeft", 2},
                            {"bg", self},
                            {"featureIcon", self + "/Icon"},
                            {"cashIcon", self + "/PriceBar/Coin"},
                            {"id", id}});
  return card;
}

// Covers a finished upgrade and takes its clicks, so a bought-out ladder cannot be charged again.
Node max_mark(const std::string& name, float x) {
  Node n = panel(name, centered(kBottom, {x, 250}, {460, 350}), {0.05f, 0.06f, 0.12f, 0.7f}, 40, true);
  n.active(false).child(label("Caption", stretch(), "MAX", 110, kGold));
  return n;
}

Node shop() {
  Node sens = panel("Sensitivity", centered(kBottom, {0, 520}, {880, 140}), kGlass, 60);
  sens.child(label("Caption", at(kLeft, {40, 0}, {360, 120}), "SENSITIVITY", 46, kWhite, "middle_left"))
      .child(button("Minus", centered(kRight, {-370, 0}, {kTouch, kTouch}), kRed, "-", 96, GM,
                    "DecreaseSensitivity"))
      .child(label("senText", centered(kRight, {-225, 0}, {160, 120}), "200", 60))
      .child(button("Plus", centered(kRight, {-80, 0}, {kTouch, kTouch}), kGreen, "+", 90, GM, "IncreaseSensitivity"));
  return screen("mainMenu", true)
      .child(upgrade_card("DamageUpgrade", -250, "panel_orange", "DAMAGE", "icon_hammer", "damageUpgradeText",
                          "damageUpgradeCashRequiredText", "UpgradeDamage", 1))
      .child(max_mark("damageMaxSc", -250))
      .child(upgrade_card("BonusUpgrade", 250, "panel_blue", "BONUS", "icon_cash", "bonusUpgradeText",
                          "bonusUpgradeCashRequiredText", "UpgradeBonus", 2))
      .child(max_mark("bonusMaxSc", 250))
      .child(std::move(sens));
}

Node tutorial() {
  Node hand = icon("handsAndGesture", centered(kCenter, {120, -220}, {200, 250}), "icon_hand");
  Node hold = panel("holdAndDrag", centered(kBottom, {0, 520}, {860, 140}), kGlass, 70);
  hold.child(label("Caption", stretch(), "HOLD AND DRAG TO AIM", 58));
  Node release = panel("release", centered(kBottom, {0, 520}, {860, 140}), kGreen, 70);
  release.active(false).child(label("Caption", stretch(), "RELEASE TO THROW!", 62));
  Node t = screen("tutorial", false);
  t.comp("TutorialReferences", {{"handsAndGesture", "Canvas/tutorial/handsAndGesture"},
                                {"holdAndDrag", "Canvas/tutorial/holdAndDrag"},
                                {"release", "Canvas/tutorial/release"}})
      .child(std::move(hand)).child(std::move(hold)).child(std::move(release));
  return t;
}

Node card_with_title(const std::string& title, Rgba ribbon_color, float height) {
  Node card = panel("Card", centered(kCenter, {0, 40}, {880, height}), kCard, 60, true);
  Node ribbon = panel("Ribbon", centered(kTop, {0, 10}, {720, 130}), ribbon_color, 65);
  ribbon.child(label("Caption", stretch(), title, 64));
  card.child(std::move(ribbon));
  return card;
}

Node reward_row(const std::string& row, const std::string& caption, const std::string& value, float y) {
  Node r = ui(row, centered(kTop, {0, y}, {760, 110}));
  r.child(label("Caption", at(kLeft, {20, 0}, {400, 100}), caption, 54, kInk, "middle_left"))
      .child(icon("Coin", centered(kRight, {-270, 0}, {70, 70}), "icon_coin"))
      .child(label(value, at(kRight, {-20, 0}, {220, 100}), "0", 64, kInk, "middle_right"));
  return r;
}

Node level_complete() {
  Node card = card_with_title("LEVEL COMPLETE!", kGold, 920);
  card.child(reward_row("RewardRow", "REWARD", "rewardText", -200))
      .child(reward_row("BonusRow", "BONUS", "bonusText", -320))
      .child(reward_row("TotalRow", "TOTAL", "totalText", -440))
      .child(button("Collect", centered(kBottom, {0, 290}, {600, 170}), kGreen, "COLLECT", 84, GM, "CollectCash",
                    "control"))
      .child(button("MainMenu", centered(kBottom, {0, 105}, {420, kTouch}), kGrey, "MAIN MENU", 50, GM, "MainMEnu",
                    "control"));
  return screen("LevelCompleteScreen", false).child(std::move(card));
}

Node level_fail() {
  Node card = card_with_title("LEVEL FAILED", kRed, 640);
  card.child(label("Message", centered(kCenter, {0, 60}, {760, 160}), "They got you this time!", 54, kInk))
      .child(button("Retry", centered(kBottom, {0, 110}, {600, 170}), kOrange, "RETRY", 84, GM, "LevelRetry", "float",
                    0.2f));
  return screen("LevelFailScreen", false).child(std::move(card));
}

// One gift card: a hammer under a cover whose fill is the still-covered part, a ring of stars
// that turns behind it, and the uncovered percentage (the card's first Text).
Node gift_card(int index, const std::string& sprite) {
  const std::string self = "Canvas/gifts/Gift" + std::to_string(index);
  Node stars = ui("Stars", centered(kCenter, {0, 30}, {360, 360}));
  for (int i = 0; i < 8; ++i) {
    const float a = float(i) * 0.785398f;
    stars.child(panel("Star" + std::to_string(i), centered(kCenter, {150 * std::cos(a), 150 * std::sin(a)}, {34, 34}),
                      kGold, 17));
  }
  J cover = image({0.05f, 0.06f, 0.12f, 0.85f}, true, 40, false, false);
  cover["fill_method"] = "vertical";
  cover["fill_amount"] = 1.0f;
  Node card = panel("Gift" + std::to_string(index), stretch(), kGlass, 50);
  card.active(false)
      .child(label("Percent", at(kBottom, {0, 20}, {400, 100}), "0%", 72, kGold))
      .child(std::move(stars))
      .child(icon("Icon", centered(kCenter, {0, 30}, {240, 240}), sprite))
      .child(ui("Cover", stretch(12)).comp("Image", cover))
      .comp("GiftReferences", {{"progressSlider", self + "/Cover"}, {"stars", self + "/Stars"}});
  return card;
}

// The gift panel sits on the canvas itself: the progress and unlock screens hide otherUi.
Node gift_panel() {
  Node gifts = ui("gifts", centered(kCenter, {0, 60}, {460, 520}));
  gifts.active(false)
      .child(gift_card(0, "icon_hammer"))
      .child(gift_card(1, "icon_cash"))
      .child(gift_card(2, "icon_hammer"));
  return gifts;
}

Node gift_screen() {
  Node card = card_with_title("NEW GIFT", kPink, 1000);
  card.child(button("UseIt", centered(kBottom, {0, 110}, {600, 170}), kGreen, "USE IT", 84, GM, "UseIt"));
  return screen("giftScreen", false).child(std::move(card));
}

Node alert(const std::string& name, const std::string& title, const std::string& message, const std::string& sprite) {
  Node card = card_with_title(title, kRed, 700);
  card.child(icon("Icon", centered(kCenter, {0, 90}, {180, 180}), sprite))
      .child(label("Message", centered(kCenter, {0, -60}, {800, 130}), message, 50, kInk))
      .child(button("Ok", centered(kBottom, {0, 110}, {440, 160}), kGreen, "OK", 80, GM, "DeActivateAlertScreen"));
  return screen(name, false).child(veil("Dim", {0.03f, 0.04f, 0.1f, 0.55f}, true)).child(std::move(card));
}

Node cash_burst() {
  Node burst = ui("cashAnimationObject", centered(kCenter, {0, 0}, {600, 600}));
  burst.active(false);
  const V2 spots[] = {{-180, 120}, {0, 200}, {180, 110}, {-120, -80}, {90, -40}, {210, -150}, {-220, -170}, {20, -220}};
  int i = 0;
  for (V2 s : spots) burst.child(icon("Note" + std::to_string(i++), centered(kCenter, s, {120, 120}), "icon_cash"));
  return burst;
}

// A tuning slider for the camera's depth-of-field focus, kept hidden in the shipped layout.
Node focus_slider() {
  Node handle = panel("Handle", centered({0, 0.5f}, {0, 0}, {kTouch, kTouch}), kWhite, 65);
  Node fill = panel("Fill", Rect{{0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f}}, kBlue, 30);
  Node s = panel("FocusSlider", centered(kBottom, {0, 900}, {800, 60}), kGlass, 30, true);
  s.active(false)
      .comp("Slider", {{"min_value", 1.0f},
                       {"max_value", 40.0f},
                       {"value", 8.0f},
                       {"fill_rect", "Canvas/FocusSlider/Fill"},
                       {"handle_rect", "Canvas/FocusSlider/Handle"},
                       {"on_value_changed", J::array({bind("Canvas/FocusSlider", "Focus", "control")})}})
      .comp("Sliders")
      .child(std::move(fill))
      .child(std::move(handle));
  return s;
}

}  // namespace

Node gameplay_canvas() {
  Node canvas = ui("Canvas", stretch());
  canvas.comp("Canvas", {{"mode", "overlay"}})
      .child(hud())
      .child(home())
      .child(shop())
      .child(tutorial())
      .child(veil("bloodScreen", {0.9f, 0.05f, 0.05f, 0.35f}, false).active(false))
      .child(veil("blinkScreen", {1, 1, 1, 0.55f}, false).active(false))
      .child(veil("uiBgImg", {0.04f, 0.06f, 0.16f, 0.72f}, true).active(false))
      .child(level_complete())
      .child(level_fail())
      .child(gift_screen())
      .child(gift_panel())
      .child(alert("outOfCashScreen", "NOT ENOUGH CASH", "Win levels to earn more cash.", "icon_coin_gray"))
      .child(alert("maxPurchaseLimitReachedScreen", "LIMIT REACHED", "Play a level to unlock more upgrades.",
                   "icon_hammer_gray"))
      .child(cash_burst())
      .child(focus_slider())
      .child(label("headShotAlert", centered(kCenter, {0, 0}, {600, 130}), "HEADSHOT!", 86, kRed).active(false));
  return canvas;
}

J ui_manager_fields() {
  const std::string c = "Canvas/", o = "Canvas/otherUi/", m = "Canvas/mainMenu/";
  const std::string lc = "Canvas/LevelCompleteScreen/Card/";
  return {
      {"mainCanvas", "Canvas"},
      {"LevelCompleteScreen", c + "LevelCompleteScreen"},
      {"LevelFailScreen", c + "LevelFailScreen"},
      {"giftScreen", c + "giftScreen"},
      {"mainMenu", c + "mainMenu"},
      {"homeScreen", c + "homeScreen"},
      {"outOfCashScreen", c + "outOfCashScreen"},
      {"maxPurchaseLimitReachedScreen", c + "maxPurchaseLimitReachedScreen"},
      {"bloodScreen", c + "bloodScreen"},
      {"blinkScreen", c + "blinkScreen"},
      {"tutorial", c + "tutorial"},
      {"uiBgImg", c + "uiBgImg"},
      {"restartBtn", o + "restartBtn"},
      {"tapToPlay", c + "homeScreen/tapToPlay"},
      {"aimIdleImg", o + "aimSetup/aimIdleImg"},
      {"aimSetup", o + "aimSetup"},
      {"otherUi", c + "otherUi"},
      {"gifts", c + "gifts"},
      {"damageMaxSc", m + "damageMaxSc"},
      {"bonusMaxSc", m + "bonusMaxSc"},
      {"cashAnimationObject", c + "cashAnimationObject"},
      {"headShotAlert", c + "headShotAlert"},
      {"levelText", o + "LevelPill/levelText"},
      {"opponentsCountText", o + "HealthBar/EnemiesPanel/opponentsCountText"},
      {"cashText", o + "CashPanel/cashText"},
      {"rewardText", lc + "RewardRow/rewardText"},
      {"bonusText", lc + "BonusRow/bonusText"},
      {"totalText", lc + "TotalRow/totalText"},
      {"damageUpgradeText", m + "DamageUpgrade/damageUpgradeText"},
      {"damageUpgradeCashRequiredText", m + "DamageUpgrade/PriceBar/damageUpgradeCashRequiredText"},
      {"bonusUpgradeText", m + "BonusUpgrade/bonusUpgradeText"},
      {"bonusUpgradeCashRequiredText", m + "BonusUpgrade/PriceBar/bonusUpgradeCashRequiredText"},
      {"playerFiller", o + "HealthBar/playerFiller"},
  };
}

}  // namespace tbgen
