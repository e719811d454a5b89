// Level1 played through the real play scene and content, with nothing but scripted touches: the
// rig stops at the first group, a finger drags the view onto each opponent's head and lifts to
// throw, and once the group is cleared the rig goes on and stops at the second group.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "../helpers/prefs_sandbox.h"
#include "core/preferences.h"
#include "core/reference_manager.h"
#include "flow/game_manager.h"
#include "input/move_the_player.h"
#include "opponents/opponent_controller.h"
#include "opponents/opponent_groups.h"
#include "platform/content/content.h"
#include "platform/headless/driver.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui.h"
#include "weapon/throw_weapon_controller.h"

namespace tb {
namespace {

constexpr float kDegrees = 180.0f / 3.14159265f;

Transform* find_tagged(Transform& t, const std::string& tag) {
  if (t.object().tag() == tag) return &t;
  for (std::size_t i = 0; i < t.child_count(); ++i)
    if (Transform* f = find_tagged(t.child(i), tag)) return f;
  return nullptr;
}

float yaw_of(Vec3 d) { return std::atan2(d.x, d.z) * kDegrees; }
float pitch_of(Vec3 d) { return -std::atan2(d.y, std::hypot(d.x, d.z)) * kDegrees; }  // down is positive
float wrap(float a) { return std::remainder(a, 360.0f); }

class LevelPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    content::set_root(TB_SOURCE_DIR "/content");
  }
  void TearDown() override {
    input::script().clear();
    engine().reset();
    resources::clear();
  }
  std::string errors() const { return sandbox.errors(); }
  ThrowWeaponController& weapon() { return *ThrowWeaponController::Instance(); }
  Transform& view() { return *ReferenceManager::Instance()->fps_Holder; }
  OpponentsgroupManager* group(std::size_t i) {
    auto groups = OpponentsGroupsReferences::Instance();
    if (!groups) return nullptr;
    SceneObject& level = groups->object();
    return i < level.transform().child_count() ? level.transform().child(i).object().get_component<OpponentsgroupManager>()
                                               : nullptr;
  }
  bool ready_to_throw() {
    ThrowWeaponController& w = weapon();
    return !w.move && !w.movementLocked && !ReferenceManager::Instance()->FPS->object().get_component<MoveThePlayer>()->move;
  }
  // One frame of the finger moving by (dx, dy) pixels.
  void drag(Vec2 by) {
    finger += by;
    input::script().drag_to(finger, 1);
    headless::step(1);
  }

  testing::PrefsSandbox sandbox;
  Vec2 finger{540, 1200};
};

TEST_F(LevelPlay, ClearingTheFirstGroupWalksOnToTheSecond) {
  ASSERT_TRUE(scenes::load("GamePlay"));  // a fresh install: Level1
  headless::step(3);
  Button* play = ui::find_button("tapToPlay");
  ASSERT_NE(play, nullptr);
  ui::click(*play);
  headless::step(2);
  input::script().press(finger).release();  // the tutorial hint holds time until the first tap
  headless::step(3);

  for (int i = 0; i < 1200 && !weapon().currentGroup; ++i) headless::step(1);
  OpponentsgroupManager* first = group(0);
  OpponentsgroupManager* second = group(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(weapon().currentGroup.get(), &first->transform()) << "the rig never stopped at the first group";

  // How far a one-pixel drag turns the view, each way, as a player would feel it out.
  for (int i = 0; i < 30 && !ready_to_throw(); ++i) headless::step(1);
  input::script().press(finger);
  headless::step(1);
  const Vec3 before = view().local_euler_angles();
  for (int i = 0; i < 5; ++i) drag({8, 8});
  headless::step(10);
  const Vec3 after = view().local_euler_angles();
  const float yaw_per_px = wrap(after.y - before.y) / 40, pitch_per_px = wrap(after.x - before.x) / 40;
  ASSERT_GT(std::abs(yaw_per_px), 1e-3f);
  ASSERT_GT(std::abs(pitch_per_px), 1e-3f);

  int throws = 0;
  for (int frame = 0; frame < 60 * 60 && !first->aliveEnemies.empty(); ++frame) {
    if (!ready_to_throw()) {
      headless::step(1);
      continue;
    }
    Transform& target = *first->aliveEnemies.front();
    Transform* head = find_tagged(target, "head");
    ASSERT_NE(head, nullptr);
    // Steer the line from the hammer through the aim point onto the head, then let go.
    const Vec3 from = weapon().transform().position();
    for (int steer = 0; steer < 40; ++steer) {
      const Vec3 to_head = head->position() - from, to_aim = weapon().aimtarget->position() - from;
      const float yaw_err = wrap(yaw_of(to_head) - yaw_of(to_aim)), pitch_err = pitch_of(to_head) - pitch_of(to_aim);
      if (std::abs(yaw_err) < 0.5f && std::abs(pitch_err) < 0.5f) break;
      auto step_px = [](float err, float per_px) { return std::clamp(err / per_px * 0.5f, -30.0f, 30.0f); };
      drag({step_px(yaw_err, yaw_per_px), step_px(pitch_err, pitch_per_px)});
    }
    input::script().release();
    headless::step(1);
    ++throws;
    for (int i = 0; i < 20 && ready_to_throw(); ++i) headless::step(1);  // the throw gets under way
    input::script().press(finger);
    headless::step(1);
  }
  input::script().release();
  headless::step(1);
  EXPECT_TRUE(first->aliveEnemies.empty()) << "after " << throws << " throws";
  EXPECT_GE(throws, int(first->allEnemies.size()));  // each one went down to a throw
  EXPECT_FALSE(GameManager::Instance()->gameFail);

  for (int i = 0; i < 60 * 20 && weapon().currentGroup.get() != &second->transform(); ++i) headless::step(1);
  EXPECT_EQ(weapon().currentGroup.get(), &second->transform()) << "the rig did not reach the second group";
  EXPECT_EQ(errors(), "");
}

}  // namespace
}  // namespace tb
