#pragma once
// Audio: clips, sources that play them, the listener, a backend interface, and the headless
// backend that records what was played (tests assert on it).
// Notes:
// - Sound is heard only while an active, enabled AudioListener exists and audio is not muted;
//   otherwise sources still play (and are recorded) at gain 0, so switching back resumes them.
// - play() restarts a source from the beginning; disabling or destroying a source stops it;
//   a disabled source does not start. volume, pitch, mute and loop may change while it plays.
// - A missing or unreadable clip is a silent clip with a warning naming the file.
// - Voice ids stay valid until the voice ends or is stopped; a stale id is ignored.
// - The headless backend is used unless the app sets another; its clips end after their length
//   divided by pitch, in unscaled time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/field.h"
#include "platform/scene/scene.h"

namespace tb {

// 16-bit PCM samples, interleaved when stereo. Asset kind "sound", content/sounds/*.wav.
struct AudioClip : Asset {
  static constexpr const char* asset_kind = "sound";
  std::string name;
  int sample_rate = 22050;
  int channels = 1;
  std::vector<std::int16_t> samples;
  float length() const;  // seconds
};

// Plays one clip at a time.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;  // keeps playing, silently
  bool play_on_enable = false;

  void play();              // from the start; a playing source restarts
  void stop();
  bool is_playing() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend struct AudioSystemAccess;
  int voice_ = 0;
};

// The ears of the scene; while none is active and enabled, everything is silent.
class AudioListener : public Component {
 public:
  void on_enable() override;
  void on_disable() override;
};

namespace audio {

struct VoiceParams {
  float volume = 1;  // the source's volume, 0..; the master gain applies on top
  bool mute = false; // heard at gain 0
  float pitch = 1;   // playback rate, > 0
  bool loop = false;
  float gain() const { return mute ? 0.0f : volume; }
  bool operator==(const VoiceParams&) const = default;
};

// Where sound goes. Implemented headless (recording) and on OpenAL (desktop).
class Backend {
 public:
  virtual ~Backend() = default;
  virtual int play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params,
                   std::string_view source_name) = 0;  // a voice id > 0, or 0 when nothing plays
  virtual void update(int voice, const VoiceParams& params) = 0;
  virtual void stop(int voice) = 0;
  virtual bool is_playing(int voice) const = 0;
  virtual void set_master_gain(float gain) = 0;  // 0 silences everything
  virtual void advance(float /*unscaled_dt*/) {}
  virtual void reset() {}                        // stop every voice
};

void set_backend(Backend* backend);  // not owned; null restores the headless backend
Backend& backend();

void set_muted(bool muted);          // global mute over every source
bool muted();
bool audible();                      // a listener is on and audio is not muted

// What the headless backend saw, in order: at least the last kRecordedKept events, older ones
// are dropped. Valid until the next play or stop, clear_recorded() or engine reset.
constexpr std::size_t kRecordedKept = 1024;
struct Event {
  enum Kind { play, stop } kind = play;
  std::string clip;    // the clip's name
  std::string source;  // the object holding the source
  float volume = 1;    // the source's volume at that moment
  float pitch = 1;
  bool loop = false;
  float gain = 1;      // what would be heard: volume, mute, listener and global mute combined
};
const std::vector<Event>& recorded();
std::vector<Event> recorded_plays(std::string_view clip_name = {});  // play events, of one clip or all
void clear_recorded();

// Clips.
std::shared_ptr<AudioClip> parse_wav(const std::string& bytes, const std::string& name, std::string& error);
std::shared_ptr<AudioClip> load_clip_file(const std::string& path);  // missing: silent, with a warning
std::shared_ptr<AudioClip> silent_clip(std::string name = "silence");
std::string encode_wav(const AudioClip& clip);                       // tools write clips with it

}  // namespace audio
}  // namespace tb
