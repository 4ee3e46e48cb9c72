// Ease formulas. Everything is computed in float like the original library, so eased values
// match it to the last few ulps.
#include "engine/tween/ease.h"

#include <cmath>
#include <cstring>

#include "engine/tween/animation_curve.h"

namespace tickle {

namespace {

// Maps elapsed time to eased progress and translates eases to and from their names.
// EaseManager::Evaluate scales time to t, 0..1 over the duration, and u, 0..2, then one switch
// case applies the formula; the bounce and elastic cases share the helpers below. In the InOut
// cases the two halves meet at 0.5. Nothing is kept between calls, so a result depends on the
// arguments alone.
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas, each touching 1 where the next begins; 7.5625 is 2.75 squared, which makes the
// first reach 1 at t = 1/2.75. For t = 0.5 the second applies: 0.5 - 1.5/2.75 is about -0.04545,
// and 7.5625 x 0.002066 + 0.75 gives about 0.7656.
float OutBounce(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// OutBounce turned half a turn: at 0.5 it gives 1 - 0.7656 = 0.2344.
float InBounce(float t) {
  return 1 - OutBounce(1 - t);
}

// Shared elastic set-up: a period of zero takes `defaultFactor` of the duration; an amplitude
// below 1 is raised to 1 (then the phase shift is a quarter period).
void ElasticSetup(float duration, float defaultFactor, float& amplitude, float& period,
                  float& shift) {
  if (period == 0) period = duration * defaultFactor;
  // Amplitudes below 1 must be raised, because asin(1 / amplitude) is undefined for them.
  if (amplitude < 1) {
    amplitude = 1;
    shift = period / 4;
  } else {
    // This shift makes amplitude x sin(shift x 2pi / period) equal 1, so the wave cancels the
    // constant term where the curve starts. With amplitude 1.70158 the shift is about a tenth of
    // the period.
    shift = period / kTwoPi * std::asin(1 / amplitude);
  }
}

struct NamedEase {
  Ease ease;
  const char* name;
};

// Both lookups scan this table, so row order is free, but a new ease needs a row or EaseName
// reports it as "OutQuad".
constexpr NamedEase kNames[] = {
    {Ease::Unset, "Unset"},
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
    {Ease::Zero, "Zero"},
    {Ease::Custom, "Custom"},
};

}  // namespace

const char* EaseName(Ease ease) {
  for (const auto& n : kNames)
    if (n.ease == ease) return n.name;
  return "OutQuad";
}

Ease EaseFromName(const char* name, Ease fallback) {
  if (!name) return fallback;
  // The match is exact and case-sensitive.
  for (const auto& n : kNames)
    if (std::strcmp(n.name, name) == 0) return n.ease;
  return fallback;
}

float EaseManager::Evaluate(Ease ease, float time, float duration, float s, float period,
                            const AnimationCurve* curve) {
  // Tested before the divisions below, and for every ease, so a zero-length tween lands on its end
  // value.
  if (ease == Ease::Zero || duration <= 0) return 1;
  const float t = time / duration;
  const float u = time / (duration * 0.5f);  // InOut variants: 0..2 over the duration
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine:
      return std::sin(t * kHalfPi);
    case Ease::InOutSine:
      return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad: {
      if (u < 1) return 0.5f * u * u;
      // Shifted by 1 so the second half starts at v = 0: u = 1 gives 0.5, u = 1.5 gives 0.875 and
      // u = 2 gives 1.
      const float v = u - 1;
      return -0.5f * (v * (v - 2) - 1);
    }
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float v = t - 1;
      return v * v * v + 1;
    }
    case Ease::InOutCubic: {
      if (u < 1) return 0.5f * u * u * u;
      const float v = u - 2;
      return 0.5f * (v * v * v + 2);
    }
    case Ease::InQuart:
      return t * t * t * t;
    case Ease::OutQuart: {
      const float v = t - 1;
      return -(v * v * v * v - 1);
    }
    case Ease::InOutQuart: {
      if (u < 1) return 0.5f * u * u * u * u;
      const float v = u - 2;
      return -0.5f * (v * v * v * v - 2);
    }
    case Ease::InQuint:
      return t * t * t * t * t;
    case Ease::OutQuint: {
      const float v = t - 1;
      return v * v * v * v * v + 1;
    }
    case Ease::InOutQuint: {
      if (u < 1) return 0.5f * u * u * u * u * u;
      const float v = u - 2;
      return 0.5f * (v * v * v * v * v + 2);
    }
    case Ease::InExpo:
      // The power is 2^-10 at time 0, about 0.001, so the start needs its own case to be exactly
      // 0. OutExpo has the same gap at its end.
      return time == 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
    case Ease::OutExpo:
      return time == duration ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (time == 0) return 0;
      if (time == duration) return 1;
      if (u < 1) return 0.5f * std::pow(2.0f, 10 * (u - 1));
      return 0.5f * (2 - std::pow(2.0f, -10 * (u - 1)));
    case Ease::InCirc:
      // The root needs t within -1..1; a time past the duration yields NaN.
      return -(std::sqrt(1 - t * t) - 1);
    case Ease::OutCirc: {
      const float v = t - 1;
      return std::sqrt(1 - v * v);
    }
    case Ease::InOutCirc: {
      if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
      const float v = u - 2;
      return 0.5f * (std::sqrt(1 - v * v) + 1);
    }
    case Ease::InElastic: {
      if (time == 0) return 0;
      if (t == 1) return 1;
      // Local copies, since ElasticSetup overwrites them with the defaults it chooses.
      float a = s, p = period, k = 0;
      ElasticSetup(duration, 0.3f, a, p, k);
      const float w = t - 1;
      return -(a * std::pow(2.0f, 10 * w) * std::sin((w * duration - k) * kTwoPi / p));
    }
    case Ease::OutElastic: {
      if (time == 0) return 0;
      if (t == 1) return 1;
      float a = s, p = period, k = 0;
      ElasticSetup(duration, 0.3f, a, p, k);
      // t is turned back into seconds because the period is in seconds. With duration 1, amplitude
      // 1 and period 0, the period becomes 0.3 and the shift 0.075; t = 0.15 then gives 2^-1.5 x 1
      // + 1, about 1.354.
      return a * std::pow(2.0f, -10 * t) * std::sin((t * duration - k) * kTwoPi / p) + 1;
    }
    case Ease::InOutElastic: {
      if (time == 0) return 0;
      if (u == 2) return 1;
      float a = s, p = period, k = 0;
      ElasticSetup(duration, 0.45f, a, p, k);
      const float w = u - 1;
      if (u < 1)
        return -0.5f * (a * std::pow(2.0f, 10 * w) * std::sin((w * duration - k) * kTwoPi / p));
      return a * std::pow(2.0f, -10 * w) * std::sin((w * duration - k) * kTwoPi / p) * 0.5f + 1;
    }
    case Ease::InBack:
      // Negative while t is below s / (s + 1), about 0.63 for the default overshoot; s = 0 leaves
      // a plain cubic.
      return t * t * ((s + 1) * t - s);
    case Ease::OutBack: {
      const float w = t - 1;
      return w * w * ((s + 1) * w + s) + 1;
    }
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, which would shrink the dip; with the default overshoot the
      // larger factor keeps it near 0.1, as in InBack.
      const float s2 = s * 1.525f;
      if (u < 1) return 0.5f * (u * u * ((s2 + 1) * u - s2));
      const float w = u - 2;
      return 0.5f * (w * w * ((s2 + 1) * w + s2) + 2);
    }
    case Ease::InBounce:
      return InBounce(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      // Each half plays a full bounce at double speed: t = 0.25 gives 0.2344 x 0.5, about 0.117.
      if (t < 0.5f) return InBounce(t * 2) * 0.5f;
      return OutBounce(t * 2 - 1) * 0.5f + 0.5f;
    case Ease::Custom: {
      // The length test also protects back(), which must not be called on an empty key list.
      if (!curve || curve->length() == 0) return t;
      const float curveLength = curve->keys().back().time;
      // With the last key at 2 seconds, t = 0.5 samples the curve at 1.
      return curve->Evaluate(t * curveLength);
    }
    case Ease::Unset:
    case Ease::OutQuad:
    default:
      return -t * (t - 2);
  }
}

}  // namespace tickle
