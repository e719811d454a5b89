// The play scene's interface canvas: HUD, home screen, shop, settings, overlays and end screens.
// Reference layout: portrait 1080 x 1920, origin bottom left; screens stretch over the canvas.
#include <cmath>

#include "gen/scenes.h"
#include "gen/ui_kit.h"

namespace tbgen {
namespace {

using namespace kit;
const std::string GM = "GameManager";
// Anchors are fractions of the parent, with y = 1 at the top. Since at() uses the anchor as the
// pivot too, offsets that move an element inward are negative from the top and right edges and
// positive from the bottom and left.
const V2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1}, kBottom{0.5f, 0}, kCenter{0.5f, 0.5f}, kLeft{0, 0.5f},
    kRight{1, 0.5f};

// The name becomes part of the "Canvas/..." paths that components and ui_manager_fields() use, so
// renaming a screen means changing those strings as well.
Node screen(const std::string& name, bool active) {
  Node n = ui(name, stretch());
  n.active(active);
  return n;
}

Node hud() {
  Node level = panel("LevelPill", at(kTop, {-20, -kMargin}, {330, 130}), kGlass, 65);
  level.child(label("levelText", stretch(), "LEVEL 1", 64));

  // This calls the same method as the Retry button in level_fail(), but passes 0 where that one
  // passes 0.2.
  Node restart = button("restartBtn", at(kTopLeft, {kMargin, -kMargin}, {kTouch, kTouch}), kOrange, "", 0, GM,
                        "LevelRetry", "float", 0.0f);
  restart.active(false).child(icon("Icon", stretch(18), "icon_restart"));

  // The inset of 10 leaves a rim of the glass bar visible: inside the 600 x 76 HealthBar the
  // filler measures 580 x 56.
  Node filler = ui("playerFiller", stretch(10));
  J fill = image(kGreen, true, 22, true, false);
  fill["fill_method"] = "horizontal";
  filler.comp("Image", fill).child(panel("Heart", centered(kLeft, {-34, 0}, {96, 96}), kGreen, 48));
  Node enemies = panel("EnemiesPanel", at(kBottom, {0, -20}, {280, 96}), kGlass, 48);
  // at() put the pivot on the panel's bottom edge. Moving it to the top edge makes the panel hang
  // below the health bar, from 20 to 116 units under it, instead of overlapping it.
  enemies.field("RectTransform", "pivot", js(V2{0.5f, 1}));
  enemies.child(panel("Skull", centered(kLeft, {52, 0}, {60, 60}), kRed, 30))
      .child(label("opponentsCountText", at(kRight, {-30, 0}, {170, 90}), "0/0", 56, kWhite, "middle_right"));
  Node health = panel("HealthBar", centered(kTop, {30, -kMargin - 200}, {600, 76}), kGlass, 38);
  // The filler and the enemies panel are children of the bar, so they stay hidden until it is
  // activated, and their paths run through HealthBar.
  health.active(false).child(std::move(filler)).child(std::move(enemies));

  // Drawn where the throw would strike (the rig's AimMark), so the hammer hits what it covers.
  Node cross = panel("aimIdleImg", centered(kCenter, {0, 80}, {34, 34}), kWhite, 17);
  // Each arm is 36 long and centred 46 from the middle, so it spans 28 to 64. The centre dot ends
  // at 17, which leaves a gap of 11 on every side.
  cross.active(false)
      .comp("FollowWorldPoint", {{"target", "FPS/AimMark"}, {"aim_Y_offset", 0.0f}})
      .child(panel("Up", centered(kCenter, {0, 46}, {12, 36}), kWhite, 6))
      .child(panel("Down", centered(kCenter, {0, -46}, {12, 36}), kWhite, 6))
      .child(panel("Left", centered(kCenter, {-46, 0}, {36, 12}), kWhite, 6))
      .child(panel("Right", centered(kCenter, {46, 0}, {36, 12}), kWhite, 6));
  Node aim = ui("aimSetup", stretch());
  aim.child(std::move(cross));

  // The HUD root starts active while the restart button, health bar and crosshair inside it start
  // hidden, so each of those can be shown separately.
  Node other = screen("otherUi", true);
  other.child(std::move(level)).child(std::move(restart)).child(std::move(health)).child(std::move(aim));
  return other;
}

// The cash panel sits on the canvas itself, over the end screens, where the flying cash lands.
Node cash_panel() {
  // The Coin in this panel is the target of both cash_burst() and the total row's coin in
  // level_complete(), which name it by the path Canvas/CashPanel/Coin.
  Node cash = panel("CashPanel", at(kTopRight, {-kMargin, -kMargin}, {290, 130}), kGlass, 65);
  cash.child(icon("Coin", centered(kLeft, {62, 0}, {84, 84}), "icon_coin"))
      .child(label("cashText", at(kRight, {-36, 0}, {170, 110}), "0", 64, kWhite, "middle_right"));
  return cash;
}

// The progress map: the pictures of this stretch and the next beside six stage bars (five levels
// and the boss) over grey tracks, with the arrow and the boss's head that point at the current one.
Node progress_map() {
  // Returns three siblings rather than one nested object, so the picture's path is directly
  // Map/currentLevelRender, as home() expects. The frame comes first to draw behind the picture;
  // at 164 x 108 against 150 x 94 it shows a border of 7.
  auto picture = [](const std::string& name, float x, const std::string& sprite, const std::string& caption) {
    Node frame = panel(name + "Frame", centered(kCenter, {x, 16}, {164, 108}), kWhite, 22);
    Node pic = icon(name, centered(kCenter, {x, 16}, {150, 94}), sprite);
    Node cap = label(name + "Caption", centered(kCenter, {x, -72}, {170, 44}), caption, 30, kGold);
    return std::vector<Node>{std::move(frame), std::move(pic), std::move(cap)};
  };
  // The three containers have the same width and centre, so one x places a track, its bar and its
  // mark in line. Keeping them apart leaves statusBars holding nothing but the six stage bars.
  Node tracks = ui("Tracks", centered(kCenter, {0, -30}, {620, 50}));
  Node bars = ui("statusBars", centered(kCenter, {0, -30}, {620, 50}));
  Node marks = ui("Marks", centered(kCenter, {0, -76}, {620, 40}));
  for (int i = 0; i < 6; ++i) {
    // Centres run from -262.5 to 262.5 in steps of 105, symmetric about the middle. Bars 92 wide
    // leave gaps of 13.
    const float x = -262.5f + 105.0f * float(i);
    const std::string n = std::to_string(i + 1);
    J track = image(kWhite, false, 0, false, false);
    track["sprite"] = "bar_grey";
    tracks.child(ui("Track" + n, centered(kCenter, {x, 0}, {92, 38})).comp("Image", track));
    // The bar starts with the same grey sprite as its track. The green and yellow sprites are
    // handed over by name in home().
    J bar = image(kWhite, false, 0, false, false);
    bar["sprite"] = "bar_grey";
    bar["fill_method"] = "horizontal";
    bars.child(ui("Stage" + n, centered(kCenter, {x, 0}, {92, 38})).comp("Image", bar));
    marks.child(label("Mark" + n, centered(kCenter, {x, 0}, {100, 40}), i == 5 ? "BOSS" : n, 28, i == 5 ? kRed : kWhite));
  }
  // The arrow starts above the first bar and the hidden boss head above the last. They are
  // children of the map, not of statusBars, but the x values agree because both containers are
  // centred.
  Node arrow = icon("arrow", centered(kCenter, {-262.5f, 90}, {58, 68}), "pointer_arrow");
  Node head = icon("head", centered(kCenter, {262.5f, 90}, {84, 84}), "pointer_boss");
  head.active(false);
  // Nearly opaque, unlike the pills: the cut scene's world labels pass behind it, and through
  // the glass they read as clutter among the bars.
  Node map = panel("Map", centered(kTop, {0, -470}, {1000, 240}), Rgba{kGlass.r, kGlass.g, kGlass.b, 0.92f}, 50);
  // At 405 from the centre a frame spans 323 to 487, which clears the 620 wide bar area ending at
  // 310 and stays inside the map's half width of 500.
  for (Node& n : picture("currentLevelRender", -405, "world_park", "NOW")) map.child(std::move(n));
  for (Node& n : picture("nextLevelRender", 405, "world_canyon", "NEXT")) map.child(std::move(n));
  map.child(std::move(tracks)).child(std::move(bars)).child(std::move(marks)).child(std::move(arrow)).child(std::move(head));
  return map;
}

// Sound on or off: the switch shows the control that matches what the bank is doing.
Node sound_switch() {
  const std::string self = "Canvas/homeScreen/SoundSwitch/";
  // Each button shows the current state, so its click does the opposite: SoundOn mutes and
  // SoundOff unmutes. Both fill the same square, and only SoundOn starts active.
  Node on = button("SoundOn", stretch(), kBlue, "", 0, "SoundManager", "MuteAll");
  on.child(icon("Icon", stretch(20), "icon_sound_on"));
  Node off = button("SoundOff", stretch(), kGrey, "", 0, "SoundManager", "UnMuteAll");
  off.active(false).child(icon("Icon", stretch(20), "icon_sound_off"));
  Node sw = ui("SoundSwitch", at(kTopLeft, {kMargin, -kMargin}, {kTouch, kTouch}));
  sw.comp("SoundSwitch", {{"soundOn", self + "SoundOn"}, {"soundOff", self + "SoundOff"}}).child(std::move(on)).child(std::move(off));
  return sw;
}

Node home() {
  Node title = label("Title", centered(kTop, {0, -250}, {1040, 150}), "THROWBACK", 124, kGold);
  Node play = button("tapToPlay", centered(kBottom, {0, 720}, {620, 190}), kGreen, "PLAY", 120, GM,
                     "LoadFromTopToPlayBtn", "control");
  play.field("Image", "shine", true);
  // These paths repeat the names given in progress_map(), which hangs its panel under homeScreen
  // as "Map". A change on either side has to be made on both.
  const std::string map = "Canvas/homeScreen/Map/";
  Node home = screen("homeScreen", false);
  // Two kinds of strings are mixed here: the entries built from map are object paths, while the
  // render entries are sprite names. currentPointer starts out as the arrow, matching the boss
  // head being hidden.
  home.comp("HomeScreenReferences", {{"statusBars", map + "statusBars"},
                                     {"currentLevelRender", map + "currentLevelRender"},
                                     {"nextLevelRender", map + "nextLevelRender"},
                                     {"arrow", map + "arrow"},
                                     {"head", map + "head"},
                                     {"currentPointer", map + "arrow"},
                                     {"render1", "world_park"},
                                     {"render2", "world_canyon"},
                                     {"render3", "world_frozen"},
                                     {"greenRender", "bar_green"},
                                     {"yellowRender", "bar_yellow"}});
  return home.child(std::move(title)).child(progress_map()).child(std::move(play))
      .child(sound_switch());
}

// value_label and price_label are names of text objects, not their contents. ui_manager_fields()
// reaches the same objects by path, so the names passed from shop() must match the ones written
// there.
Node upgrade_card(const std::string& name, float x, const std::string& face, const std::string& caption, const std::string& sprite,
                  const std::string& value_label, const std::string& price_label, const std::string& method, int id) {
  const std::string self = "Canvas/mainMenu/" + name;
  Node price = panel("PriceBar", at(kBottom, {0, 20}, {404, 96}), {0, 0, 0, 0.25f}, 40);
  price.child(icon("Coin", centered(kLeft, {64, 0}, {76, 76}), "icon_coin"))
      .child(label(price_label, at(kRight, {-40, 0}, {270, 100}), "100", 64, kWhite, "middle_right"));
  // The face is a sprite, so the shop's grey sprite can replace it when the player is short of cash.
  Node card = button(name, centered(kBottom, {x, 250}, {460, 350}), kWhite, "", 0, GM, method, "control");
  // Overrides the Image that the button came with: the style becomes plain and the face sprite
  // supplies the look, with white as the button's colour.
  card.field("Image", "style", "plain").field("Image", "sprite", face);
  // The paths given to ColorSetter are built from the child names used in this chain, and bg is
  // the card itself. The alert is the screen that gameplay_canvas() adds under that same name.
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
  // The rectangle repeats the one in upgrade_card(), so moving or resizing the card requires the
  // same change here. The mark is a sibling of the card, placed after it so that it draws on top.
  Node n = panel(name, centered(kBottom, {x, 250}, {460, 350}), {0.05f, 0.06f, 0.12f, 0.7f}, 40, true);
  n.active(false).child(label("Caption", stretch(), "MAX", 110, kGold));
  return n;
}

Node shop() {
  // The row spans 450 to 590 above the bottom edge, 25 above the upgrade cards, which end at 425.
  // Inside it the minus button, the number and the plus button are 145 apart, measured from the
  // right edge.
  Node sens = panel("Sensitivity", centered(kBottom, {0, 520}, {880, 140}), kGlass, 60);
  sens.child(label("Caption", at(kLeft, {40, 0}, {360, 120}), "SENSITIVITY", 46, kWhite, "middle_left"))
      .child(button("Minus", centered(kRight, {-370, 0}, {kTouch, kTouch}), kRed, "-", 96, GM,
                    "DecreaseSensitivity"))
      .child(label("senText", centered(kRight, {-225, 0}, {160, 120}), "200", 60))
      .child(button("Plus", centered(kRight, {-80, 0}, {kTouch, kTouch}), kGreen, "+", 90, GM, "IncreaseSensitivity"));
  // A sheet under the shop up to the Play button, so nothing of the 3D view shows between them.
  Node dock = panel("Dock", Rect{{0, 0}, {1, 0}, {0, -60}, {40, 770}, {0.5f, 0}}, {0.06f, 0.08f, 0.19f, 0.94f}, 70);
  // The dock is added first so the cards and the sensitivity row draw over it. It starts 60 below
  // the screen and is 770 high, so its top edge is at 710, behind the Play button that covers 625
  // to 815. The extra 40 of width pushes it 20 past each side, keeping the rounded corners at the
  // bottom out of view.
  return screen("mainMenu", true)
      .child(std::move(dock))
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
  // The two captions share one rectangle and only this one starts active, so they are meant to be
  // swapped, not shown together.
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

// The child is named "Card", which puts that step into every path below it, such as
// LevelCompleteScreen/Card/RewardRow. The ribbon is centred 10 above the card's top edge, so it
// reaches 55 down into the card and content has to start lower than that.
Node card_with_title(const std::string& title, Rgba ribbon_color, float height) {
  Node card = panel("Card", centered(kCenter, {0, 40}, {880, height}), kCard, 60, true);
  Node ribbon = panel("Ribbon", centered(kTop, {0, 10}, {720, 130}), ribbon_color, 65);
  ribbon.child(label("Caption", stretch(), title, 64));
  card.child(std::move(ribbon));
  return card;
}

// The value argument names the text object, which starts at "0"; together with row it forms the
// path used in ui_manager_fields().
Node reward_row(const std::string& row, const std::string& caption, const std::string& value, float y) {
  Node r = ui(row, centered(kTop, {0, y}, {760, 110}));
  r.child(label("Caption", at(kLeft, {20, 0}, {400, 100}), caption, 54, kInk, "middle_left"))
      .child(icon("Coin", centered(kRight, {-270, 0}, {70, 70}), "icon_coin"))
      .child(label(value, at(kRight, {-20, 0}, {220, 100}), "0", 64, kInk, "middle_right"));
  return r;
}

Node level_complete() {
  const std::string self = "Canvas/LevelCompleteScreen/";
  Node total = reward_row("TotalRow", "TOTAL", "totalText", -440);
  // Collecting sends the total's coin up to the cash panel beside the flying notes.
  Node coin = icon("Coin", centered(kRight, {-270, 0}, {70, 70}), "icon_coin");
  // The mover is written disabled. The Collect button's bindings further down call EnableScripts
  // on the screen, whose script list holds this coin, and then StartMovement on the coin itself.
  coin.comp("MoveSimpleUIElement", {{"endPos", "Canvas/CashPanel/Coin"},
                                    {"delay", 0.45f},
                                    {"speed", 45.0f},
                                    {"ignoreStartPos", true}},
            false);
  // Node has no way to replace a child, so the row is turned into JSON, its Coin is swapped by
  // name, and the result returns through Node::raw(). The replacement repeats the position and
  // size from reward_row() and keeps the same place in the child order.
  J row = total.to_json();
  for (J& c : row["children"])
    if (c["name"] == "Coin") c = coin.to_json();
  Node collect = button("Collect", centered(kBottom, {0, 290}, {600, 170}), kGreen, "COLLECT", 84, GM, "CollectCash",
                        "control");
  const std::string coin_path = self + "Card/TotalRow/Coin";
  // Sets the complete click list, so CollectCash is listed again beside the two calls for the
  // coin. The calls are qualified because std::string arguments also bring namespace std into the
  // lookup, where the generic std::bind could be the better match.
  collect.field("Button", "on_click",
                J::array({tbgen::bind(GM, "CollectCash", "control"),
                          tbgen::bind("Canvas/LevelCompleteScreen", "EnableScripts"),
                          tbgen::bind(coin_path, "StartMovement")}));
  Node card = card_with_title("LEVEL COMPLETE!", kGold, 920);
  // The rows are 110 high and 120 apart, leaving 10 between them. The total row ends 495 below the
  // card's top and Collect begins at 545, so another row would need a taller card.
  card.child(reward_row("RewardRow", "REWARD", "rewardText", -200))
      .child(reward_row("BonusRow", "BONUS", "bonusText", -320))
      .child(Node::raw(std::move(row)))
      .child(std::move(collect))
      .child(button("MainMenu", centered(kBottom, {0, 105}, {420, kTouch}), kGrey, "MAIN MENU", 50, GM, "MainMEnu",
                    "control"));
  Node screen_node = screen("LevelCompleteScreen", false);
  // The list holds the same path as the StartMovement binding, so both act on the coin placed in
  // the total row.
  screen_node.comp("CashAnimScript", {{"scripts", J::array({coin_path})}});
  return screen_node.child(std::move(card));
}

Node level_fail() {
  Node card = card_with_title("LEVEL FAILED", kRed, 640);
  card.child(label("Message", centered(kCenter, {0, 60}, {760, 160}), "They got you this time!", 54, kInk))
      .child(button("Retry", centered(kBottom, {0, 110}, {600, 170}), kOrange, "RETRY", 84, GM, "LevelRetry", "float",
                    0.2f));
  return screen("LevelFailScreen", false).child(std::move(card));
}

// One gift card, a white card with the gift's name on a ribbon, its picture before a ring of
// stars that turns, and a progress bar: green track under a dark cover whose fill, from the
// right, is the still-covered part, so the green grows with every level; the percentage sits on
// the bar (the card's first Text) and pops a "+20%" that rises and goes when the card shows.
Node gift_card(int index, const std::string& name, const std::string& sprite) {
  // The index forms both this path and the card's name below, so the two have to be built the same
  // way for GiftReferences to find the cover and the stars.
  const std::string self = "Canvas/gifts/Gift" + std::to_string(index);
  Node stars = ui("Stars", centered(kCenter, {0, 40}, {400, 400}));
  for (int i = 0; i < 8; ++i) {
    // The step is an eighth of a full turn in radians: star 0 is at (170, 0) and star 2 at about
    // (0, 170). The outer edge reaches 188, inside the 400 wide holder, and the ring is centred on
    // the holder so it turns in place.
    const float a = float(i) * 0.785398f;
    stars.child(panel("Star" + std::to_string(i), centered(kCenter, {170 * std::cos(a), 170 * std::sin(a)}, {36, 36}),
                      kGold, 18));
  }
  // The track, the cover and the percentage share this rectangle, so the cover hides the track
  // exactly.
  const Rect bar = centered(kBottom, {0, 110}, {480, 84});
  // The cover starts full, which matches "0%". The fill runs opposite to the progress: at 20
  // percent it would be 0.8.
  J cover = image({0.16f, 0.18f, 0.3f, 1}, false, 0, false, false);
  cover["fill_method"] = "horizontal";
  cover["fill_origin"] = 1;
  cover["fill_amount"] = 1.0f;
  // The "+20%" rides on the percentage, so the unlock screen, which hides that, shows neither.
  Node pop = label("Gain", centered(kCenter, {150, 90}, {220, 80}), "+20%", 54, kGreen);
  pop.field("Text", "shadow", true).comp("AnimateObject", {{"duration", 0.8f}});
  Node percent = label("Percent", bar, "0%", 62, kWhite);
  percent.field("Text", "shadow", true).child(std::move(pop));
  Node ribbon = panel("Ribbon", centered(kTop, {0, -24}, {520, 104}), kPink, 52);
  ribbon.child(label("Title", stretch(), name, 50));
  Node card = panel("Gift" + std::to_string(index), stretch(), rgb255(236, 242, 255), 56);
  // Order matters twice here. The track, cover and percentage are stacked from back to front, as
  // are the stars and the icon. Percent also precedes the ribbon, whose title is a Text as well,
  // so that the first Text found in the card is the percentage.
  card.active(false)
      .child(panel("Track", bar, kGreen, 42))
      .child(ui("Cover", bar).comp("Image", cover))
      .child(std::move(percent))
      .child(std::move(stars))
      .child(icon("Icon", centered(kCenter, {0, 40}, {260, 260}), sprite))
      .child(std::move(ribbon))
      .comp("GiftReferences", {{"progressSlider", self + "/Cover"}, {"stars", self + "/Stars"}});
  return card;
}

// The gift panel sits on the canvas itself: the progress and unlock screens hide otherUi.
Node gift_panel() {
  // The three cards fill the same panel and all start hidden, as does the panel, so showing a gift
  // takes both the panel and one card being active.
  Node gifts = ui("gifts", centered(kCenter, {0, 100}, {600, 700}));
  gifts.active(false)
      .child(gift_card(0, "GREEN HAMMER", "icon_hammer_green"))
      .child(gift_card(1, "CASH STACK", "icon_cash"))
      .child(gift_card(2, "GOLD HAMMER", "icon_hammer_gold"));
  return gifts;
}

// The card is a backdrop for gift_panel(), which is drawn later at the same spot. The gift spans
// -250 to 450 around the screen's centre, between the ribbon's lower edge at 485 and the top of
// the button at -265, so changing either size can make them overlap.
Node gift_screen() {
  Node card = card_with_title("NEW GIFT", kPink, 1000);
  card.child(button("UseIt", centered(kBottom, {0, 110}, {600, 170}), kGreen, "USE IT", 84, GM, "UseIt"));
  return screen("giftScreen", false).child(std::move(card));
}

// Both alerts are built here and share one closing method, which gets no argument telling which of
// them is open. The dimming veil is added before the card so that it lies behind it.
Node alert(const std::string& name, const std::string& title, const std::string& message, const std::string& sprite) {
  Node card = card_with_title(title, kRed, 700);
  card.child(icon("Icon", centered(kCenter, {0, 90}, {180, 180}), sprite))
      .child(label("Message", centered(kCenter, {0, -60}, {800, 130}), message, 50, kInk))
      .child(button("Ok", centered(kBottom, {0, 110}, {440, 160}), kGreen, "OK", 80, GM, "DeActivateAlertScreen"));
  return screen(name, false).child(veil("Dim", {0.03f, 0.04f, 0.1f, 0.55f}, true)).child(std::move(card));
}

// The flying cash: notes that burst out of the collect button (the burst clip keys them) and fly
// into the cash panel.
Node cash_burst() {
  // The centre is 20 below that of the Collect button, which works out at -130 from the card's
  // position and height. Moving that card or button means moving this too.
  Node burst = ui("cashAnimationObject", centered(kCenter, {0, -150}, {600, 600}));
  // The Animator is written disabled while AnimateCash is enabled, and the whole object starts
  // inactive. The notes are stacked at the centre because the clip gives them their positions.
  burst.active(false)
      .comp("Animator", {{"controller", "cash_burst"}}, false)
      .comp("AnimateCash", {{"duration", 0.55f}, {"flowerAnimationSpeed", 1.0f}, {"destinationPoint", "Canvas/CashPanel/Coin"}});
  for (int i = 0; i < 8; ++i) burst.child(icon("Note" + std::to_string(i), centered(kCenter, {0, 0}, {130, 82}), "icon_note"));
  return burst;
}

// A tuning slider for the camera's depth-of-field focus, kept hidden in the shipped layout.
Node focus_slider() {
  Node handle = panel("Handle", centered({0, 0.5f}, {0, 0}, {kTouch, kTouch}), kWhite, 65);
  // The fill starts with no width at the left end and spans the full height through its anchors.
  Node fill = panel("Fill", Rect{{0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f}}, kBlue, 30);
  Node s = panel("FocusSlider", centered(kBottom, {0, 900}, {800, 60}), kGlass, 30, true);
  // The starting value of 8 lies about 18 percent along the range from 1 to 40. The paths and the
  // change callback refer to this object by its full name, so it has to stay directly under
  // Canvas.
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
  // This name is the first step of the object paths used throughout, so it cannot change alone.
  Node canvas = ui("Canvas", stretch());
  // The hit flash and the damage tint light the screen's edges under the HUD, which stays readable.
  Node blood = icon("bloodScreen", stretch(), "flash_edges");
  // Both flashes use the same edge sprite and differ in tint: red at 0.7 opacity here, white at
  // 0.55 for the blink.
  blood.active(false).field("Image", "color", js(Rgba{0.9f, 0.05f, 0.05f, 0.7f}));
  Node blink = icon("blinkScreen", stretch(), "flash_edges");
  blink.active(false).field("Image", "color", js(Rgba{1, 1, 1, 0.55f}));
  // Child order is drawing order, back to front. The flashes come first to stay under the HUD,
  // home follows the shop so Play covers the dock's edge, and uiBgImg dims what precedes it but
  // not the end screens after it. The cash panel and the burst follow those screens to remain
  // visible over them.
  canvas.comp("Canvas", {{"mode", "overlay"}})
      .child(std::move(blood))
      .child(std::move(blink))
      .child(hud())
      .child(shop())
      .child(home())
      .child(tutorial())
      .child(veil("uiBgImg", {0.04f, 0.06f, 0.16f, 0.72f}, true).active(false))
      .child(level_complete())
      .child(level_fail())
      .child(gift_screen())
      .child(gift_panel())
      .child(alert("outOfCashScreen", "NOT ENOUGH CASH", "Win levels to earn more cash.", "icon_coin_gray"))
      .child(alert("maxPurchaseLimitReachedScreen", "LIMIT REACHED", "Play a level to unlock more upgrades.",
                   "icon_hammer_gray"))
      .child(cash_panel())
      .child(cash_burst())
      .child(focus_slider())
      .child(label("headShotAlert", centered(kCenter, {0, 0}, {600, 130}), "HEADSHOT!", 86, kRed).active(false));
  return canvas;
}

// Maps each field to the path of an object built above. The strings are not checked against the
// tree here, so renaming an object or moving it to another parent means updating its entry by
// hand.
J ui_manager_fields() {
  const std::string c = "Canvas/", o = "Canvas/otherUi/", m = "Canvas/mainMenu/";
  const std::string lc = "Canvas/LevelCompleteScreen/Card/";
  // Each entry is a pair that begins with a string, which is what makes the JSON library build an
  // object from this list instead of an array. The two max marks are looked up directly under
  // mainMenu because they sit beside their cards, not inside them.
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
      {"cashText", c + "CashPanel/cashText"},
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
