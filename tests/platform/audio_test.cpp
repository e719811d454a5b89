/*
 * Plays generated tones through an AudioSource in a headless engine and checks the record of play
 * and stop events in place of real sound. The AudioTest fixture sets up one listener and one
 * source with a half-second clip, and gathers log warnings through a sink. Stepping the engine
 * moves playback on, so clip ends are checked against simulated time. The later tests cover WAV
 * encoding and parsing, and clips loaded from files.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio.h"
#include "platform/headless/driver.h"
#include "platform/log/log.h"

namespace tb {
namespace {

// Samples are interleaved, and the sine runs on from one sample to the next, so the two channels
// of a stereo tone differ and a swap would show in a comparison. The peak of 8000 fits well within
// 16 bits.
std::shared_ptr<AudioClip> tone(const char* name, float seconds, int channels = 1) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->channels = channels;
  const int frames = int(seconds * clip->sample_rate);
  for (int i = 0; i < frames * channels; ++i)
    clip->samples.push_back(std::int16_t(8000 * std::sin(i * 0.05)));
  return clip;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine().reset();
    scene = &engine().open_empty_scene();
    listener = &scene->create_object("Camera").add_component<AudioListener>();
    source = &scene->create_object("Hit").add_component<AudioSource>();
    source->clip = tone("hit", 0.5f);
    sink = log_add_sink([this](LogLevel level, std::string_view text) {
      if (level == LogLevel::warning) warnings.emplace_back(text);
    });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed; otherwise later log lines would write to freed memory.
    log_remove_sink(sink);
    engine().reset();
  }
  Scene* scene = nullptr;
  AudioListener* listener = nullptr;
  AudioSource* source = nullptr;
  std::vector<std::string> warnings;
  int sink = 0;
};

TEST_F(AudioTest, PlayStopAndRestartAreRecorded) {
  source->volume = 0.8f;
  source->pitch = 1.2f;
  source->play();
  EXPECT_TRUE(source->is_playing());
  source->play();  // restarts: the old voice stops first
  source->stop();
  EXPECT_FALSE(source->is_playing());
  // Two plays and one stop give four events, because the second play first records a stop for the
  // voice it replaces.
  const auto& events = audio::recorded();
  ASSERT_EQ(events.size(), 4u);
  const audio::Event::Kind kinds[] = {audio::Event::play, audio::Event::stop, audio::Event::play, audio::Event::stop};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i].kind, kinds[i]) << i;
  EXPECT_EQ(events[0].clip, "hit");
  EXPECT_EQ(events[0].source, "Hit");
  EXPECT_FLOAT_EQ(events[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(events[0].pitch, 1.2f);
  EXPECT_FLOAT_EQ(events[0].gain, 0.8f);
}

// A long headless run never clears the record; it keeps the recent part, newest last.
TEST_F(AudioTest, TheRecordKeepsTheLatestEventsAndStaysBounded) {
  // The first play records one event and each later one two, so with K kept the run makes 2 * 3K -
  // 1 events, enough to force trimming several times. The size may float between K and just under
  // 2K.
  const int plays = int(3 * audio::kRecordedKept);
  for (int i = 1; i <= plays; ++i) {
    // Volume climbs to exactly 1 on the last play, which marks the newest event so that its place
    // at the end can be checked.
    source->volume = float(i) / float(plays);
    source->play();  // a stop of the voice before, then the play
  }
  const auto& events = audio::recorded();
  EXPECT_GE(events.size(), audio::kRecordedKept);
  EXPECT_LT(events.size(), 2 * audio::kRecordedKept);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, audio::Event::play);
  EXPECT_FLOAT_EQ(events.back().volume, 1.0f);
}

TEST_F(AudioTest, AClipEndsAfterItsLengthUnlessItLoops) {
  source->pitch = 2;  // half a second at double speed
  source->play();
  // The clip lasts 0.5 / 2 = 0.25 s, so the checks at 0.2 and 0.3 s fall on either side of its
  // end.
  headless::step_seconds(0.2f);
  EXPECT_TRUE(source->is_playing());
  headless::step_seconds(0.1f);
  EXPECT_FALSE(source->is_playing());

  source->loop = true;
  source->play();
  headless::step_seconds(2);
  EXPECT_TRUE(source->is_playing());
  source->object().set_active(false);  // disabling a source stops it
  EXPECT_FALSE(source->is_playing());
  source->play();                       // and a disabled source does not start
  // Counts the first play and the looping one. The call on the disabled source leaves no play in
  // the record.
  EXPECT_EQ(audio::recorded_plays().size(), 2u);
}

TEST_F(AudioTest, ListenerAndMutesDecideWhatIsHeard) {
  struct Case {
    const char* name;
    bool listener_on, source_mute, global_mute;
    float gain;
  } cases[] = {
      {"all on", true, false, false, 1},
      {"listener disabled", false, false, false, 0},
      {"source muted", true, true, false, 0},
      {"global mute", true, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    audio::clear_recorded();
    listener->set_enabled(c.listener_on);
    source->mute = c.source_mute;
    audio::set_muted(c.global_mute);
    // Covers only the listener and the global mute. With the source muted this is still true,
    // though that source's gain is 0.
    EXPECT_EQ(audio::audible(), c.listener_on && !c.global_mute);
    source->play();
    EXPECT_TRUE(source->is_playing());  // silenced sources still play
    const auto plays = audio::recorded_plays("hit");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_FLOAT_EQ(plays[0].gain, c.gain);
    // Volume stays as set on the source while gain is what is heard, so silencing changes only the
    // gain.
    EXPECT_FLOAT_EQ(plays[0].volume, 1);
  }
  // The global mute is not part of the fixture, so it is put back here for the tests that follow.
  audio::set_muted(false);
}

TEST_F(AudioTest, PlayOnEnableStartsWhenShown) {
  auto& o = scene->create_object("Walk");
  // Made inactive first, so that the clip and flags are in place before the source is first
  // enabled.
  o.set_active(false);
  auto& walk = o.add_component<AudioSource>();
  walk.clip = tone("walk", 0.3f);
  walk.play_on_enable = true;
  walk.loop = true;
  EXPECT_TRUE(audio::recorded_plays("walk").empty());
  o.set_active(true);
  ASSERT_EQ(audio::recorded_plays("walk").size(), 1u);
  EXPECT_TRUE(audio::recorded_plays("walk")[0].loop);
}

TEST_F(AudioTest, WavFilesRoundTripAndBadOnesAreRefused) {
  for (int channels : {1, 2}) {
    const auto clip = tone("x", 0.1f, channels);
    std::string error;
    const auto back = audio::parse_wav(audio::encode_wav(*clip), "x", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->channels, channels);
    EXPECT_EQ(back->sample_rate, clip->sample_rate);
    EXPECT_EQ(back->samples, clip->samples);
    EXPECT_NEAR(back->length(), 0.1f, 1e-3f);
  }
  std::string good = audio::encode_wav(*tone("x", 0.1f));
  std::string eight_bit = good;
  // Byte 34 is the low byte of the bits-per-sample field in a standard WAV header, so 16 becomes 8
  // and nothing else changes.
  eight_bit[34] = 8;
  // The header survives the cut and still gives the full data size, which now reaches beyond the
  // bytes that are there.
  std::string truncated = good.substr(0, good.size() / 2);
  const struct {
    std::string bytes;
    const char* error_word;
  } bad[] = {{"", "RIFF"}, {"RIFF0000WAVE", "format"}, {eight_bit, "16-bit"}, {truncated, "past the end"}};
  for (const auto& b : bad) {
    std::string error;
    EXPECT_EQ(audio::parse_wav(b.bytes, "bad", error), nullptr);
    EXPECT_NE(error.find(b.error_word), std::string::npos) << error;
  }
}

TEST_F(AudioTest, AMissingClipWarnsAndPlaysSilence) {
  // A missing file still yields a usable clip, named after the file without folder or extension,
  // so callers need no null check.
  source->clip = audio::load_clip_file("/nonexistent/sounds/boom.wav");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("boom.wav"), std::string::npos);
  source->play();
  EXPECT_TRUE(source->is_playing());
  ASSERT_EQ(audio::recorded_plays("boom").size(), 1u);
  for (std::int16_t s : source->clip->samples) ASSERT_EQ(s, 0);
}

TEST_F(AudioTest, TheCommittedEffectSoundsLoad) {
  for (const char* name : {"hit", "whoosh", "clickSound", "levelCompleteEffect", "walkSound"}) {
    const auto clip = audio::load_clip_file(std::string(TB_SOURCE_DIR) + "/content/sounds/" + name + ".wav");
    EXPECT_GT(clip->length(), 0.05f) << name;
  }
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace tb
