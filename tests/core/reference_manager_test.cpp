/*
 * Checks how scene objects find each other through ReferenceManager and the small components that
 * fill in references at run time. The registry must resolve to the active object of the current
 * scene, a health bar must hand its image to the opponent above it, and a newly created level must
 * put the player's path follower on its own path. Scenes are built by hand, and frames are stepped
 * only where a component has to start or move.
 */
#include <gtest/gtest.h>

#include "core/reference_manager.h"
#include "opponents/opponent_controller.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/path/path.h"

namespace tb {
namespace {

class ReferenceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    engine().open_empty_scene("Play");
  }
  void TearDown() override { engine().reset(); }
  Scene& scene() { return *engine().scene(); }

  // A scene registry whose player rig carries a path follower.
  PathFollower& add_rig() {
    SceneObject& rig = scene().create_object("FPS");
    auto& follower = rig.add_component<PathFollower>();
    auto& refs = scene().create_object("Refs").add_component<ReferenceManager>();
    // The registry is the link to the rig: the level below is given no reference to the follower.
    refs.FPS.reset(&rig.transform());
    return follower;
  }
};

TEST_F(ReferenceManagerTest, InstanceFindsTheNewSceneAfterAReloadAndNotAnInactiveOne) {
  ReferenceManager& first = scene().create_object("Refs").add_component<ReferenceManager>();
  EXPECT_EQ(ReferenceManager::Instance().get(), &first);
  engine().open_empty_scene("Play");
  EXPECT_FALSE(ReferenceManager::Instance());
  SceneObject& holder = scene().create_object("Refs");
  ReferenceManager& second = holder.add_component<ReferenceManager>();
  EXPECT_EQ(ReferenceManager::Instance().get(), &second);
  holder.set_active(false);
  engine().open_empty_scene("Play");
  // Switched off before the component is added, so the registry is never active.
  scene().create_object("Off").set_active(false);
  scene().find("Off")->add_component<ReferenceManager>();
  EXPECT_FALSE(ReferenceManager::Instance());
}

TEST_F(ReferenceManagerTest, HealthBarBecomesItsOpponentsHealthImageWhenItFirstStarts) {
  SceneObject& opponent = scene().create_object("Opponent");
  auto& controller = opponent.add_component<OpponentController>();
  SceneObject& bar = scene().create_object("Bar", &opponent);
  SceneObject& fill = scene().create_object("Fill", &bar);
  auto& image = fill.add_component<Image>();
  fill.add_component<SetRef>();
  // Adding SetRef alone links nothing; the first stepped frame does.
  EXPECT_FALSE(controller.health);  // not before its first start
  headless::step(1);
  EXPECT_EQ(controller.health.get(), &image);
}

TEST_F(ReferenceManagerTest, CreatingALevelRetargetsThePlayersFollowerBeforeItIsShown) {
  PathFollower& follower = add_rig();
  SplinePath& old_path = scene().create_object("OldPath").add_component<SplinePath>();
  old_path.set_points({{0, 0, 0}, {0, 0, 10}});
  follower.set_path(&old_path);

  // The level template: its path with SetFPS_Spline beside it.
  auto tmpl = std::make_unique<SceneObject>("LevelTemplate");
  auto& path = tmpl->add_component<SplinePath>();
  path.set_points({{5, 0, 0}, {5, 0, 20}, {10, 0, 40}});
  tmpl->add_component<SetFPS_Spline>();

  SceneObject& holder = scene().create_object("Holder");
  SceneObject& copy = instantiate(*tmpl, &holder.transform());
  // Hidden before any frame runs, so the new path must have been assigned during instantiate().
  copy.set_active(false);
  SplinePath* copied_path = copy.get_component<SplinePath>();
  EXPECT_EQ(follower.path.get(), copied_path);
  // 5 is the x of the new path's first point; the old path runs along x = 0.
  EXPECT_NEAR(follower.transform().position().x, 5.0f, 1e-3f);
  headless::step(10);  // the hidden level holds the rig still
  EXPECT_NEAR(follower.distance(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace tb
