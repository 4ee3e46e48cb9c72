// AnimationCurve: a keyframed float curve with Hermite segments (time, value and the in/out
// tangents of each key), used as a custom tween ease and by content that draws curves.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/io/registered.h"

namespace tickle {

struct Keyframe {
  float time = 0;
  float value = 0;
  /// Slopes (value per unit of time) arriving at and leaving the key. An infinite tangent makes
  /// the segment stepped: it holds the left key's value until the next key.
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// A smooth S from (t0, v0) to (t1, v1) with flat ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  /// A flat line at `value` over [t0, t1].
  static AnimationCurve Constant(float t0, float t1, float value);

  /// Inserts a key keeping keys sorted by time; a key at an existing time replaces it.
  /// Returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return int(keys_.size()); }

  /// Value at `time`. Before the first key and after the last the end values hold (clamped
  /// ends); an empty curve gives 0. Keys are expected in time order (content writes them so).
  float Evaluate(float time) const;

 private:
  TICKLE_REGISTERED(AnimationCurve);
  void Sort();
  std::vector<Keyframe> keys_;
};

}  // namespace tickle
