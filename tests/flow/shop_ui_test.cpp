// The upgrade shop, the interface registry's start-up and health bar, themes and the sound bank.
#include <gtest/gtest.h>

#include "flow/environment.h"
#include "../helpers/play_scene.h"

namespace tb::testing {
namespace {

// Checks the upgrade shop, start-up labels, health bar, alert notes, environment themes and sound
// switches against a real play scene. Stored progress and shop buttons are set up before open(),
// so that start-up sees them. Purchases then run through the game manager, and their effect is
// read back from the store, the labels and the weapon. Components that act on their settings when
// created are added to inactive objects, configured, and only then activated. Tests that loop over
// cases reset the engine for each row, since render settings and tweens are shared by the whole
// engine.
class GameShopTest : public GameTest {};

TEST_F(GameShopTest, PurchasesClimbTheLadderWithinTheLimitPerLoad) {
  store([](Preferences& p) { p.Cash(1000); });
  {
    PlayScene s;
    Button& damage = s.shop_button(true);
    s.open();
    // The labels offer the next step: 100 cash buys a damage of 60, while the current damage is
    // still 50.
    EXPECT_EQ(s.ui->damageUpgradeCashRequiredText->text, "100");
    EXPECT_EQ(s.ui->damageUpgradeText->text, "60");
    s.gm->UpgradeDamage(&damage);
    EXPECT_EQ(stored().WeaponDamage(), 60);
    EXPECT_EQ(s.weapon->HammerPower, 60.0f);  // the next throw hits harder, no reload needed
    // The position starts at 1 on a fresh store, and each purchase moves it one rung: 1 costs 100,
    // 2 costs 200 and 3 costs 300.
    EXPECT_EQ(stored().CurrentCashRequiredIndexForDamageUpgrade(), 2);
    EXPECT_EQ(stored().Cash(), 900);
    EXPECT_EQ(s.ui->cashText->text, "900");
    EXPECT_EQ(s.ui->damageUpgradeCashRequiredText->text, "200");
    EXPECT_EQ(s.ui->damageUpgradeText->text, "70");
    s.gm->UpgradeDamage(&damage);
    EXPECT_EQ(stored().WeaponDamage(), 70);
    EXPECT_EQ(stored().Cash(), 700);
    EXPECT_EQ(plays("buyFeature"), 2);

    // Third press in the same load: the limit, though cash suffices.
    s.gm->UpgradeDamage(&damage);
    EXPECT_TRUE(s.ui->maxPurchaseLimitReachedScreen->active_self());
    EXPECT_FALSE(s.ui->mainMenu->active_self());
    EXPECT_FALSE(s.refs->homeScreenCutScene->active_self());
    EXPECT_EQ(stored().WeaponDamage(), 70);
    EXPECT_EQ(stored().Cash(), 700);
    EXPECT_EQ(plays("cantDoEffect"), 1);
    s.gm->DeActivateAlertScreen();
    EXPECT_FALSE(s.ui->maxPurchaseLimitReachedScreen->active_self());
    EXPECT_TRUE(s.ui->mainMenu->active_self());
    EXPECT_TRUE(s.ui->homeScreen->active_self());
    // The position is already on the last rung, but its 80 has not been bought, so the shop does
    // not yet count as maxed.
    EXPECT_FALSE(s.ui->damageMaxSc->active_self());
  }
  // The limit of two purchases belongs to the scene load, while damage, position and cash live on
  // in the store.
  engine().close_scene();
  PlayScene s;  // the next load allows two more
  Button& damage = s.shop_button(true);
  s.open();
  // Costs 300 of the remaining 700. It buys the last rung, so the position has nowhere further to
  // go and the maxed panel appears.
  s.gm->UpgradeDamage(&damage);
  EXPECT_EQ(stored().WeaponDamage(), 80);
  EXPECT_EQ(stored().CurrentCashRequiredIndexForDamageUpgrade(), 3);  // stays on the last rung
  EXPECT_TRUE(s.ui->damageMaxSc->active_self());
  EXPECT_EQ(s.ui->damageUpgradeText->text, "80");
  engine().close_scene();
  PlayScene later;
  later.open();
  EXPECT_TRUE(later.ui->damageMaxSc->active_self());  // from start-up
}

TEST_F(GameShopTest, OutOfCashComesBeforeTheLimitAndGreysTheOtherButton) {
  store([](Preferences& p) { p.Cash(150); });
  PlayScene s;
  Button& bonus = s.shop_button(false);
  Button& damage = s.shop_button(true);
  s.open();
  // Holds both the button's look and its count of remaining purchases, so a purchase on one button
  // can grey the other.
  ColorSetter& damageLook = *damage.object().get_component<ColorSetter>();
  EXPECT_NE(damageLook.bg->sprite, MainMenuReferences::Instance()->grayBg);

  s.gm->UpgradeBonus(&bonus);  // 100 of 150: the damage price (100) is now out of reach
  EXPECT_EQ(stored().Bonus(), 10);
  EXPECT_EQ(stored().Cash(), 50);
  EXPECT_EQ(damageLook.bg->sprite, MainMenuReferences::Instance()->grayBg);
  EXPECT_EQ(damageLook.cashIcon->sprite, MainMenuReferences::Instance()->grayCashTextIcon);

  // Now both refusals apply, no purchases left and 50 cash against a price of 100; the cash screen
  // must win.
  damageLook.totalPurchasesLeft = 0;
  s.gm->UpgradeDamage(&damage);
  EXPECT_TRUE(s.ui->outOfCashScreen->active_self());
  EXPECT_FALSE(s.ui->maxPurchaseLimitReachedScreen->active_self());
  EXPECT_FALSE(s.ui->homeScreen->active_self());
  // The cash panel stays up although the home screen is hidden.
  EXPECT_TRUE(s.ui->CashPanel().active_self());
  EXPECT_EQ(stored().WeaponDamage(), 50);
  EXPECT_EQ(stored().Cash(), 50);
  EXPECT_EQ(plays("cantDoEffect"), 1);
}

TEST_F(GameShopTest, StoredPositionsOutsideTheTablesAreClamped) {
  // One position lies past the end and the other below zero, so both ends of the clamp are tried.
  // 9 becomes the last damage rung, 80 for 300, and -4 the first bonus entry, 5.
  store([](Preferences& p) {
    p.CurrentCashRequiredIndexForDamageUpgrade(9);
    p.CurrentCashRequiredIndexForBonusUpgrade(-4);
    p.Cash(1000);
  });
  PlayScene s;
  Button& damage = s.shop_button(true);
  s.open();
  EXPECT_EQ(s.ui->damageUpgradeText->text, "80");
  EXPECT_EQ(s.ui->damageUpgradeCashRequiredText->text, "300");
  EXPECT_EQ(s.ui->bonusUpgradeText->text, "5");
  // Each of the two bad positions should be reported; other warnings are tolerated.
  EXPECT_GE(sandbox.count(LogLevel::warning), 2);
  s.gm->UpgradeDamage(&damage);
  // Damage jumps from 50 straight to 80, because a purchase takes the value of the rung and does
  // not add a step to the old damage.
  EXPECT_EQ(stored().WeaponDamage(), 80);
  EXPECT_EQ(stored().Cash(), 700);
}

class GameUiTest : public GameTest {};

TEST_F(GameUiTest, HealthBarStages) {
  struct Case {
    std::vector<float> fills;
    Color fill_rgb;
    bool blinking;
  };
  // Exactly 0.75 is already yellow, so green needs more than that. Rows with two fills depend on
  // history: 0.7 alone would be yellow, but after 0.3 the bar stays red.
  const Case cases[] = {
      {{0.8f}, UiManager::green, false},
      {{0.75f}, UiManager::yellow, false},
      {{2.0f / 3}, UiManager::yellow, false},
      {{2.0f / 3, 1.0f / 3}, UiManager::red, true},
      {{0.35f}, UiManager::red, true},               // straight to red on the first hit
      {{0.3f, 0.7f}, UiManager::red, true},          // never back to yellow or green
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fills.size());
    engine().reset();
    PlayScene s;
    s.open();
    // All fills of a row go to the same scene, since the stage already reached decides what a
    // later hit may do.
    for (float f : c.fills) {
      s.ui->playerFiller->set_fill_amount(f);
      s.ui->PlayerHealthBarEffect();
    }
    // Repeating the call at an unchanged fill must not stack a second blink on the first, which
    // would show as a higher tween count.
    const int tweens = Tween::active_count();
    s.ui->PlayerHealthBarEffect();  // a further hit starts nothing new
    EXPECT_EQ(Tween::active_count(), tweens);
    Image& child = *s.ui->playerFiller->object().child(0).get_component<Image>();
    EXPECT_EQ(child.color, c.fill_rgb);
    // Compares red, green and blue only, because blinking changes the filler's alpha.
    EXPECT_EQ(Vec3(s.ui->playerFiller->color), Vec3(c.fill_rgb));
    EXPECT_EQ(bool(s.ui->blinkTween), c.blinking);
    if (c.blinking) {
      headless::step_seconds(0.05f, 0.05f);
      const float a = s.ui->playerFiller->color.a;
      EXPECT_GT(a, 0.0f);
      EXPECT_LT(a, 1.0f);
      // Only the filler itself blinks; its child image takes the new colour but stays opaque.
      EXPECT_EQ(child.color.a, 1.0f);
    }
  }
}

TEST_F(GameUiTest, StartUpFillsLabelsFromStoredProgress) {
  // A bonus of 15 at position 2 is the top of the bonus ladder, which is one rung shorter than the
  // damage one, so only the bonus panel shows as maxed.
  store([](Preferences& p) { p.Cash(321); p.Bonus(15); p.CurrentCashRequiredIndexForBonusUpgrade(2); });
  PlayScene s;
  s.open();
  EXPECT_EQ(s.ui->cashText->text, "321");
  EXPECT_EQ(s.ui->bonusUpgradeText->text, "15");
  EXPECT_EQ(s.ui->bonusUpgradeCashRequiredText->text, "200");
  EXPECT_TRUE(s.ui->bonusMaxSc->active_self());
  EXPECT_FALSE(s.ui->damageMaxSc->active_self());
  EXPECT_EQ(s.ui->playerFiller->color, UiManager::green);
  EXPECT_EQ(s.gm->opponentChances, 4);
}

TEST_F(GameUiTest, AlertsRiseFromTheirWorldPointAndGoAway) {
  PlayScene s;
  s.open();
  s.ui->DisplayAlert(Vec3(0, 0, 10), *s.ui->headShotAlert);
  // A second note while the first is still up needs an object of its own, so two copies must exist
  // afterwards.
  s.ui->DisplayAlert(Vec3(1, 0, 10), *s.ui->headShotAlert);
  std::vector<SceneObject*> alerts;
  // The copies share the template's name, so the template is excluded by address and hidden copies
  // by their active state.
  for (const auto& c : s.ui->mainCanvas->object().children())
    if (c->name() == "headShotAlert" && c.get() != &*s.ui->headShotAlert && c->active_self()) alerts.push_back(c.get());
  ASSERT_EQ(alerts.size(), 2u);
  const float start = alerts[0]->transform().position().y;
  // The note starts 200 above the projected point and, within a second, climbs another 200.
  const float expected = Camera::main()->world_to_screen(Vec3(0, 0, 10)).y + 200;
  EXPECT_NEAR(start, expected, 1e-3f);
  // Follows the object past its hiding, so the test can tell a hidden note from a destroyed one.
  ObjectRef first(alerts[0]);
  headless::step_seconds(1.0f);
  EXPECT_NEAR(first->transform().position().y, expected + 200, 1.0f);
  headless::step_seconds(0.3f);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->active_self());  // hidden, kept for the next note
  EXPECT_FALSE(s.ui->headShotAlert->active_self());
  // The next note reuses it, drawn over its siblings as a fresh copy would be.
  s.ui->DisplayAlert(Vec3(0, 0, 10), *s.ui->headShotAlert);
  EXPECT_TRUE(first->active_self());
  // The last sibling is drawn on top, so a reused note has to move to the end of the canvas's
  // children.
  EXPECT_EQ(first->sibling_index(), int(s.ui->mainCanvas->object().children().size()) - 1);
  EXPECT_NEAR(first->transform().position().y, expected, 1e-3f);
}

