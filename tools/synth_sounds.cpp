// Synthesises the game's effect sounds into content/sounds/*.wav (22050 Hz, mono, 16-bit).
// Reproducible: one fixed seed and no platform randomness, so a rerun writes identical files.
// Usage: tb_synth_sounds [output_dir]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace {

// Recipes work in seconds and hertz, and this rate turns them into samples. It is also written
// into each clip, so the two stay in agreement.
constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;
using Wave = std::vector<float>;

// One generator state feeds every sound in turn, so adding, removing or reordering a noise() call
// or a recipe changes all the noisy sounds after it. The seed must not be zero, because xorshift
// would then stay at zero forever.
std::uint32_t g_seed = 0x7B5EED;
float noise() {  // xorshift32 in -1..1
  g_seed ^= g_seed << 13;
  g_seed ^= g_seed >> 17;
  g_seed ^= g_seed << 5;
  return float(g_seed) / 2147483648.0f - 1.0f;
}

// The buffer made here fixes a sound's length; the functions below add into it and drop whatever
// runs past its end. Fractions are cut off, so 0.35 s gives 7717 samples.
Wave silence(float seconds) { return Wave(std::size_t(seconds * kRate), 0.0f); }
float t_of(std::size_t i) { return float(i) / kRate; }

// Short attack, exponential decay: every effect starts crisp.
float env(float t, float attack, float decay) {
  // The level climbs from 0 to 1 during the attack, then falls to about 37 percent after each
  // further decay seconds. A zero attack skips this branch and avoids the division, but decay must
  // be above zero.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Oscillators with a frequency that may change over time (phase accumulated).
enum class Shape { sine, triangle, saw, square };
// Phase counts cycles, not radians, and just its fractional part matters, so callers may let it
// grow. Each waveform stays within -1..1.
float shape(Shape s, float phase) {
  const float p = phase - std::floor(phase);
  switch (s) {
    case Shape::sine: return std::sin(2 * kPi * p);
    case Shape::triangle: return 1 - 4 * std::abs(p - 0.5f);
    case Shape::saw: return 2 * p - 1;
    case Shape::square: return p < 0.5f ? 1.0f : -1.0f;
  }
  return 0;
}

// Mixes a tone into w by adding to what is already there, which is how recipes layer sounds.
void add_tone(Wave& w, float start, float length, Shape s, std::function<float(float)> freq, float amp, float attack,
              float decay, float vibrato = 0) {
  float phase = 0;
  // Clipping the end to the buffer cuts long tails short, and a start beyond the end leaves the
  // loop with nothing to do.
  const std::size_t a = std::size_t(start * kRate), n = std::min(w.size(), std::size_t((start + length) * kRate));
  for (std::size_t i = a; i < n; ++i) {
    const float t = t_of(i - a);
    // Vibrato is a fraction of the pitch, swinging six times a second: 0.02 on a 220 Hz tone moves
    // it between 215.6 and 224.4 Hz.
    const float f = freq(t) * (1 + vibrato * std::sin(2 * kPi * 6 * t));
    // Adding up small steps keeps the wave continuous while the frequency changes; multiplying
    // frequency by time would make it jump. At 441 Hz each sample advances 0.02 of a cycle.
    phase += f / kRate;
    w[i] += amp * env(t, attack, decay) * shape(s, phase);
  }
}

// The pitch glides by equal ratios in equal times, which the ear hears as even. From 420 to 140 Hz
// it passes 242 Hz halfway, not 280. Both ends must be positive.
void add_sweep(Wave& w, float start, float length, Shape s, float f0, float f1, float amp, float attack, float decay) {
  add_tone(w, start, length, s, [=](float t) { return f0 * std::pow(f1 / f0, std::min(1.0f, t / length)); }, amp, attack,
           decay);
}

// A band-pass that stays stable at any centre and resonance (trapezoidal state-variable form).
struct BandPass {
  // The filter's memory between samples. Each separate stream needs its own BandPass, since
  // sharing one would mix their histories.
  float s1 = 0, s2 = 0;
  float operator()(float in, float centre, float q) {
    // The clamp keeps the tangent's argument below a quarter turn, where it would blow up; the
    // upper limit is about 9922 Hz. q must not be zero.
    const float g = std::tan(kPi * std::clamp(centre, 20.0f, kRate * 0.45f) / kRate), k = 1 / q;
    const float a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    const float v3 = in - s2, v1 = a1 * s1 + a2 * v3, v2 = s2 + a2 * s1 + a3 * v3;
    // The states advance only after both outputs have been computed from the old values; updating
    // s1 earlier would corrupt v2.
    s1 = 2 * v1 - s1;
    s2 = 2 * v2 - s2;
    // The band output has a gain of about q at its centre, so raising q makes a sound louder there
    // as well as narrower.
    return v1;
  }
};

// Band-passed noise, centre frequency over time.
void add_noise(Wave& w, float start, float length, std::function<float(float)> centre, float q, float amp, float attack,
               float decay) {
  // A new filter per call means each burst starts from rest, without ringing left over from an
  // earlier one.
  BandPass filter;
  const std::size_t a = std::size_t(start * kRate), n = std::min(w.size(), std::size_t((start + length) * kRate));
  for (std::size_t i = a; i < n; ++i) {
    const float t = t_of(i - a);
    w[i] += amp * env(t, attack, decay) * filter(noise(), centre(t), q);
  }
}

// A low sine that drops to 45 percent of its pitch, plus a short noise burst for the contact. For
// bodyHit, 110 Hz falls to 49.5 Hz over 0.35 s.
void add_thud(Wave& w, float start, float f0, float amp, float decay) {
  add_sweep(w, start, decay * 5, Shape::sine, f0, f0 * 0.45f, amp, 0.002f, decay);
  add_noise(w, start, decay * 2, [](float) { return 400.0f; }, 0.7f, amp * 0.5f, 0.001f, decay * 0.3f);
}

// The upper partial is not a whole multiple of the base and dies twice as fast, which gives the
// ring of struck metal or glass. After six decays the base has faded to about 0.25 percent, so
// stopping there is inaudible.
void add_ping(Wave& w, float start, float f, float amp, float decay) {
  add_tone(w, start, decay * 6, Shape::sine, [=](float) { return f; }, amp, 0.002f, decay);
  add_tone(w, start, decay * 4, Shape::sine, [=](float) { return f * 2.76f; }, amp * 0.3f, 0.002f, decay * 0.5f);
}

void add_shards(Wave& w, float start, int count, float spread, float lo, float hi, float amp) {
  for (int k = 0; k < count; ++k) {
    // noise() * 0.5 + 0.5 maps the noise to 0..1. Multiplying two such values crowds the pings
    // towards the start: with a spread of 0.4 s the average delay is about 0.1 s, so the break
    // thins out as it goes.
    const float at = start + spread * (noise() * 0.5f + 0.5f) * (noise() * 0.5f + 0.5f);
    add_ping(w, at, lo + (hi - lo) * (noise() * 0.5f + 0.5f), amp, 0.03f + 0.04f * (noise() * 0.5f + 0.5f));
  }
}

// A voiced syllable: a buzzing source through two formant bands.
void add_voice(Wave& w, float start, float length, float f0, float f1, float formant1, float formant2, float amp) {
  // The source is built in its own buffer so that the filters shape this voice alone and not what
  // w already holds. The extra 10 ms of silence lets them ring out.
  Wave src = silence(length + 0.01f);
  add_sweep(src, 0, length, Shape::saw, f0, f1, 1, 0.01f, length * 0.6f);
  // Both bands filter the same source in parallel, each with fresh state, and the second is mixed
  // in at 0.6 of the first.
  for (float formant : {formant1, formant2}) {
    BandPass filter;
    for (std::size_t i = 0; i < src.size(); ++i) {
      const std::size_t at = std::size_t(start * kRate) + i;
      if (at >= w.size()) break;
      w[at] += amp * filter(src[i], formant, 6) * (formant == formant1 ? 1.0f : 0.6f);
    }
  }
}

void add_crumble(Wave& w, float start, float length, float centre, float amp) {
  // Grains start 20 to 70 ms apart and last 80 ms, so neighbours overlap into a continuous rumble
  // with an uneven rhythm.
  for (float at = start; at < start + length; at += 0.02f + 0.05f * (noise() * 0.5f + 0.5f)) {
    // Later grains are quieter: one starting halfway through gets half the amplitude.
    const float fade = 1 - (at - start) / length;
    // The centre is redrawn for every sample, between 0.7 and 1.3 times the given value, which
    // roughens the grain. It also takes a second noise() value per sample.
    add_noise(w, at, 0.08f, [=](float) { return centre * (0.7f + 0.6f * (noise() * 0.5f + 0.5f)); }, 1.5f,
              amp * fade, 0.001f, 0.025f);
  }
  add_thud(w, start, 90, amp, 0.06f);
}

// The long attack makes the sound swell until 45 percent of its length and then fade, while the
// band glides from one frequency to the other.
void add_whoosh(Wave& w, float length, float from, float to, float amp) {
  add_noise(w, 0, length, [=](float t) { return from * std::pow(to / from, t / length); }, 2.5f, amp, length * 0.45f,
            length * 0.25f);
}

// Notes start one step apart but ring for hold plus step, so they overlap. For win the fifth note
// starts at 0.36 s and ends at 0.8 s, inside the 1 s buffer; a longer list needs a longer recipe.
void add_arpeggio(Wave& w, std::vector<float> notes, float step, Shape s, float amp, float hold) {
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const float f = notes[i];
    add_tone(w, float(i) * step, hold + step, s, [=](float) { return f; }, amp, 0.004f, hold);
  }
}

