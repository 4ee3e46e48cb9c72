// AnimationState: the skeletal runtime's playback of named animations on numbered tracks. Each
// track plays one TrackEntry (plus queued ones); updating advances track time, applying poses the
// bones and fires each entry's events and Complete at the right moments.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/skeleton_data.h"

namespace tickle {

class Transform;

/// One animation playing (or queued) on a track. Owned by the AnimationState; a pointer to it
/// stays valid while the entry is on its track or queued, and until the end of the update or
/// call that replaced it. Callbacks run on the main thread and may call SetAnimation.
class TrackEntry {
 public:
  using Callback = std::function<void(TrackEntry&)>;
  using EventCallback = std::function<void(TrackEntry&, const AnimationEvent&)>;

  const std::shared_ptr<const AnimationClip>& animation() const { return animation_; }
  const std::string& animationName() const { return animation_->name; }
  int trackIndex() const { return trackIndex_; }
  /// Seconds of one run of the animation (animationEnd - animationStart).
  float duration() const { return animationEnd - animationStart; }
  /// Time of the first event with that name, or 0 if none.
  float EventTime(const std::string& eventName) const;
  /// Current time inside the animation, wrapped for looping entries.
  float AnimationTime() const;
  /// Played through at least once.
  bool IsComplete() const { return trackTime >= duration(); }

  bool loop = false;
  /// Multiplier on the state's time for this entry.
  float timeScale = 1;
  /// Seconds this entry has played (after its timeScale).
  float trackTime = 0;
  float animationStart = 0;
  float animationEnd = 0;
  /// For a queued entry: seconds after the previous entry started at which it takes over.
  float delay = 0;
  /// Crossfade seconds from the entry it replaced (kept for tools; the pose switches at once).
  float mixDuration = 0;

  Callback Start, Interrupt, End, Complete;
  EventCallback Event;

 private:
  friend class AnimationState;
  std::shared_ptr<const AnimationClip> animation_;
  int trackIndex_ = 0;
  float lastTrackTime_ = -1;  // -1: not applied yet, events at 0 fire on the first apply
  std::shared_ptr<TrackEntry> next_;
};

class AnimationState {
 public:
  using Callback = TrackEntry::Callback;
  using EventCallback = TrackEntry::EventCallback;

  AnimationState() = default;
  explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}
  const std::shared_ptr<const SkeletonData>& data() const { return data_; }
  void SetData(std::shared_ptr<const SkeletonData> data);

  /// Replaces the track's entry (its queue is dropped). An unknown name logs an error and returns
  /// null, leaving the track as it was.
  TrackEntry* SetAnimation(int track, const std::string& animationName, bool loop);
  /// Queues an animation after the track's last entry: `delay` seconds after that entry starts,
  /// or when it completes (plus `delay`) for delay <= 0. On an empty track it starts now.
  TrackEntry* AddAnimation(int track, const std::string& animationName, bool loop, float delay);
  /// The track's current entry, or null.
  TrackEntry* GetCurrent(int track) const;
  void ClearTrack(int track);
  void ClearTracks();

  /// Advances every track by `deltaSeconds` times timeScale, starting queued entries when due.
  void Update(float deltaSeconds);
  /// Poses the hierarchy under `root` (tracks in order, higher tracks win) and fires the events
  /// and Complete of every entry since the previous apply.
  void Apply(Transform& root);

  /// Multiplier on every track.
  float timeScale = 1;
  /// Listeners for every entry, called after the entry's own callback.
  Callback Start, Interrupt, End, Complete;
  EventCallback Event;

 private:
  std::shared_ptr<TrackEntry> NewEntry(int track, const std::string& name, bool loop);
  void Replace(int track, std::shared_ptr<TrackEntry> entry);
  void Fire(const Callback TrackEntry::*member, const Callback& global, TrackEntry& e);
  void FireEvents(const std::shared_ptr<TrackEntry>& e);
  const ClipBinding& Binding(const std::shared_ptr<const AnimationClip>& clip, Transform& root);

  std::shared_ptr<const SkeletonData> data_;
  std::vector<std::shared_ptr<TrackEntry>> tracks_;
  std::map<const AnimationClip*, ClipBinding> bindings_;
  const Transform* boundRoot_ = nullptr;
};

}  // namespace tickle
