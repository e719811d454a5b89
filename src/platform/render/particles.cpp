// Particle effects: bursts simulated on the CPU, so they behave the same headless.
#include <algorithm>
#include <cmath>

#include "platform/render/render.h"
#include "platform/scene/type_builder.h"

namespace tb {
namespace detail {
void enlist_effect(ParticleEffect* e);
void delist_effect(ParticleEffect* e);
}  // namespace detail

namespace {

constexpr std::size_t kMaxParticles = 2000;  // per effect; a runaway loop stays bounded

// Effects keep their own generator so spawning one never shifts the game's random sequence.
float next01(std::uint32_t& s) {
  // An xorshift step: a state of zero would stay zero for good, so the seed must be nonzero.
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  // Keeps the top 24 bits, which a float holds exactly, so the result can reach 0 but not 1.
  return float(s >> 8) * (1.0f / 16777216.0f);
}

// burst() picks with a literal 6, which has to change along with the number of entries here.
const Color kConfettiPalette[] = {
    {1.0f, 0.3f, 0.35f, 1}, {1.0f, 0.8f, 0.2f, 1}, {0.3f, 0.85f, 0.45f, 1},
    {0.3f, 0.6f, 1.0f, 1},  {0.8f, 0.4f, 1.0f, 1}, {1.0f, 0.55f, 0.15f, 1},
};

}  // namespace

// Overwrites the look and the burst count but leaves burst_interval, play_on_enable and any live
// particles alone. The negative gravity of dust and smoke makes them rise.
void ParticleEffect::apply_preset(ParticleEffect& e, ParticleKind kind) {
  e.kind = kind;
  e.bursts = 1;
  e.loop = false;
  e.lifetime_spread = 0.3f;
  e.speed_spread = 0.5f;
  switch (kind) {
    case ParticleKind::confetti:
      e.count = 70; e.lifetime = 2.5f; e.speed = 8; e.spread = 30; e.gravity = 4; e.drag = 1.6f;
      e.size = 0.16f; e.end_size = 0.14f; e.start_color = {1, 1, 1, 1}; e.end_color = {1, 1, 1, 0};
      break;
    case ParticleKind::dust:
      e.count = 14; e.lifetime = 1.0f; e.speed = 1.6f; e.spread = 85; e.gravity = -0.4f; e.drag = 2.5f;
      e.size = 0.25f; e.end_size = 0.7f; e.start_color = {0.86f, 0.78f, 0.64f, 0.7f}; e.end_color = {0.9f, 0.85f, 0.75f, 0};
      break;
    case ParticleKind::sparks:
      e.count = 24; e.lifetime = 0.5f; e.speed = 6; e.spread = 60; e.gravity = 9.8f; e.drag = 1.0f;
      e.size = 0.1f; e.end_size = 0.02f; e.start_color = {1, 0.92f, 0.55f, 1}; e.end_color = {1, 0.4f, 0.1f, 0};
      break;
    case ParticleKind::blood:
      e.count = 30; e.lifetime = 0.8f; e.speed = 4; e.spread = 45; e.gravity = 12; e.drag = 0.5f;
      e.size = 0.13f; e.end_size = 0.06f; e.start_color = {0.75f, 0.03f, 0.05f, 1}; e.end_color = {0.45f, 0, 0, 0};
      break;
    case ParticleKind::smoke:
      e.count = 12; e.lifetime = 1.8f; e.speed = 1.2f; e.spread = 30; e.gravity = -1.0f; e.drag = 1.5f;
      e.size = 0.4f; e.end_size = 1.3f; e.start_color = {0.55f, 0.55f, 0.58f, 0.6f}; e.end_color = {0.8f, 0.8f, 0.82f, 0};
      break;
  }
}

// Every burst of a play at once; for a loop, as many bursts as a particle's longest life spans.
std::size_t ParticleEffect::room() const {
  std::size_t b = std::size_t(std::max(1, bursts));
  if (loop) {
    const float longest = lifetime * (1.0f + std::max(0.0f, lifetime_spread));
    // With lifetime 0.8, spread 0.3 and interval 0.1, the longest life is 1.04 s, giving 11 + 1 =
    // 12 bursts, or 288 particles at 24 each. The 0.01 floor matches the one in simulate().
    b = std::max(b, std::size_t(std::ceil(longest / std::max(0.01f, burst_interval))) + 1);
  }
  // A negative count is raised to zero first, as it would turn into a huge unsigned number.
  return std::min(kMaxParticles, std::size_t(std::max(0, count)) * b);
}

// Twice a play: a reused effect plays again while the last play's particles still fly.
void ParticleEffect::reserve() { particles_.reserve(std::min(kMaxParticles, 2 * room())); }

void ParticleEffect::play() {
  // Room for the play at once, rather than growing a burst at a time.
  particles_.reserve(std::min(kMaxParticles, particles_.size() + room()));
  playing_ = true;
  bursts_done_ = 0;
  burst_timer_ = 0;
  // The first burst shows in the frame that asked for it.
  burst();
  bursts_done_ = 1;
  burst_timer_ = burst_interval;
  // A single-burst play ends right here, so is_playing() is already false while its particles
  // still fly. With 3 bursts at 0.1 s, simulate() adds the others at 0.1 and 0.2 s.
  if (!loop && bursts_done_ >= bursts) playing_ = false;
}

void ParticleEffect::stop() { playing_ = false; }
void ParticleEffect::clear() { particles_.clear(); }

// The random draws happen in a fixed order, so the same sequence() value and settings give the
// same burst. Adding, removing or reordering a draw changes every later particle. Once the cap is
// reached, the rest of the burst is dropped without drawing.
void ParticleEffect::burst() {
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rotation = t.rotation();
  const float cone = std::clamp(spread, 0.0f, 180.0f) * math::kDegToRad;
  const int n = std::max(0, count);
  for (int i = 0; i < n && particles_.size() < kMaxParticles; ++i) {
    // Uniform over the spherical cap around +Y.
    const float cos_max = std::cos(cone);
    // Equal slices of height on a sphere have equal area, so an even draw of y spreads directions
    // evenly instead of crowding them at the axis. A spread of 60 degrees draws y between 0.5 and
    // 1.
    const float y = 1.0f - next01(seed_) * (1.0f - cos_max);
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const float a = next01(seed_) * 2.0f * math::kPi;
    const Vec3 dir = rotation * Vec3(std::cos(a) * r, y, std::sin(a) * r);
    Particle p;
    p.position = origin;
    // Speed 5 with speed_spread 0.5 gives between 2.5 and 7.5.
    p.velocity = dir * speed * (1.0f + (next01(seed_) * 2.0f - 1.0f) * speed_spread);
    p.age = 0;
    // The floor keeps the lifetime above zero, because color_at() and size_at() divide by it.
    p.lifetime = std::max(0.01f, lifetime * (1.0f + (next01(seed_) * 2.0f - 1.0f) * lifetime_spread));
    p.rotation = next01(seed_) * 360.0f;
    p.spin = 0;
    p.tint = Color(1);
    if (kind == ParticleKind::confetti) {
      p.tint = kConfettiPalette[std::size_t(next01(seed_) * 6.0f) % 6];
      p.spin = (next01(seed_) * 2.0f - 1.0f) * 540.0f;
    } else if (kind == ParticleKind::smoke || kind == ParticleKind::dust) {
      p.spin = (next01(seed_) * 2.0f - 1.0f) * 60.0f;
    }
    particles_.push_back(p);
  }
}

// Bursts come before the stepping, so new particles also age and move by the full dt of this call.
void ParticleEffect::simulate(float dt) {
  if (dt <= 0) return;
  if (playing_) {
    burst_timer_ -= dt;
    while (playing_ && burst_timer_ <= 0) {
      burst();
      ++bursts_done_;
      // Adding the interval keeps the overshoot, so a long step catches up: a timer of 0.1 and a
      // dt of 0.25 give two bursts and leave 0.05. The floor makes the loop end even when the
      // interval is zero.
      burst_timer_ += std::max(0.01f, burst_interval);
      if (!loop && bursts_done_ >= bursts) playing_ = false;
    }
  }
  // Clamped at zero so that strong drag in a long step stops a particle instead of reversing it:
  // drag 2.5 over 0.5 s would give -0.25.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, which is cheap but does not keep the order. The index
      // stays put because the particle moved in has not been stepped yet.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity.y -= gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    ++i;
  }
}

