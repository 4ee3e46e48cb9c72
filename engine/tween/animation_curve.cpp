// Curve evaluation: cubic Hermite between neighbouring keys, with the segment length scaling the
// tangents so they stay in value-per-time units.
#include "engine/tween/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace tickle {

// Keeps keys in time order and interpolates between the two around a given time. The constructors
// sort what they get and AddKey inserts in place, which lets Evaluate find the segment by binary
// search. The factories only choose keys and tangents; the shape itself comes from Evaluate.
AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {
  Sort();
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  Sort();
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero below, so a single key holding v0 is returned.
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, 0, slope}, Keyframe{t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({Keyframe{t0, value, 0, 0}, Keyframe{t1, value, 0, 0}});
}

// Stable, so keys at the same time keep their given order; the curve jumps there and goes on from
// the last of them.
void AnimationCurve::Sort() {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Replacing overwrites the tangents too. Adding time 1.5 to keys at 0, 1 and 2 returns index 2.
int AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) {
    *it = key;
  } else {
    it = keys_.insert(it, key);
  }
  return int(it - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  // Keys loaded from content are expected sorted; an unsorted list still never reads outside.
  if (next == keys_.begin()) return keys_.front().value;
  // A NaN time also ends up here, as it fails every comparison.
  if (next == keys_.end()) return keys_.back().value;
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  const float dt = k1.time - k0.time;
  if (dt <= 0) return k1.value;
  // Checked before the formula, where infinity times a zero weight would give NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  const float s = (time - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // For Linear(0, 0, 2, 10) at time 1: s = 0.5, the value terms give 5, and the tangent terms,
  // +1.25 and -1.25, cancel.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace tickle