TEST_F(GameUiTest, ThemesApplied) {
  struct Case {
    const char* name;
    AmbientMode mode;
    Color fog;
    FogMode fog_mode;
    float density;
    float intensity;  // the light starts at 0.5
    float light_alpha;
    Color floor;      // the floor starts white
    int deco_shown;   // which decoration list is on, 0 when unchanged (list 2 and 3 start on)
  };
  const Color teal{0.2078431f, 0.4588235f, 0.5058824f, 1}, cyan{0.2235294f, 0.8784314f, 1, 1};
  const Color white{1, 1, 1, 1};
  // Some themes leave values alone: Bright and Open keep the light at its starting 0.5, and Open
  // also keeps the default ambient mode, which is why its row reads that from a fresh
  // RenderSettings.
  const Case cases[] = {
      {"Theme1", AmbientMode::trilight, teal, FogMode::exponential, 0.01f, 1.2f, 1, white, 1},
      {"Theme2", AmbientMode::trilight, teal, FogMode::exponential, 0.01f, 1, 1, white, 2},
      {"Theme3", AmbientMode::flat, cyan, FogMode::exponential, 0.007f, 1.1f, 1, white, 3},
      {"Bright", AmbientMode::sky, {0.509804f, 0.7921569f, 1, 1}, FogMode::exponential_squared, 0.006f, 0.5f, 0,
       {0.7783019f, 0.9826119f, 1, 1}, 0},
      {"Dark", AmbientMode::trilight, teal, FogMode::exponential, 0.01f, 1, 1, white, 0},
      {"BossEnv", AmbientMode::trilight, teal, FogMode::exponential, 0.01f, 1, 1, white, 0},
      {"Open", RenderSettings{}.ambient_mode, cyan, FogMode::exponential, 0.012f, 0.5f, 1, {0.5f, 0.5f, 0.5f, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine().reset();
    PlayScene t;
    // With automatic loading off, the Level object made below is the one that supplies the theme.
    t.gm->autoLoad = false;
    t.open();
    Light& l = *t.refs->env_light->object().get_component<Light>();
    l.intensity = 0.5f;
    // Created inactive, so that EnvName is in place before activation applies the theme.
    SceneObject& level = t.obj("Level", nullptr, false);
    level.add_component<LoadAndSetEnvironment>().EnvName = c.name;
    level.set_active(true);  // creation applies the theme
    const RenderSettings& rs = render_settings();
    EXPECT_EQ(rs.ambient_mode, c.mode);
    EXPECT_TRUE(rs.fog);
    EXPECT_EQ(rs.fog_color, c.fog);
    EXPECT_EQ(rs.fog_mode, c.fog_mode);
    EXPECT_FLOAT_EQ(rs.fog_density, c.density);
    EXPECT_FLOAT_EQ(l.intensity, c.intensity);
    EXPECT_EQ(l.color, Color(1, 1, 1, c.light_alpha));
    EXPECT_EQ(t.refs->env_floor->object().get_component<Renderer>()->material().color(), c.floor);
    for (int i = 1; i <= 3; ++i) {
      const auto& list = i == 1 ? t.refs->theme1Objects : i == 2 ? t.refs->theme2Objects : t.refs->theme3Objects;
      // With a list number, only that list may be on. With 0 the starting state must survive: list
      // 1 off, lists 2 and 3 on.
      EXPECT_EQ(list[0]->active_self(), c.deco_shown ? c.deco_shown == i : i != 1) << "list " << i;
    }
    ASSERT_TRUE(rs.skybox);
    EXPECT_EQ(rs.skybox->get_color("_TopColor"), Color(0.2f, 0.4f, 0.9f, 1));
    EXPECT_EQ(t.refs->env_script.get(), level.get_component<LoadAndSetEnvironment>());
  }
}

TEST_F(GameUiTest, UnknownThemeChangesNothing) {
  PlayScene s;
  s.gm->autoLoad = false;
  s.open();
  const RenderSettings before = render_settings();
  SceneObject& level = s.obj("Level", nullptr, false);
  // Differs from Theme1 only in its first letter, so this also shows that names are matched by
  // case.
  level.add_component<LoadAndSetEnvironment>().EnvName = "theme1";
  level.set_active(true);
  EXPECT_EQ(render_settings().fog, before.fog);
  EXPECT_EQ(render_settings().ambient_mode, before.ambient_mode);
  EXPECT_EQ(render_settings().skybox, before.skybox);
  // The starting state of the decorations: the first list off and the second on. Theme1 would have
  // turned both around.
  EXPECT_FALSE(s.refs->theme1Objects[0]->active_self());
  EXPECT_TRUE(s.refs->theme2Objects[0]->active_self());
}

class GameSoundTest : public GameTest {};

TEST_F(GameSoundTest, SwitchesLeaveThePurchaseSoundsAlone) {
  PlayScene s;
  s.open();
  EXPECT_EQ(s.sounds->AllSound.size(), 39u);
  // The three sounds left out of the list are the ones the switches must not touch, which the
  // buyFeature check below relies on.
  for (const auto& src : s.sounds->AllSound)
    for (auto* skipped : {&s.sounds->collectHammer, &s.sounds->giftUnlock, &s.sounds->buyFeature})
      EXPECT_NE(src.get(), skipped->get());
  s.sounds->MuteAll();
  EXPECT_TRUE(s.sounds->clickSound->mute);
  EXPECT_FALSE(s.sounds->buyFeature->mute);
  s.sounds->StopSound();
  s.sounds->UnMuteAll();
  EXPECT_FALSE(s.sounds->clickSound->mute);
  EXPECT_EQ(s.sounds->clickSound->volume, 0.0f);  // unmute does not restore the volume
  s.sounds->walkSound->play();
  // Brings the volume back to 1, which lifting the mute did not do, and also stops a walk sound
  // that is playing.
  s.sounds->OnAllSound();
  EXPECT_EQ(s.sounds->clickSound->volume, 1.0f);
  EXPECT_FALSE(s.sounds->walkSound->is_playing());
}

TEST_F(GameSoundTest, TriggerPlaysOnceForTheRightLayers) {
  PlayScene s;
  s.open();
  SceneObject& a = s.obj("TriggerA", nullptr, false);
  a.add_component<BoxCollider>().is_trigger = true;
  PlaySound& one = a.add_component<PlaySound>();
  one.soundId = 1;
  SceneObject& b = s.obj("TriggerB", nullptr, false);
  b.add_component<PlaySound>().soundId = 2;
  // Activation sets the pitch of the shared objectFall source: soundId 1 gives 0.75 and soundId 2
  // gives 1.0.
  a.set_active(true);
  EXPECT_EQ(s.sounds->objectFall->pitch, 0.75f);
  b.set_active(true);
  EXPECT_EQ(s.sounds->objectFall->pitch, 1.0f);  // shared: the last one to start wins

  SceneObject& floor = s.obj("Floor");
  BoxCollider& floorBox = floor.add_component<BoxCollider>();
  SceneObject& hammer = s.obj("Hammer");
  hammer.set_layer(9);
  BoxCollider& hammerBox = hammer.add_component<BoxCollider>();
  // The floor is not on the hammer's layer 9, so it must neither play the sound nor use up the
  // trigger.
  one.on_trigger_enter(floorBox);
  EXPECT_EQ(plays("objectFall"), 0);
  EXPECT_TRUE(a.get_component<BoxCollider>()->enabled());
  one.on_trigger_enter(hammerBox);
  EXPECT_EQ(plays("objectFall"), 1);
  // Disabling its own collider is how the trigger keeps to one play: later contacts no longer
  // reach it.
  EXPECT_FALSE(a.get_component<BoxCollider>()->enabled());
}

}  // namespace
}  // namespace tb::testing
