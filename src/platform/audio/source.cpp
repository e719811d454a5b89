// Sources, the listener and the subsystem that keeps playing voices in step with their sources.
#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/scene/type_builder.h"

namespace tb {
namespace audio {
Backend& headless_backend();
}

// Gives the file-local AudioSystem direct access to a source's voice handle, so advance can
// compare the handle and clear it when the voice ends.
struct AudioSystemAccess {
  static int& voice(AudioSource& s) { return s.voice_; }
};

namespace {

audio::VoiceParams params_of(const AudioSource& s) {
  // A negative volume is sent as 0, with no upper limit here, and pitch is held between 0.01 and
  // 4, so a pitch of 0 plays as 0.01.
  return {std::max(0.0f, s.volume), s.mute, std::clamp(s.pitch, 0.01f, 4.0f), s.loop};
}

class AudioSystem : public Subsystem {
 public:
  AudioSystem() { playing.reserve(64); }
  struct Playing {
    Ref<AudioSource> source;
    int voice;
    // The parameters the backend was last given; advance compares against them so that it sends an
    // update only after a change.
    audio::VoiceParams sent;
  };

  static AudioSystem& get() {
    static AudioSystem system;
    // The system is built once, but this call runs on every get, so add_subsystem has to accept
    // the same pointer repeatedly.
    engine().add_subsystem(&system);
    return system;
  }

  void advance(float, float unscaled_dt) override {
    // The backend moves first, so a voice that ends during this step is dropped in the same pass.
    // Unscaled time keeps sound independent of game time scaling.
    audio::backend().advance(unscaled_dt);
    std::erase_if(playing, [](Playing& p) {
      AudioSource* s = p.source.get();
      // An entry goes when its source is gone, when the source has stopped or restarted under
      // another handle, or when the backend has finished the voice.
      if (!s || AudioSystemAccess::voice(*s) != p.voice || !audio::backend().is_playing(p.voice)) {
        // Clear the handle only if it is still this entry's. If a source restarted from voice 3 to
        // voice 5, dropping the entry for 3 must leave 5 alone.
        if (s && AudioSystemAccess::voice(*s) == p.voice) AudioSystemAccess::voice(*s) = 0;
        if (!s) audio::backend().stop(p.voice);
        return true;
      }
      const audio::VoiceParams now = params_of(*s);
      if (!(now == p.sent)) {
        audio::backend().update(p.voice, now);
        p.sent = now;
      }
      return false;
    });
  }

  void reset() override {
    // Voices are stopped while the list still holds their handles. The master gain is applied last
    // and comes out as 0, because no listener is counted any more.
    for (const Playing& p : playing) audio::backend().stop(p.voice);
    playing.clear();
    listeners = 0;
    muted = false;
    audio::backend().reset();
    audio::clear_recorded();
    apply_master();
  }

  void apply_master() { audio::backend().set_master_gain(audible() ? 1.0f : 0.0f); }
  bool audible() const { return listeners > 0 && !muted; }

  std::vector<Playing> playing;
  int listeners = 0;
  bool muted = false;
};

}  // namespace

TB_COMPONENT(AudioSource) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("mute", &AudioSource::mute);
  t.field("play_on_enable", &AudioSource::play_on_enable);
  t.method("Play", &AudioSource::play);
  t.method("Stop", &AudioSource::stop);
}

TB_COMPONENT(AudioListener) {}

void AudioSource::play() {
  // Without a clip, or while inactive, this returns before touching the current voice.
  if (!clip || !is_active_and_enabled()) return;
  AudioSystem& sys = AudioSystem::get();
  sys.apply_master();
  // Restarting replaces the old voice. Its entry stays in the playing list until the next advance
  // sees the different handle.
  if (voice_) audio::backend().stop(voice_);
  const audio::VoiceParams p = params_of(*this);
  voice_ = audio::backend().play(clip, p, object().name());
  // A zero handle means no voice was started, so there is nothing to track.
  if (voice_) sys.playing.push_back({Ref<AudioSource>(this), voice_, p});
}

void AudioSource::stop() {
  if (!voice_) return;
  audio::backend().stop(voice_);
  // The zero also tells the next advance to drop the matching entry from the playing list.
  voice_ = 0;
}

bool AudioSource::is_playing() const { return voice_ && audio::backend().is_playing(voice_); }

void AudioSource::on_enable() {
  if (play_on_enable) play();
}
void AudioSource::on_disable() { stop(); }
void AudioSource::on_destroy() { stop(); }

void AudioListener::on_enable() {
  AudioSystem& sys = AudioSystem::get();
  ++sys.listeners;
  sys.apply_master();
}

void AudioListener::on_disable() {
  AudioSystem& sys = AudioSystem::get();
  // reset zeroes the count even if listeners are still enabled. Without the floor, a later disable
  // would give -1, and the next enable would reach only 0 and stay silent.
  sys.listeners = std::max(0, sys.listeners - 1);
  sys.apply_master();
}

namespace audio {
namespace {
Backend* g_backend = nullptr;
}

void set_backend(Backend* b) {
  // The outgoing backend is reset before the switch, and the new one then receives the current
  // master gain. Passing null selects the headless backend.
  if (g_backend) g_backend->reset();
  g_backend = b;
  AudioSystem::get().apply_master();
}

Backend& backend() { return g_backend ? *g_backend : headless_backend(); }

void set_muted(bool m) {
  AudioSystem& sys = AudioSystem::get();
  sys.muted = m;
  sys.apply_master();
}

bool muted() { return AudioSystem::get().muted; }
bool audible() { return AudioSystem::get().audible(); }

}  // namespace audio
}  // namespace tb
