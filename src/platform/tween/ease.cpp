/*
 * Turns a tween's linear progress t, from 0 to 1, into eased progress with one switch over the
 * curves. The functions are pure and share no state. The in-out curves squeeze the in shape into
 * the first half of t and the out shape into the second, meeting at 0.5. The back and elastic
 * curves leave the 0 to 1 range on the way, so results must not be taken as bounded.
 */
#include <algorithm>
#include <cmath>

#include "platform/tween/tween.h"

namespace tb {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas, each shifted to touch 1 where it meets the next. The second, for example, dips
// to 0.75 at t = 1.5 / 2.75 and is back at 1 by 2 / 2.75.
float out_bounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The power curves share one shape: in is t^p, out mirrors it, in-out joins the two halves.
float in_pow(float t, int p) { return std::pow(t, float(p)); }
float out_pow(float t, int p) { return 1 - std::pow(1 - t, float(p)); }
float in_out_pow(float t, int p) {
  // The factor 2^(p-1) brings the first half to 0.5 at the middle: for p = 3, 4 * 0.125 = 0.5.
  return t < 0.5f ? std::pow(2.0f, float(p - 1)) * std::pow(t, float(p))
                  : 1 - std::pow(-2 * t + 2, float(p)) / 2;
}

}  // namespace

float ease(Ease curve, float t) {
  switch (curve) {
    case Ease::linear: return t;
    case Ease::in_sine: return 1 - std::cos(t * kPi / 2);
    case Ease::out_sine: return std::sin(t * kPi / 2);
    case Ease::in_out_sine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::in_quad: return in_pow(t, 2);
    case Ease::out_quad: return out_pow(t, 2);
    case Ease::in_out_quad: return in_out_pow(t, 2);
    case Ease::in_cubic: return in_pow(t, 3);
    case Ease::out_cubic: return out_pow(t, 3);
    case Ease::in_out_cubic: return in_out_pow(t, 3);
    case Ease::in_quart: return in_pow(t, 4);
    case Ease::out_quart: return out_pow(t, 4);
    case Ease::in_out_quart: return in_out_pow(t, 4);
    case Ease::in_quint: return in_pow(t, 5);
    case Ease::out_quint: return out_pow(t, 5);
    case Ease::in_out_quint: return in_out_pow(t, 5);
    // The exponential curves never quite reach their ends on their own.
    case Ease::in_expo: return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    // Without the test, t = 1 would give 1 - 2^-10, about 0.999, and the tween would stop short.
    case Ease::out_expo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::in_out_expo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    // The max keeps a t slightly above 1 from giving the root of a negative number, which is NaN.
    case Ease::in_circ: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Ease::out_circ: return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
    case Ease::in_out_circ:
      return t < 0.5f ? (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2
                      : (std::sqrt(std::max(0.0f, 1 - (-2 * t + 2) * (-2 * t + 2))) + 1) / 2;
    // Dips to about -0.1 near t = 0.42 before rising to 1.
    case Ease::in_back: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::out_back: {
      const float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::in_out_back:
      return t < 0.5f ? (4 * t * t * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                      : ((2 * t - 2) * (2 * t - 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::in_elastic:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      // A sine with a period of 0.3 in t, inside an envelope that doubles every 0.1.
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::out_elastic:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::in_out_elastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      const float s = std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f));
      return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * s) / 2 : (std::pow(2.0f, -20 * t + 10) * s) / 2 + 1;
    }
    case Ease::in_bounce: return 1 - out_bounce(1 - t);
    case Ease::out_bounce: return out_bounce(t);
    case Ease::in_out_bounce:
      return t < 0.5f ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the cases, which is treated as linear.
  return t;
}

}  // namespace tb