// Equal temperament around note 69 at 440 Hz; 12 notes up doubles the frequency, and 72 gives
// about 523 Hz.
float midi(int note) { return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f); }

// The name becomes the file name, seconds sets the buffer size, and make adds its layers into that
// silent buffer.
struct Recipe {
  const char* name;
  float seconds;
  std::function<void(Wave&)> make;
};

// The pitch falls by a third while the formants stay put. For pain1 it goes from 180 to 120 Hz
// through bands at 600 and 1320 Hz.
void grunt(Wave& w, float pitch, float formant) {
  add_voice(w, 0, 0.28f, pitch * 1.2f, pitch * 0.8f, formant, formant * 2.2f, 1);
  add_noise(w, 0, 0.1f, [](float) { return 900.0f; }, 1, 0.15f, 0.003f, 0.03f);
}

// Building the list draws no noise; that happens when main runs each make. List order still
// decides which random values a sound receives.
std::vector<Recipe> recipes() {
  return {
      // The sound bank's sources, one file per field.
      {"wallBreak", 0.7f, [](Wave& w) { add_crumble(w, 0, 0.5f, 700, 0.8f); }},
      {"glassBreak", 0.7f, [](Wave& w) {
         add_noise(w, 0, 0.3f, [](float) { return 5000.0f; }, 1, 0.5f, 0.001f, 0.06f);
         add_shards(w, 0, 24, 0.4f, 2200, 6500, 0.25f);
       }},
      {"bodyHit", 0.35f, [](Wave& w) { add_thud(w, 0, 110, 1, 0.07f); }},
      {"doorBreak", 0.6f, [](Wave& w) {
         add_noise(w, 0, 0.3f, [](float) { return 900.0f; }, 3, 0.9f, 0.001f, 0.05f);
         add_crumble(w, 0.03f, 0.4f, 500, 0.5f);
       }},
      {"hit", 0.3f, [](Wave& w) {
         add_thud(w, 0, 150, 1, 0.06f);
         add_noise(w, 0, 0.08f, [](float) { return 2500.0f; }, 1, 0.4f, 0.001f, 0.015f);
       }},
      {"hit2", 0.35f, [](Wave& w) {
         add_thud(w, 0, 105, 1, 0.08f);
         add_ping(w, 0, 620, 0.25f, 0.05f);
       }},
      {"hit3", 0.3f, [](Wave& w) {
         add_thud(w, 0, 210, 0.9f, 0.05f);
         add_noise(w, 0, 0.1f, [](float) { return 3500.0f; }, 1, 0.5f, 0.001f, 0.02f);
       }},
      {"head", 0.25f, [](Wave& w) {
         add_noise(w, 0, 0.1f, [](float) { return 4000.0f; }, 0.8f, 0.8f, 0.001f, 0.02f);
         add_ping(w, 0, 1050, 0.5f, 0.04f);
         add_thud(w, 0, 180, 0.6f, 0.04f);
       }},
      {"headShotVoice", 0.7f, [](Wave& w) {
         add_voice(w, 0, 0.25f, 190, 170, 600, 1700, 1);
         add_voice(w, 0.28f, 0.35f, 210, 150, 500, 1300, 1);
       }},
      {"objectFall", 0.4f, [](Wave& w) { add_thud(w, 0, 80, 1, 0.08f); }},
      {"tootaHua", 0.6f, [](Wave& w) { add_crumble(w, 0, 0.45f, 1200, 0.7f); }},
      {"rockBreak", 0.7f, [](Wave& w) {
         add_crumble(w, 0, 0.5f, 450, 0.9f);
         add_shards(w, 0, 8, 0.2f, 1500, 3000, 0.15f);
       }},
      {"mudBreak", 0.6f, [](Wave& w) { add_crumble(w, 0, 0.45f, 300, 0.9f); }},
      {"HammerThrow", 0.5f, [](Wave& w) { add_whoosh(w, 0.45f, 500, 2200, 1); }},
      {"collectHammer", 0.35f, [](Wave& w) {
         for (float f : {620.0f, 1510.0f, 2230.0f}) add_ping(w, 0, f, 0.4f, 0.06f);
       }},
      {"pullHammerBack", 0.45f, [](Wave& w) { add_whoosh(w, 0.4f, 2000, 600, 1); }},
      {"maleScream", 0.7f, [](Wave& w) { add_voice(w, 0, 0.6f, 240, 170, 700, 1200, 1); }},
      {"femaleScream", 0.7f, [](Wave& w) { add_voice(w, 0, 0.6f, 480, 380, 900, 2600, 1); }},
      {"monsterBossScream", 1.0f, [](Wave& w) {
         add_voice(w, 0, 0.9f, 90, 60, 400, 900, 1);
         add_noise(w, 0, 0.9f, [](float) { return 300.0f; }, 1, 0.4f, 0.05f, 0.4f);
       }},
      {"levelCompleteEffect", 1.0f, [](Wave& w) {
         // A rising major chord that closes on the octave, with the shards entering while the last
         // notes still ring.
         add_arpeggio(w, {midi(72), midi(76), midi(79), midi(84)}, 0.11f, Shape::triangle, 0.6f, 0.35f);
         add_shards(w, 0.35f, 10, 0.4f, 3000, 5000, 0.08f);
       }},
      {"upgradeSound", 0.6f, [](Wave& w) {
         add_arpeggio(w, {midi(67), midi(71), midi(74), midi(79), midi(83)}, 0.06f, Shape::square, 0.25f, 0.15f);
       }},
      {"cantDoEffect", 0.4f, [](Wave& w) {
         // Two falling notes with a 10 ms gap between them, so they are heard as separate buzzes.
         add_tone(w, 0, 0.15f, Shape::square, [](float) { return 196.0f; }, 0.35f, 0.003f, 0.1f);
         add_tone(w, 0.16f, 0.2f, Shape::square, [](float) { return 147.0f; }, 0.35f, 0.003f, 0.12f);
       }},
      {"coinCollect", 0.35f, [](Wave& w) {
         add_ping(w, 0, 1319, 0.6f, 0.05f);
         add_ping(w, 0.07f, 1760, 0.6f, 0.08f);
       }},
      {"paperCash", 0.35f, [](Wave& w) {
         for (int k = 0; k < 5; ++k)
           add_noise(w, k * 0.06f, 0.06f, [](float) { return 3000.0f; }, 0.7f, 0.5f, 0.003f, 0.02f);
       }},
      {"giftUnlock", 0.9f, [](Wave& w) {
         add_arpeggio(w, {midi(76), midi(79), midi(83), midi(88)}, 0.08f, Shape::sine, 0.5f, 0.3f);
         add_shards(w, 0.2f, 16, 0.5f, 2500, 6000, 0.07f);
       }},
      {"buyFeature", 0.45f, [](Wave& w) {
         add_noise(w, 0, 0.05f, [](float) { return 2000.0f; }, 1, 0.4f, 0.001f, 0.015f);
         add_ping(w, 0.04f, 1568, 0.6f, 0.08f);
         add_ping(w, 0.1f, 2093, 0.5f, 0.1f);
       }},
      {"clickSound", 0.08f, [](Wave& w) {
         // The pitch drops from 1400 to 1160 Hz in 60 ms. With a linear drop like this, a longer
         // tone would need a gentler slope to keep the frequency positive.
         add_tone(w, 0, 0.06f, Shape::sine, [](float t) { return 1400 - 4000 * t; }, 0.8f, 0.001f, 0.015f);
       }},
      {"walkSound", 0.5f, [](Wave& w) {
         add_thud(w, 0.0f, 120, 0.6f, 0.03f);
         add_thud(w, 0.25f, 110, 0.55f, 0.03f);
       }},
      {"armourHit", 0.4f, [](Wave& w) {
         for (float f : {880.0f, 1975.0f, 3100.0f}) add_ping(w, 0, f, 0.35f, 0.07f);
         add_thud(w, 0, 160, 0.5f, 0.03f);
       }},
      {"armourBreak", 0.8f, [](Wave& w) {
         for (float f : {700.0f, 1650.0f}) add_ping(w, 0, f, 0.35f, 0.08f);
         add_crumble(w, 0.02f, 0.5f, 1500, 0.5f);
         add_shards(w, 0.02f, 12, 0.4f, 1800, 4000, 0.15f);
       }},
      {"gameOver", 1.0f, [](Wave& w) {
         add_arpeggio(w, {midi(67), midi(64), midi(60), midi(55)}, 0.18f, Shape::triangle, 0.6f, 0.3f);
       }},
      {"gameOver2", 0.8f, [](Wave& w) { add_sweep(w, 0, 0.7f, Shape::triangle, 420, 140, 0.8f, 0.005f, 0.35f); }},
      {"jump", 0.25f, [](Wave& w) { add_sweep(w, 0, 0.2f, Shape::sine, 260, 640, 0.7f, 0.003f, 0.1f); }},
      {"land", 0.25f, [](Wave& w) { add_thud(w, 0, 95, 1, 0.05f); }},
      {"blip", 0.15f, [](Wave& w) { add_sweep(w, 0, 0.12f, Shape::square, 990, 660, 0.35f, 0.002f, 0.04f); }},
      {"pain1", 0.35f, [](Wave& w) { grunt(w, 150, 600); }},
      {"pain2", 0.35f, [](Wave& w) { grunt(w, 180, 700); }},
      {"pain3", 0.45f, [](Wave& w) { grunt(w, 95, 450); }},
      {"pain4", 0.35f, [](Wave& w) { grunt(w, 130, 550); }},
      {"femalePain", 0.35f, [](Wave& w) { grunt(w, 330, 900); }},
      {"falling", 0.9f, [](Wave& w) { add_sweep(w, 0, 0.85f, Shape::sine, 1400, 350, 0.6f, 0.01f, 0.6f); }},
      {"letsGo", 0.6f, [](Wave& w) {
         add_voice(w, 0, 0.2f, 170, 190, 550, 1800, 1);
         add_voice(w, 0.22f, 0.3f, 200, 240, 500, 900, 1);
       }},
      // General effects named by what they are.
      {"whoosh", 0.45f, [](Wave& w) { add_whoosh(w, 0.4f, 600, 2600, 1); }},
      {"shatter", 0.8f, [](Wave& w) {
         add_noise(w, 0, 0.35f, [](float) { return 4500.0f; }, 1, 0.5f, 0.001f, 0.08f);
         add_shards(w, 0, 30, 0.5f, 2000, 7000, 0.22f);
       }},
      {"explosion", 1.2f, [](Wave& w) {
         // The noise darkens as it fades, its centre falling from 1020 Hz to about 202 Hz; the
         // constant 120 sets a floor.
         add_noise(w, 0, 1.2f, [](float t) { return 900 * std::exp(-t * 2) + 120; }, 0.8f, 1, 0.003f, 0.35f);
         add_thud(w, 0, 60, 1, 0.2f);
       }},
      {"cash", 0.45f, [](Wave& w) {
         add_ping(w, 0, 1568, 0.6f, 0.06f);
         add_ping(w, 0.08f, 2093, 0.6f, 0.12f);
       }},
      {"click", 0.08f, [](Wave& w) {
         add_tone(w, 0, 0.05f, Shape::sine, [](float t) { return 1800 - 6000 * t; }, 0.8f, 0.001f, 0.012f);
       }},
      {"cheer", 1.2f, [](Wave& w) {
         // Ten voices with random pitches of 220 to 480 Hz and starts spread over 50 ms blend into
         // a crowd instead of one loud voice.
         for (int k = 0; k < 10; ++k) {
           const float f = 220 + 260 * (noise() * 0.5f + 0.5f);
           add_voice(w, 0.05f * (noise() * 0.5f + 0.5f), 1.0f, f, f * 1.15f, 700 + 300 * noise(), 1800, 0.25f);
         }
         add_noise(w, 0, 1.1f, [](float) { return 2500.0f; }, 0.6f, 0.25f, 0.1f, 0.5f);
       }},
      {"fail", 0.8f, [](Wave& w) {
         // The two saws keep roughly a 4:3 ratio as they slide down together, and the vibrato
         // makes them waver.
         add_tone(w, 0, 0.7f, Shape::saw, [](float t) { return 220 - 90 * t; }, 0.3f, 0.005f, 0.35f, 0.02f);
         add_tone(w, 0, 0.7f, Shape::saw, [](float t) { return 165 - 70 * t; }, 0.3f, 0.005f, 0.35f, 0.02f);
       }},
      {"win", 1.0f, [](Wave& w) {
         add_arpeggio(w, {midi(60), midi(64), midi(67), midi(72), midi(76)}, 0.09f, Shape::triangle, 0.55f, 0.35f);
       }},
      {"thud", 0.35f, [](Wave& w) { add_thud(w, 0, 75, 1, 0.07f); }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : std::filesystem::path(TB_SOURCE_DIR) / "content" / "sounds";
  std::filesystem::create_directories(out);
  for (const Recipe& r : recipes()) {
    Wave w = silence(r.seconds);
    r.make(w);
    // The tiny starting value keeps the later division valid even if a recipe leaves the buffer
    // silent.
    float peak = 1e-6f;
    for (float s : w) peak = std::max(peak, std::abs(s));
    // That is 110 samples, or 5 ms, and the very last sample is multiplied by zero.
    const std::size_t fade = std::min<std::size_t>(w.size(), kRate / 200);  // no click at the end
    for (std::size_t i = 0; i < fade; ++i) w[w.size() - 1 - i] *= float(i) / float(fade);
    tb::AudioClip clip;
    clip.name = r.name;
    clip.sample_rate = kRate;
    clip.channels = 1;
    clip.samples.reserve(w.size());
    // Each sound is scaled so that its peak reaches 0.9 of full range. Amplitudes in a recipe
    // therefore set the balance between its layers, not how loud the file is.
    for (float s : w) clip.samples.push_back(std::int16_t(std::lround(std::clamp(s / peak * 0.9f, -1.0f, 1.0f) * 32767)));
    // Binary mode stops newline translation from damaging the samples, and the temporary stream
    // closes at the end of the statement.
    std::ofstream(out / (std::string(r.name) + ".wav"), std::ios::binary) << tb::audio::encode_wav(clip);
  }
  // The list is built again just for its size, which leaves the noise state untouched.
  std::printf("wrote %zu sounds to %s\n", recipes().size(), out.string().c_str());
  return 0;
}
