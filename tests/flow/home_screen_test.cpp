// The home screen's progress map, drawn by the real flow: the stage, its bars and pointer from the
// stored progress and the scene's win, the stretch pictures, and the count of drawings.
#include <gtest/gtest.h>

#include "flow/home_screen.h"
#include "platform/prefs/prefs.h"
#include "../helpers/play_scene.h"

namespace tb::testing {
namespace {

// Told apart by identity only.
std::shared_ptr<Sprite> sprite() { return std::make_shared<Sprite>(); }

// The map of the home screen: six bars 100 apart on a row, the two pointers, two pictures.
struct Map {
  HomeScreenReferences* map = nullptr;
  std::vector<Image*> bars;
  std::shared_ptr<Sprite> grey = sprite(), green = sprite(), yellow = sprite();
  std::shared_ptr<Sprite> render[3] = {sprite(), sprite(), sprite()};
  Image* now = nullptr;
  Image* next = nullptr;

  explicit Map(PlayScene& s) {
    SceneObject& home = *s.ui->homeScreen;
    auto element = [&](const std::string& name, SceneObject& parent, Vec2 at) -> SceneObject& {
      SceneObject& o = s.obj(name, &parent);
      o.add_component<RectTransform>().anchored_position = at;
      return o;
    };
    SceneObject& row = element("statusBars", home, {0, 400});
    for (int i = 0; i < 6; ++i) {
      Image& bar = element("bar" + std::to_string(i), row, {-250.0f + 100.0f * float(i), 0}).add_component<Image>();
      bar.sprite = grey;
      bar.fill_method = FillMethod::horizontal;
      bars.push_back(&bar);
    }
    map = &home.add_component<HomeScreenReferences>();
    map->statusBars.reset(&row.transform());
    map->arrow.reset(&element("arrow", home, {0, 0}).transform());
    map->head.reset(&element("head", home, {0, 0}).transform());
    map->head->object().set_active(false);
    now = &element("now", home, {-400, 400}).add_component<Image>();
    next = &element("next", home, {400, 400}).add_component<Image>();
    now->sprite = render[0];
    next->sprite = render[1];
    map->currentLevelRender.reset(&now->transform());
    map->nextLevelRender.reset(&next->transform());
    map->render1 = render[0];
    map->render2 = render[1];
    map->render3 = render[2];
    map->greenRender = green;
    map->yellowRender = yellow;
  }
};

class HomeScreenTest : public GameTest {};

TEST_F(HomeScreenTest, StageBarsAndPointerFollowTheStoredProgressAndTheWin) {
  struct Case {
    const char* what;
    int level, boss;
    bool won;  // the home screen follows a level won in this scene
    int stage;
  };
  const Case cases[] = {
      {"a fresh start", 0, 0, false, 1},
      {"the third level", 2, 0, false, 3},
      {"the fourth level", 3, 0, true, 4},
      {"the fifth level after a restart, the boss pending", 4, 1, false, 5},
      {"right after winning the fifth level", 4, 1, true, 6},
      {"a fifth level just reached by a win, no boss yet", 9, 0, true, 5},
      {"the fifteenth level won, the boss pending", 14, 1, true, 6},
      {"past the first cycle", 11, 0, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine().reset();
    store([&](Preferences& p) { p.Level(c.level); p.BossLevel(c.boss); p.JustLoaded(c.won ? -1 : 1); });
    PlayScene s;
    Map m(s);
    s.open();
    if (c.won) {
      // A fill cut short earlier (hiding the cut scene kills every tween) must not leave a
      // passed stage looking empty.
      for (Image* bar : m.bars) bar->set_fill_amount(0.25f);
      s.gm->levelCompleted = true;
      s.gm->ActiveMainMenu();
    }
    headless::step(1);
    HomeScreenReferences& map = *m.map;
    ASSERT_EQ(map.currentLevel, c.stage);
    const bool boss = c.stage == 6;
    EXPECT_EQ(map.currentPointer.get(), boss ? map.head.get() : map.arrow.get());
    EXPECT_EQ(map.head->object().active_self(), boss);
    EXPECT_EQ(map.arrow->object().active_self(), !boss);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE("bar " + std::to_string(i + 1));
      const Image& bar = *m.bars[std::size_t(i)];
      EXPECT_EQ(bar.sprite, i < c.stage - 1 ? m.green : i == c.stage - 1 ? m.yellow : m.grey);
      EXPECT_EQ(bar.shine, i == c.stage - 1);
      if (i < c.stage - 1) EXPECT_FLOAT_EQ(bar.fill_amount(), 1.0f);
    }
    // The pointer starts 120 units over the current bar and bobs 20 down and back, 0.75 s a way.
    Transform& pointer = *map.currentPointer;
    const Vec3 bar = m.bars[std::size_t(c.stage - 1)]->transform().position();
    EXPECT_NEAR(pointer.position().x, bar.x, 1e-3f);
    EXPECT_NEAR(pointer.position().y, bar.y + 120, 2.0f);  // a frame or two into the bob
    headless::step_seconds(0.75f);
    EXPECT_NEAR(pointer.position().y, bar.y + 100, 2.0f);
    headless::step_seconds(0.75f);
    EXPECT_NEAR(pointer.position().y, bar.y + 120, 2.0f);
    // The current bar has filled up within the second.
    EXPECT_FLOAT_EQ(m.bars[std::size_t(c.stage - 1)]->fill_amount(), 1.0f);
  }
}

TEST_F(HomeScreenTest, CurrentBarFillsOverOneSecond) {
  store([](Preferences& p) { p.Level(1); });
  PlayScene s;
  Map m(s);
  s.open();
  Image& current = *m.bars[1];
  EXPECT_LT(current.fill_amount(), 0.1f);
  headless::step_seconds(0.5f);
  EXPECT_GT(current.fill_amount(), 0.3f);
  EXPECT_LT(current.fill_amount(), 0.95f);
  headless::step_seconds(0.5f);
  EXPECT_FLOAT_EQ(current.fill_amount(), 1.0f);
}

TEST_F(HomeScreenTest, PicturesShowTheCurrentAndTheNextStretch) {
  PlayScene s;
  Map m(s);
  s.open();
  struct Case {
    int level;   // the number the map is told
    int now, next;  // render index, -1: left as it was
  };
  const Case cases[] = {{1, 0, 1}, {5, 0, 1}, {6, 1, 2}, {10, 1, 2}, {11, 2, 0}, {15, 2, 0},
                        {0, -1, -1}, {16, -1, -1}, {-3, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    auto marker = sprite();
    m.now->sprite = m.next->sprite = marker;
    m.map->SetEnvCurrentAndNextRenders(c.level);
    EXPECT_EQ(m.now->sprite, c.now < 0 ? marker : m.render[c.now]);
    EXPECT_EQ(m.next->sprite, c.next < 0 ? marker : m.render[c.next]);
  }
}

TEST_F(HomeScreenTest, EveryDrawingCountsInTheStoredLevelStatus) {
  // With 3 levels, stored Level 14 asks for the pictures of number 0: they stay as they are.
  store([](Preferences& p) { p.Level(14); p.LevelStatus(5); });
  PlayScene s;
  Map m(s);
  auto authored = sprite();
  m.now->sprite = authored;
  s.open();
  EXPECT_EQ(m.now->sprite, authored);
  EXPECT_EQ(stored().LevelStatus(), 6);
  s.gm->ActiveMainMenu();  // shown again while it shows: no new drawing
  EXPECT_EQ(stored().LevelStatus(), 6);
  s.gm->ActivateOutOfCashScreen();
  s.gm->DeActivateAlertScreen();
  headless::step(1);
  EXPECT_EQ(stored().LevelStatus(), 7);
  EXPECT_EQ(prefs::get_int("levelStatus"), 7);  // written through, not only held
}

}  // namespace
}  // namespace tb::testing
