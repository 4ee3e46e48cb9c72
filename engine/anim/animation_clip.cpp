// AnimationClip: curve evaluation and applying a pose to a hierarchy.
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace tickle {

// Times outside the keys are clamped first, so the binary search below only has to handle times
// between two keys. That search needs `keys` sorted by time, which AnimationClip::Finish takes
// care of. A curve without keys reads 0.
float ClipCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  // NaN compares false both ways: it reads the first value like any time before the keys.
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // First key strictly after `time`; the one before it starts the segment.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const ClipKey& k) { return t < k.time; });
  if (next == keys.begin() || next == keys.end()) return keys.back().value;  // unsorted keys
  const ClipKey& b = *next;
  const ClipKey& a = *(next - 1);
  const float span = b.time - a.time;
  // A constant curve holds the value of the key before `time`. The `span` test keeps the division
  // below from dividing by zero.
  if (interpolation == CurveInterpolation::Constant || span <= 0) return a.value;
  // `u` is the fraction of the segment already passed: with keys (1 s, 10) and (3 s, 20), time 1.5
  // gives u = 0.25 and a linear value of 12.5.
  const float u = (time - a.time) / span;
  if (interpolation == CurveInterpolation::Linear) return a.value + (b.value - a.value) * u;
  const float u2 = u * u, u3 = u2 * u;
  // Cubic Hermite weights. At u = 0 only h00 is 1 and at u = 1 only h01 is, so the curve passes
  // through both keys. Tangents are per second while `u` runs from 0 to 1, hence the factor
  // `span`. Halfway, the weights are 0.5, 0.125, 0.5 and -0.125.
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u;
  const float h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

// A length that is zero, negative or not finite, or a time that is not finite, gives 0, so fmod
// and Clamp get usable numbers.
float AnimationClip::WrapTime(float time) const {
  if (!(length > 0) || !std::isfinite(length) || !std::isfinite(time)) return 0;
  if (loop) {
    // fmod keeps the sign of `time`, so negative times need shifting: with length 2, time 5 gives
    // 1, and -0.5 stays -0.5 and becomes 1.5.
    float t = std::fmod(time, length);
    return t < 0 ? t + length : t;
  }
  return Mathf::Clamp(time, 0.0f, length);
}

const AnimationEvent* AnimationClip::FindEvent(const std::string& functionName) const {
  for (const AnimationEvent& e : events)
    if (e.functionName == functionName) return &e;
  return nullptr;
}

// Must run after the last key and event are added, because Evaluate and StepString search by time.
// The sorts are stable, so entries with equal times keep the order they were added in.
void AnimationClip::Finish() {
  float end = 0;
  for (ClipTrack& t : tracks) {
    for (ClipCurve& c : t.channels) {
      std::stable_sort(c.keys.begin(), c.keys.end(),
                       [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
      if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
    }
    std::stable_sort(
        t.stringKeys.begin(), t.stringKeys.end(),
        [](const ClipStringKey& a, const ClipStringKey& b) { return a.time < b.time; });
    if (!t.stringKeys.empty()) end = std::max(end, t.stringKeys.back().time);
  }
  std::stable_sort(
      events.begin(), events.end(),
      [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  if (!events.empty()) end = std::max(end, events.back().time);
  // The length only grows: 1 s with a last key at 1.5 s becomes 1.5, while 2 s stays 2 and the
  // last values are held to the end.
  length = std::max(length, end);
}

namespace {

Vector3 Channels3(const ClipTrack& track, Vector3 current, float time) {
  for (int i = 0; i < 3; ++i)
    if (track.Has(i)) current[i] = track.channels[i].Evaluate(time);
  return current;
}

// The returned pointer points into `keys`. With keys at 0 and 0.5, time 0.5 already gives the
// second string, and times before the first key give the first.
const std::string* StepString(const std::vector<ClipStringKey>& keys, float time) {
  if (keys.empty()) return nullptr;
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const ClipStringKey& k) { return t < k.time; });
  return next == keys.begin() ? &keys.front().value : &(next - 1)->value;
}

void ApplyTrack(const ClipTrack& track, GameObject& go, float time) {
  Transform& t = *go.transform();
  switch (track.kind) {
    case ClipTrackKind::LocalPosition:
      t.SetLocalPosition(Channels3(track, t.localPosition(), time));
      break;
    case ClipTrackKind::LocalEulerAngles: {
      // Reading Euler angles back from the rotation only when some axis is not animated keeps a
      // fully animated rotation free of decomposition round-off.
      const Vector3 current = (track.channelMask & 7) == 7 ? Vector3{} : t.localEulerAngles();
      t.SetLocalEulerAngles(Channels3(track, current, time));
      break;
    }
    case ClipTrackKind::LocalScale:
      t.SetLocalScale(Channels3(track, t.localScale(), time));
      break;
    case ClipTrackKind::Color:
      if (Renderer* r = go.GetComponent<Renderer>()) {
        Color c = r->color();
        // Lines up channel numbers 0 to 3 with the colour's members; channels that are not
        // animated keep what was read from the renderer.
        float* parts[4] = {&c.r, &c.g, &c.b, &c.a};
        for (int i = 0; i < 4; ++i)
          if (track.Has(i)) *parts[i] = track.channels[i].Evaluate(time);
        r->SetColor(c);
      }
      break;
    case ClipTrackKind::Active: {
      const bool active = track.channels[0].Evaluate(time) > 0.5f;
      // SetActive is called only on a change, not on every sample.
      if (go.activeSelf() != active) go.SetActive(active);
      break;
    }
    case ClipTrackKind::Sprite:
      if (auto* r = go.GetComponent<SpriteRenderer>()) {
        if (const std::string* s = StepString(track.stringKeys, time)) r->sprite = *s;
      }
      break;
  }
}

GameObject* FindTarget(Transform& root, const std::string& path) {
  if (path.empty()) return root.gameObject();
  Transform* t = root.Find(path);
  return t ? t->gameObject() : nullptr;
}

}  // namespace

// Tracks are applied in list order, and one whose path finds nothing is skipped without a message.
void AnimationClip::SampleAt(Transform& root, float time) const {
  for (const ClipTrack& track : tracks)
    if (GameObject* go = FindTarget(root, track.path)) ApplyTrack(track, *go, time);
}

ClipBinding::ClipBinding(std::shared_ptr<const AnimationClip> clip, Transform& root)
    : clip_(std::move(clip)) {
  // Tests the member, since the parameter has been moved from. Without a clip there are no
  // targets, and Sample does nothing.
  if (!clip_) return;
  targets_.reserve(clip_->tracks.size());
  // Tracks whose target is not found still get an empty entry, because Sample pairs targets_[i]
  // with tracks[i] by index.
  for (const ClipTrack& track : clip_->tracks) targets_.emplace_back(FindTarget(root, track.path));
}

void ClipBinding::Sample(float time) const {
  if (!clip_) return;
  for (size_t i = 0; i < targets_.size(); ++i)
    if (GameObject* go = targets_[i].get()) ApplyTrack(clip_->tracks[i], *go, time);
}

}  // namespace tickle
