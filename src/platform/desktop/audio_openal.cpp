// OpenAL Soft behind the audio backend interface. Sources come from a fixed pool; when all are
// busy the oldest voice that does not loop gives up its source.
#include "platform/desktop/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else  // the browser's OpenAL has the pause extension without the header that declares it
// Pause and resume have the same signature, so this one type serves both in pause_openal_output().
typedef void (*LPALCDEVICEPAUSESOFT)(ALCdevice* device);
#endif

#include <map>
#include <vector>

#include "platform/log/log.h"

namespace tb::desktop {
namespace {

// The upper limit on voices sounding at once, since each needs a source of its own.
constexpr int kPoolSize = 32;

// A voice is a number that rises with each play() and is stored in the slot it uses. When a slot
// is taken over its number changes, so a caller still holding the old one finds nothing and cannot
// disturb the new sound.
class OpenAlBackend : public audio::Backend {
 public:
  OpenAlBackend() {
    device_ = alcOpenDevice(nullptr);
    if (device_) context_ = alcCreateContext(device_, nullptr);
    // On failure shutdown() leaves the context null and the pool empty, so play() returns 0 and
    // the loops over the slots do nothing.
    if (!context_ || !alcMakeContextCurrent(context_)) {
      log_warning("no audio device: the game runs silent");
      shutdown();
      return;
    }
    slots_.resize(kPoolSize);
    for (Slot& s : slots_) alGenSources(1, &s.source);
  }
  ~OpenAlBackend() override { shutdown(); }

  // Returns 0 when nothing was started. Real voices count from 1, which leaves 0 free to mark an
  // unused slot as well.
  int play(const std::shared_ptr<const AudioClip>& clip, const audio::VoiceParams& p, std::string_view) override {
    if (!context_ || !clip || clip->samples.empty()) return 0;
    Slot* slot = free_slot();
    if (!slot) return 0;
    // OpenAL refuses to change the buffer of a playing source, so a source taken from another
    // voice must be stopped first.
    alSourceStop(slot->source);
    alSourcei(slot->source, AL_BUFFER, ALint(buffer_for(clip)));
    slot->id = ++next_id_;
    slot->loop = p.loop;
    slot->started = ++clock_;
    // Gain, pitch and looping are set before playback starts, so the sound does not begin with the
    // previous voice's settings.
    apply(*slot, p);
    alSourcePlay(slot->source);
    return slot->id;
  }

  void update(int voice, const audio::VoiceParams& p) override {
    if (Slot* s = find(voice)) apply(*s, p);
  }

  void stop(int voice) override {
    if (Slot* s = find(voice)) {
      alSourceStop(s->source);
      s->id = 0;
    }
  }

  bool is_playing(int voice) const override {
    // Voice 0 is ruled out because every free slot has that number. A paused source counts as
    // playing, so free_slot() does not treat it as idle.
    for (const Slot& s : slots_)
      if (s.id == voice && voice) {
        ALint state = 0;
        alGetSourcei(s.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
      }
    return false;
  }

  void set_master_gain(float gain) override {
    if (context_) alListenerf(AL_GAIN, gain);
  }

  // Silences the pool but keeps the sources and uploaded buffers, so clips played again need no
  // new upload.
  void reset() override {
    for (Slot& s : slots_) {
      alSourceStop(s.source);
      s.id = 0;
    }
  }

 private:
  struct Slot {
    ALuint source = 0;
    int id = 0;
    bool loop = false;
    unsigned long long started = 0;
  };
  struct Buffer {
    std::shared_ptr<const AudioClip> clip;  // kept so the buffer's key stays unique
    ALuint buffer = 0;
  };

  void apply(Slot& s, const audio::VoiceParams& p) {
    alSourcef(s.source, AL_GAIN, p.gain());
    alSourcef(s.source, AL_PITCH, p.pitch);
    alSourcei(s.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // Kept in step with the source because free_slot() reads it: a voice switched to looping by
    // update() can no longer be taken over.
    s.loop = p.loop;
  }

  Slot* find(int voice) {
    if (!voice) return nullptr;
    for (Slot& s : slots_)
      if (s.id == voice) return &s;
    return nullptr;
  }

  // Prefers a slot that is unused or has finished. Otherwise it picks the lowest start count among
  // voices that do not loop: with a loop started at 5 and others at 7 and 9, the one from 7 goes.
  // If all of them loop the result is null and the new sound is dropped.
  Slot* free_slot() {
    Slot* oldest = nullptr;
    for (Slot& s : slots_) {
      if (!s.id || !is_playing(s.id)) return &s;
      if (!s.loop && (!oldest || s.started < oldest->started)) oldest = &s;
    }
    return oldest;
  }

  // Uploads a clip on its first play and reuses the buffer afterwards. Entries stay until
  // shutdown(), so memory grows with the number of different clips played.
  ALuint buffer_for(const std::shared_ptr<const AudioClip>& clip) {
    auto it = buffers_.find(clip.get());
    if (it != buffers_.end()) return it->second.buffer;
    Buffer b{clip, 0};
    alGenBuffers(1, &b.buffer);
    // OpenAL wants the size in bytes, and a 16-bit sample takes two: 44100 samples make 88200
    // bytes.
    alBufferData(b.buffer, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                 ALsizei(clip->samples.size() * 2), ALsizei(clip->sample_rate));
    buffers_[clip.get()] = b;
    return b.buffer;
  }

  // The order matters: a buffer still attached to a source cannot be deleted, so sources go first,
  // then buffers, the context and last the device. Clearing the pointers makes a second call, from
  // the destructor after a failed start, do nothing.
  void shutdown() {
    if (context_) {
      for (Slot& s : slots_) {
        alSourceStop(s.source);
        alDeleteSources(1, &s.source);
      }
      for (auto& [key, b] : buffers_) alDeleteBuffers(1, &b.buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    slots_.clear();
    buffers_.clear();
    if (device_) alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
  }

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::vector<Slot> slots_;
  std::map<const AudioClip*, Buffer> buffers_;
  int next_id_ = 0;
  unsigned long long clock_ = 0;
};

}  // namespace

std::unique_ptr<audio::Backend> make_openal_backend() { return std::make_unique<OpenAlBackend>(); }

// Works on whichever context is current, so it needs no backend object and does nothing when there
// is no sound. Without the pause extension the voices simply play on.
void pause_openal_output(bool paused) {
  ALCcontext* context = alcGetCurrentContext();
  ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
  if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return;
  const char* name = paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
  if (auto fn = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, name))) fn(device);
}

}  // namespace tb::desktop
