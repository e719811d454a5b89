// The headless backend: no sound, only a record of every play and stop, and voices that end
// after their clip's length so is_playing() behaves.
#include "platform/audio/audio.h"

#include <algorithm>
#include <cstring>

namespace tb::audio {
namespace {

class Recorder : public Backend {
 public:
  // Room ahead, and a spare record with room for its names for every slot, so that a play
  // records without allocating however long the process has run (a bench plays many levels).
  static constexpr std::size_t kSpares = 2 * kRecordedKept;
  Recorder() {
    events.reserve(2 * kRecordedKept);
    spares_.reserve(2 * kRecordedKept);
    spares_.resize(kSpares);
    for (Event& e : spares_) {
      e.clip.reserve(32);
      e.source.reserve(32);
    }
    voices_.reserve(64);
  }
  struct Voice {
    int id;
    std::shared_ptr<const AudioClip> clip;
    char source[96];  // the holder's name, cut short past that
    std::size_t source_size;
    VoiceParams params;
    float remaining;
  };

  int play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& p, std::string_view source) override {
    const int id = ++next_;
    Voice& v = voices_.emplace_back();
    v.id = id;
    v.clip = clip;
    v.source_size = std::min(source.size(), sizeof v.source);
    std::memcpy(v.source, source.data(), v.source_size);
    v.params = p;
    v.remaining = clip->length() / p.pitch;
    record(Event::play, v);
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
  void clear() {
    for (Event& e : events) spares_.push_back(std::move(e));
    events.clear();
  }

  std::vector<Event> events;

 private:
  Voice* find(int id) {
    for (Voice& v : voices_)
      if (v.id == id) return &v;
    return nullptr;
  }
  // A run that never resets (a long headless play) keeps only the recent record.
  void record(Event::Kind kind, const Voice& v) {
    if (events.size() >= 2 * kRecordedKept) {
      for (std::size_t i = 0; i < kRecordedKept; ++i) spares_.push_back(std::move(events[i]));
      events.erase(events.begin(), events.begin() + kRecordedKept);
    }
    if (spares_.empty()) {
      events.emplace_back();
    } else {
      events.push_back(std::move(spares_.back()));
      spares_.pop_back();
    }
    Event& e = events.back();
    e.kind = kind;
    e.clip.assign(v.clip->name);
    e.source.assign(v.source, v.source_size);
    e.volume = v.params.volume;
    e.pitch = v.params.pitch;
    e.loop = v.params.loop;
    e.gain = v.params.gain() * master_;
  }
  std::vector<Voice> voices_;
  std::vector<Event> spares_;  // cleared records, their names' room kept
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

void clear_recorded() { recorder().clear(); }

}  // namespace tb::audio
