// Named easing curves: the shape a tween's progress follows between its start and end values.
// Formulas follow the conventions of the tweening library the game was designed with (default
// overshoot/amplitude 1.70158, elastic period in seconds of the tween's duration).
#pragma once

namespace tickle {

class AnimationCurve;

enum class Ease {
  Unset,  // behaves as OutQuad
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  Zero,    // always 1: what a zero-length tween uses so it lands on its end value
  Custom,  // an AnimationCurve
};

/// Default overshoot (Back eases) and amplitude (Elastic eases).
inline constexpr float kDefaultOvershoot = 1.70158f;

/// Name of an ease ("OutQuad"), and the reverse lookup; unknown names give `fallback`.
const char* EaseName(Ease ease);
Ease EaseFromName(const char* name, Ease fallback = Ease::OutQuad);

namespace EaseManager {
/// Eased progress (0 at time 0, 1 at time == duration; Back/Elastic leave [0,1] in between) of
/// `time` seconds into a curve of `duration` seconds. `overshootOrAmplitude` is the Back
/// overshoot or the Elastic amplitude; `period` is the Elastic period in seconds (0 = default).
/// `curve` is used for Ease::Custom (its time axis is scaled to the last key's time; null gives
/// linear progress). Unset and unknown eases behave as OutQuad.
float Evaluate(Ease ease, float time, float duration,
               float overshootOrAmplitude = kDefaultOvershoot, float period = 0,
               const AnimationCurve* curve = nullptr);
}  // namespace EaseManager

}  // namespace tickle
