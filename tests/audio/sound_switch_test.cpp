// The sound switch shows what the bank does, whichever of its switches ran, and the home screen's
// controls reach the bank's mute and unmute.
#include <gtest/gtest.h>

#include "audio/sound_switch.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "../helpers/play_scene.h"

namespace tb::testing {
namespace {

class SoundSwitchTest : public GameTest {};

// Each step calls one method of the bank, runs a frame so that the switch can follow, then expects
// exactly one of the two objects to be active.
TEST_F(SoundSwitchTest, ShowsOffOnlyWhileNothingTheSwitchesReachCanBeHeard) {
  PlayScene s;
  SceneObject& on = s.obj("On");
  SceneObject& off = s.obj("Off", nullptr, false);
  SoundSwitch& sw = s.obj("Switch").add_component<SoundSwitch>();
  sw.soundOn.reset(&on);
  sw.soundOff.reset(&off);
  s.open();
  struct Step {
    void (SoundManager::*op)();
    bool silent;
  };
  // The steps share one bank and their order matters: after StopSound, UnMuteAll alone leaves it
  // silent, and OnAllSound brings the sound back.
  const Step steps[] = {{&SoundManager::MuteAll, true}, {&SoundManager::UnMuteAll, false},
                        {&SoundManager::StopSound, true}, {&SoundManager::UnMuteAll, true},  // volume stays 0
                        {&SoundManager::OnAllSound, false}};
  for (const Step& st : steps) {
    (s.sounds->*st.op)();
    headless::step(1);
    EXPECT_EQ(off.active_self(), st.silent);
    EXPECT_EQ(on.active_self(), !st.silent);
  }
  // One source still heard is sound on.
  s.sounds->MuteAll();
  // MuteAll has just muted the bank; clearing the flag on the last source alone must be enough to
  // show On.
  s.sounds->AllSound.back()->mute = false;
  headless::step(1);
  EXPECT_TRUE(on.active_self());
}

TEST(SoundSwitchContent, HomeScreenControlsMuteAndUnmuteTheBank) {
  engine().reset();
  PrefsSandbox sandbox;
  content::set_root(TB_SOURCE_DIR "/content");
  ASSERT_TRUE(physics::load_layers(content::root() + "/physics/layers.json"));
  // With this set to 1 the scene opens on the home screen, where the sound controls are.
  prefs::set_int("justLoaded", 1);
  ASSERT_TRUE(scenes::load("GamePlay"));
  headless::step(3);
  SoundManager& bank = *SoundManager::Instance();
  // The button is named for the state it shows, not for what it does: SoundOn is there while sound
  // is on, and clicking it mutes. The lookups that expect null check that the two buttons are
  // never offered together.
  Button* mute = ui::find_button("SoundOn");
  ASSERT_NE(mute, nullptr);
  EXPECT_EQ(ui::find_button("SoundOff"), nullptr);
  ASSERT_TRUE(ui::press_point(*mute));
  ui::click(*mute);
  headless::step(1);
  for (const Ref<AudioSource>& src : bank.AllSound) EXPECT_TRUE(src->mute);
  EXPECT_FALSE(bank.buyFeature->mute);  // the switches leave it alone
  EXPECT_EQ(ui::find_button("SoundOn"), nullptr);
  Button* unmute = ui::find_button("SoundOff");
  ASSERT_NE(unmute, nullptr);
  ui::click(*unmute);
  headless::step(1);
  for (const Ref<AudioSource>& src : bank.AllSound) EXPECT_FALSE(src->mute);
  EXPECT_NE(ui::find_button("SoundOn"), nullptr);
  // The engine is shared by the whole process, so the loaded scene and its resources are dropped
  // here rather than left to the next test.
  engine().reset();
  resources::clear();
}

}  // namespace
}  // namespace tb::testing
