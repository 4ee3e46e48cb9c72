// AnimationClip: keyframed curves on the transforms, activity, sprites and colours of an animated
// hierarchy, addressed by paths relative to the animated object, plus timed events. Clips are
// immutable once loaded and shared (std::shared_ptr<const AnimationClip>); the JSON format is in
// engine/anim/README.md.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tickle {

class Transform;
class GameObject;

enum class CurveInterpolation : uint8_t {
  Constant,  // holds each key's value until the next key (steps)
  Linear,    // straight lines between keys
  Hermite,   // cubic through the keys using their in/out tangents (value per second)
};

struct ClipKey {
  float time = 0;  // seconds from the start of the clip
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

/// One animated number over time. Before the first key it reads the first value, after the last
/// key the last value.
struct ClipCurve {
  std::vector<ClipKey> keys;  // sorted by time
  CurveInterpolation interpolation = CurveInterpolation::Linear;
  float Evaluate(float time) const;
};

struct ClipStringKey {
  float time = 0;
  std::string value;
};

/// What a track animates on its target object.
enum class ClipTrackKind : uint8_t {
  LocalPosition,     // channels x, y, z
  LocalEulerAngles,  // channels x, y, z, degrees
  LocalScale,        // channels x, y, z
  Color,             // channels r, g, b, a of the object's Renderer
  Active,            // channel 0: the object is active when the value is > 0.5 (steps)
  Sprite,            // stringKeys: the object's SpriteRenderer sprite (steps)
};

/// All curves of one kind on one object. Channels left out keep the object's current value.
struct ClipTrack {
  std::string path;  // "" = the animated object itself, else "Child/Grandchild"
  ClipTrackKind kind = ClipTrackKind::LocalPosition;
  std::array<ClipCurve, 4> channels;
  uint8_t channelMask = 0;  // bit i set: channels[i] is animated
  std::vector<ClipStringKey> stringKeys;
  bool Has(int channel) const { return (channelMask >> channel) & 1; }
};

/// A call to a named method of the components on the animated object, `time` seconds into the
/// clip, with optional arguments.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

class AnimationClip {
 public:
  std::string name;
  /// Seconds; at least the time of the last key or event.
  float length = 0;
  /// Wraps around when played past its end; otherwise holds its last frame.
  bool loop = false;
  std::vector<ClipTrack> tracks;
  /// Sorted by time.
  std::vector<AnimationEvent> events;

  /// Time inside the clip for a playback time: wrapped into [0, length) when looping, else
  /// clamped to [0, length].
  float WrapTime(float time) const;
  /// Applies the pose at `time` (already wrapped) to `root`'s hierarchy, looking paths up each
  /// call. Animators keep a ClipBinding instead.
  void SampleAt(Transform& root, float time) const;
  /// First event with that function name, or null.
  const AnimationEvent* FindEvent(const std::string& functionName) const;

  /// Sorts keys and events, and sets length to cover every key and event when it is shorter.
  void Finish();
};

/// A clip's tracks resolved against one animated hierarchy: the target of each track is found once
/// and kept as a weak reference. Rebind after changing the hierarchy under the animated object.
class ClipBinding {
 public:
  ClipBinding() = default;
  ClipBinding(std::shared_ptr<const AnimationClip> clip, Transform& root);
  const AnimationClip* clip() const { return clip_.get(); }
  /// Applies the pose at clip time `time` (already wrapped). Tracks whose target is missing or
  /// gone are skipped.
  void Sample(float time) const;

 private:
  std::shared_ptr<const AnimationClip> clip_;
  std::vector<Ref<GameObject>> targets_;  // one per track
};

}  // namespace tickle