Color ParticleEffect::color_at(const Particle& p) const {
  // simulate() removes particles once age reaches lifetime, so for those still held the ratio
  // stays from 0 up to just under 1.
  return math::lerp(start_color, end_color, p.age / p.lifetime) * p.tint;
}

float ParticleEffect::size_at(const Particle& p) const { return math::lerp(size, end_size, p.age / p.lifetime); }

void ParticleEffect::on_enable() {
  detail::enlist_effect(this);
  if (play_on_enable) play();
}

// Live particles vanish at once, unlike with stop(). The seed is kept, so enabling again continues
// the random sequence.
void ParticleEffect::on_disable() {
  detail::delist_effect(this);
  playing_ = false;
  particles_.clear();
}

// Exposes the authored settings plus play and stop by name; the seed, timer and other running
// state stay unregistered.
TB_COMPONENT(ParticleEffect) {
  t.field("kind", &ParticleEffect::kind);
  t.field("count", &ParticleEffect::count);
  t.field("bursts", &ParticleEffect::bursts);
  t.field("burst_interval", &ParticleEffect::burst_interval);
  t.field("loop", &ParticleEffect::loop);
  t.field("lifetime", &ParticleEffect::lifetime);
  t.field("lifetime_spread", &ParticleEffect::lifetime_spread);
  t.field("speed", &ParticleEffect::speed);
  t.field("speed_spread", &ParticleEffect::speed_spread);
  t.field("spread", &ParticleEffect::spread);
  t.field("gravity", &ParticleEffect::gravity);
  t.field("drag", &ParticleEffect::drag);
  t.field("size", &ParticleEffect::size);
  t.field("end_size", &ParticleEffect::end_size);
  t.field("start_color", &ParticleEffect::start_color);
  t.field("end_color", &ParticleEffect::end_color);
  t.field("play_on_enable", &ParticleEffect::play_on_enable);
  t.method("play", &ParticleEffect::play);
  t.method("stop", &ParticleEffect::stop);
}

}  // namespace tb
