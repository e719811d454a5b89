// Interface motion: the flying cash (alone and as the real content plays it after a collect), the
// rising element and the gliding element.
#include <gtest/gtest.h>

#include "../helpers/prefs_sandbox.h"
#include "platform/anim/anim.h"
#include "platform/physics/physics.h"
#include "../helpers/play_scene.h"
#include "ui/motion_effects.h"

namespace tb::testing {
namespace {

class MotionEffectsTest : public GameTest {};

TEST_F(MotionEffectsTest, CashNotesFlyToThePanelWhereEachArrivalPulsesAndClinks) {
  PlayScene s;
  SceneObject& burst = *s.ui->cashAnimationObject;
  SceneObject& goal = s.obj("CashCoin", &s.ui->CashPanel());
  goal.transform().set_position({900, 1800, 0});
  std::vector<SceneObject*> notes;
  for (int i = 0; i < 8; ++i) {
    notes.push_back(&s.obj("Note" + std::to_string(i), &burst));
    notes.back()->transform().set_position({500.0f + 20 * float(i), 900, 0});
  }
  AnimateCash& cash = burst.add_component<AnimateCash>();
  cash.duration = 0.5f;
  cash.destinationPoint.reset(&goal);
  s.open();
  Transform& panel = s.ui->CashPanel().transform();
  s.ui->CashPanel().set_active(true);
  burst.set_active(true);

  const Vec3 landing = goal.transform().position();  // the pulse moves it later
  cash.AnimateTheCash();
  headless::step_seconds(0.25f);
  for (SceneObject* n : notes) {
    EXPECT_TRUE(n->active_self());
    EXPECT_LT(n->transform().local_scale().x, 1.0f);  // shrinking towards 0.3 on the way
  }
  EXPECT_EQ(plays("coinCollect"), 0);
  headless::step_seconds(0.27f);
  // All arrive in one frame: each clinks and pulses the panel; the first hides them all.
  EXPECT_EQ(plays("coinCollect"), 8);
  for (SceneObject* n : notes) {
    EXPECT_FALSE(n->active_self());
    EXPECT_LT(math::distance(n->transform().position(), landing), 1e-3f);
    EXPECT_NEAR(n->transform().local_scale().x, 0.3f, 1e-4f);
  }
  EXPECT_FALSE(cash.once);
  headless::step_seconds(0.45f);
  EXPECT_NEAR(panel.local_scale().x, 1.3f, 0.05f);
  headless::step_seconds(0.6f);
  EXPECT_NEAR(panel.local_scale().x, 1.0f, 1e-4f);

  // Again: the arrivals clink and pulse once more; nothing is left to hide.
  cash.AnimateTheCash();
  headless::step_seconds(0.55f);
  EXPECT_EQ(plays("coinCollect"), 16);
  for (SceneObject* n : notes) EXPECT_FALSE(n->active_self());
  headless::step_seconds(1.1f);
  EXPECT_NEAR(panel.local_scale().x, 1.0f, 1e-4f);
}

TEST_F(MotionEffectsTest, RisingElementGrowsOnceAndComesBackHidden) {
  PlayScene s;
  SceneObject& pop = s.obj("Pop", nullptr, false);
  pop.transform().set_position({100, 200, 0});
  AnimateObject& rise = pop.add_component<AnimateObject>();
  s.open();
  pop.set_active(true);
  headless::step_seconds(1.0f);
  EXPECT_NEAR(pop.transform().position().y, 600, 0.5f);
  EXPECT_NEAR(pop.transform().local_scale().x, 1.5f, 1e-3f);
  EXPECT_TRUE(pop.active_self());
  headless::step_seconds(1.05f);
  EXPECT_FALSE(pop.active_self());
  EXPECT_EQ(pop.transform().position(), rise.initialPosition);
  // Shown again it rises from where it was made, already at its full size.
  pop.set_active(true);
  headless::step_seconds(0.5f);
  EXPECT_GT(pop.transform().position().y, 250);
  EXPECT_FLOAT_EQ(pop.transform().local_scale().x, 1.5f);
}

TEST_F(MotionEffectsTest, GlidingElementMovesSpeedSquaredPerStepAndStopsWithinFiveUnits) {
  struct Case {
    const char* what;
    float speed, from;  // start, units left of the end point
    bool dontDestroy, dontHide;
    float after_one_step;  // distance left after the first physics step of the motion
    bool shown, kept;
  };
  const Case cases[] = {
      {"speed 10: 2 units a step", 10, 100, true, true, 98, true, true},
      {"arrives and stays", 10, 6, true, true, 4, true, true},
      {"arrives and hides", 10, 6, true, false, 4, false, true},
      {"arrives and goes", 30, 7, false, false, 0, false, false},  // 18 a step, never past the end
      {"already within five units: stops unmoved", 10, 4, true, false, 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine().reset();
    PlayScene s;
    SceneObject& end = s.obj("End");
    end.transform().set_position({500, 500, 0});
    SceneObject& from = s.obj("Start");
    from.transform().set_position({500 - c.from, 500, 0});
    SceneObject& element = s.obj("Element");
    MoveSimpleUIElement& glide = element.add_component<MoveSimpleUIElement>();
    glide.startPos.reset(&from);
    glide.endPos.reset(&end);
    glide.speed = c.speed;
    glide.dontDestroy = c.dontDestroy;
    glide.dontHide = c.dontHide;
    glide.set_enabled(false);
    CashAnimScript& list = s.obj("Scripts").add_component<CashAnimScript>();
    list.scripts.push_back(Ref<MoveSimpleUIElement>(&glide));
    s.open();
    list.EnableScripts();
    EXPECT_TRUE(glide.enabled());
    EXPECT_FALSE(glide.start);  // enabling alone does not move it
    glide.StartMovement();
    EXPECT_EQ(element.transform().position(), from.transform().position());
    headless::step(1);  // the routine's wait of 0 ends here
    EXPECT_TRUE(glide.start);
    // Frames of 1/60 s hold at most one physics step of 0.02 s: the first that moves it moves once.
    const Vec3 before = element.transform().position();
    for (int f = 0; f < 4 && element.transform().position() == before && glide.start; ++f) headless::step(1);
    EXPECT_NEAR(math::distance(element.transform().position(), end.transform().position()), c.after_one_step, 0.01f);
    headless::step_seconds(2);
    SceneObject* still = engine().scene()->find("Element");
    EXPECT_EQ(still != nullptr, c.kept);
    if (still) {
      EXPECT_FALSE(glide.start);
      EXPECT_EQ(still->active_self(), c.shown);
      EXPECT_LE(math::distance(still->transform().position(), end.transform().position()), 5.0f);
    }
  }
}

// The real content: collecting on the level-complete screen bursts the notes out, flies them into
// the cash panel, which shows over the screen, and none is left when the next screen opens.
TEST(MotionEffectsContent, CollectedCashLandsInThePanelAndIsGoneBeforeTheNextScreen) {
  engine().reset();
  PrefsSandbox sandbox;
  content::set_root(TB_SOURCE_DIR "/content");
  ASSERT_TRUE(physics::load_layers(content::root() + "/physics/layers.json"));
  prefs::set_int("justLoaded", -1);
  prefs::set_int("level", 1);
  ASSERT_TRUE(scenes::load("GamePlay"));
  headless::step(3);
  GameManager& gm = *GameManager::Instance();
  UiManager& ui = *UiManager::Instance();
  gm.LevelComplete(0.2f);
  headless::step_seconds(0.5f);
  ASSERT_TRUE(ui.LevelCompleteScreen->active_in_hierarchy());
  EXPECT_TRUE(ui.CashPanel().active_in_hierarchy());
  Button* collect = ui::find_button("Collect");
  ASSERT_NE(collect, nullptr);
  audio::clear_recorded();
  ui::click(*collect);
  SceneObject& burst = *ui.cashAnimationObject;
  ASSERT_TRUE(burst.active_in_hierarchy());
  ASSERT_GT(burst.child_count(), 0u);
  Animator* clip = burst.get_component<Animator>();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->enabled());
  const Vec3 coin = ui.CashPanel().transform().child(0).position();
  headless::step_seconds(1.9f);
  EXPECT_FALSE(clip->enabled());  // the burst's end handed the notes over
  for (std::size_t i = 0; i < burst.child_count(); ++i) {
    SceneObject& note = burst.child(i);
    EXPECT_FALSE(note.active_self()) << note.name();
    EXPECT_LT(math::distance(note.transform().position(), coin), 1.0f) << note.name();
  }
  EXPECT_EQ(audio::recorded_plays("coinCollect").size(), burst.child_count());
  headless::step_seconds(0.3f);  // the gift progress screen
  EXPECT_TRUE(ui.gifts->active_in_hierarchy());
  for (std::size_t i = 0; i < burst.child_count(); ++i) EXPECT_FALSE(burst.child(i).active_in_hierarchy());
  for (const auto& l : sandbox.lines) EXPECT_NE(l.level, LogLevel::error) << l.text;
  engine().reset();
  resources::clear();
}

}  // namespace
}  // namespace tb::testing
