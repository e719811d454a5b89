// The headless backend: no sound, only a record of every play and stop, and voices that end
// after their clip's length so is_playing() behaves.
#include "platform/audio/audio.h"

namespace tb::audio {
namespace {

class Recorder : public Backend {
 public:
  Recorder() {
    events.reserve(2 * kRecordedKept);
    voices_.reserve(64);
  }
  struct Voice {
    int id;
    std::shared_ptr<const AudioClip> clip;
    std::string source;
    VoiceParams params;
    float remaining;
  };

  int play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& p, std::string_view source) override {
    const int id = ++next_;
    voices_.push_back({id, clip, std::string(source), p, clip->length() / p.pitch});
    record(Event::play, voices_.back());
    return id;
  }
  void update(int voice, const VoiceParams& p) override {
    if (Voice* v = find(voice)) v->params = p;
  }
  void stop(int voice) override {
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
      if (it->id == voice) {
        record(Event::stop, *it);
        voices_.erase(it);
        return;
      }
  }
  bool is_playing(int voice) const override {
    for (const Voice& v : voices_)
      if (v.id == voice) return true;
    return false;
  }
  void set_master_gain(float gain) override { master_ = gain; }
  void advance(float dt) override {
    for (Voice& v : voices_)
      if (!v.params.loop) v.remaining -= dt;
    std::erase_if(voices_, [](const Voice& v) { return !v.params.loop && v.remaining < 0; });
  }
  void reset() override { voices_.clear(); }

  std::vector<Event> events;

 private:
  Voice* find(int id) {
    for (Voice& v : voices_)
      if (v.id == id) return &v;
    return nullptr;
  }
  // A run that never resets (a long headless play) keeps only the recent record.
  void record(Event::Kind kind, const Voice& v) {
    if (events.size() >= 2 * kRecordedKept) events.erase(events.begin(), events.begin() + kRecordedKept);
    events.push_back({kind, v.clip->name, v.source, v.params.volume, v.params.pitch, v.params.loop, v.params.gain() * master_});
  }
  std::vector<Voice> voices_;
  int next_ = 0;
  float master_ = 0;
};

Recorder& recorder() {
  static Recorder r;
  return r;
}

}  // namespace

Backend& headless_backend() { return recorder(); }

const std::vector<Event>& recorded() { return recorder().events; }

std::vector<Event> recorded_plays(std::string_view clip_name) {
  std::vector<Event> out;
  for (const Event& e : recorder().events)
    if (e.kind == Event::play && (clip_name.empty() || e.clip == clip_name)) out.push_back(e);
  return out;
}

void clear_recorded() { recorder().events.clear(); }

}  // namespace tb::audio
