// AnimationState: track bookkeeping, event and Complete timing, and posing through clip bindings.
#include "engine/anim/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace tickle {

namespace {
// A single huge step walks at most this many loop cycles of events.
constexpr int kMaxStateEventCycles = 64;
}  // namespace

// An event keyed at 0 and a missing event both return 0, so the result alone cannot tell them
// apart.
float TrackEntry::EventTime(const std::string& eventName) const {
  const AnimationEvent* e = animation_->FindEvent(eventName);
  return e ? e->time : 0.0f;
}

// Looping entries wrap inside the window from animationStart to animationEnd: with a window of 1
// to 3 and trackTime 5, the result is 1 + fmod(5, 2) = 2. Other entries hold at animationEnd once
// they have played through.
float TrackEntry::AnimationTime() const {
  const float d = duration();
  if (loop) return d > 0 ? animationStart + std::fmod(trackTime, d) : animationStart;
  return std::min(trackTime + animationStart, animationEnd);
}

// Tracks are cleared first, so End callbacks still see the old data. The bindings are keyed by
// clip address and belong to the old data's clips, so they go too.
void AnimationState::SetData(std::shared_ptr<const SkeletonData> data) {
  ClearTracks();
  data_ = std::move(data);
  bindings_.clear();
}

// Builds an entry without touching the tracks, so a failed lookup leaves playback as it was. The
// window starts out as the whole clip.
std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, const std::string& name,
                                                     bool loop) {
  std::shared_ptr<const AnimationClip> clip = data_ ? data_->FindAnimation(name) : nullptr;
  if (!clip) {
    Log::Error("[anim] AnimationState" + (data_ ? " of \"" + data_->name + "\"" : std::string()) +
               ": no animation \"" + name + "\"");
    return nullptr;
  }
  auto e = std::make_shared<TrackEntry>();
  e->animation_ = std::move(clip);
  e->trackIndex_ = track;
  e->loop = loop;
  e->animationEnd = e->animation_->length;
  return e;
}

// The entry's own callback runs before the state-wide one. Callers hold a shared_ptr to the entry,
// because a callback may take it off its track.
void AnimationState::Fire(const Callback TrackEntry::*member, const Callback& global,
                          TrackEntry& e) {
  // Copies: a callback may replace the entry or the listener it is running from.
  if (Callback own = e.*member) own(e);
  if (Callback all = global) all(e);
}

void AnimationState::Replace(int track, std::shared_ptr<TrackEntry> entry) {
  if (track >= int(tracks_.size())) tracks_.resize(track + 1);
  std::shared_ptr<TrackEntry> old = tracks_[track];
  // The new entry is in place before any callback runs, so GetCurrent inside Interrupt or End
  // already returns it.
  tracks_[track] = entry;
  if (old) {
    old->next_.reset();
    if (entry) entry->mixDuration = data_->GetMix(old->animationName(), entry->animationName());
    Fire(&TrackEntry::Interrupt, Interrupt, *old);
    Fire(&TrackEntry::End, End, *old);
  }
  // An Interrupt or End callback may have put something else on the track; then this entry never
  // became audible to listeners, and its Start is skipped.
  if (entry && tracks_[track] == entry) Fire(&TrackEntry::Start, Start, *entry);
}

TrackEntry* AnimationState::SetAnimation(int track, const std::string& animationName, bool loop) {
  if (track < 0) return nullptr;
  std::shared_ptr<TrackEntry> e = NewEntry(track, animationName, loop);
  if (!e) return nullptr;
  Replace(track, e);
  return e.get();
}

TrackEntry* AnimationState::AddAnimation(int track, const std::string& animationName, bool loop,
                                         float delay) {
  if (track < 0) return nullptr;
  TrackEntry* last = GetCurrent(track);
  if (!last) {
    TrackEntry* e = SetAnimation(track, animationName, loop);
    if (e) e->delay = std::max(delay, 0.0f);
    return e;
  }
  std::shared_ptr<TrackEntry> e = NewEntry(track, animationName, loop);
  if (!e) return nullptr;
  while (last->next_) last = last->next_.get();
  // The delay is compared with the previous entry's trackTime, so it is in scaled seconds. With a
  // duration of 2 and a delay of -0.5 the takeover comes at 1.5; the clamp stops a large negative
  // delay from going below 0. For a looping entry the duration is a single cycle.
  e->delay = delay <= 0 ? std::max(last->duration() + delay, 0.0f) : delay;
  e->mixDuration = data_->GetMix(last->animationName(), e->animationName());
  last->next_ = e;
  return e.get();
}

TrackEntry* AnimationState::GetCurrent(int track) const {
  return track >= 0 && track < int(tracks_.size()) ? tracks_[track].get() : nullptr;
}

// The slot is emptied before End fires, so a callback sees a free track and may start a new
// animation on it. The local pointer keeps the old entry alive meanwhile. Interrupt is not fired
// here.
void AnimationState::ClearTrack(int track) {
  if (track < 0 || track >= int(tracks_.size()) || !tracks_[track]) return;
  std::shared_ptr<TrackEntry> old = std::move(tracks_[track]);
  tracks_[track].reset();
  old->next_.reset();
  Fire(&TrackEntry::End, End, *old);
}

void AnimationState::ClearTracks() {
  for (int i = 0; i < int(tracks_.size()); ++i) ClearTrack(i);
  tracks_.clear();
}

// Events keyed at time t fire when last < t <= now (the first apply counts t = 0). On a loop wrap
// the order is: the events up to the end, Complete, then the events of the next cycle.
void AnimationState::FireEvents(const std::shared_ptr<TrackEntry>& e) {
  const float prev = e->lastTrackTime_;
  const float now = e->trackTime;
  // The mark moves before any callback runs, so a nested update cannot fire the same span twice.
  // It also follows time backwards, so events crossed again later fire again.
  e->lastTrackTime_ = now;
  if (now <= prev) return;
  const AnimationClip& clip = *e->animation_;
  const float d = e->duration();
  const int track = e->trackIndex_;
  auto stillCurrent = [&] { return GetCurrent(track) == e.get(); };
  auto fireEvent = [&](const AnimationEvent& ev) {
    if (TrackEntry::EventCallback own = e->Event) own(*e, ev);
    if (EventCallback all = Event) all(*e, ev);
  };
  // Converts each event to track time: with animationStart 1 and a cycle starting at 2, an event
  // at 1.5 falls at 2.5. Events outside the entry's window are skipped. Returns false once a
  // callback has taken the entry off its track, and the caller must then stop.
  auto eventsIn = [&](float offset, float lo, float hi) {
    for (const AnimationEvent& ev : clip.events) {
      const float at = offset + ev.time - e->animationStart;
      if (ev.time < e->animationStart || ev.time > e->animationEnd) continue;
      if (at > lo && at <= hi) {
        fireEvent(ev);
        if (!stillCurrent()) return false;
      }
    }
    return true;
  };
  // Zero-length loops come here too, since the cycle arithmetic below divides by d. Complete fires
  // once, in the step that crosses d: with d = 2, going from 1.9 to 2.1 fires it and later steps
  // do not.
  if (!e->loop || d <= 0) {
    if (!eventsIn(0, prev, std::min(now, d))) return;
    if (prev < d && d <= now) Fire(&TrackEntry::Complete, Complete, *e);
    return;
  }
  const int first = prev < 0 ? 0 : int(std::floor(prev / d));
  // With d = 2, a step from 1.5 to 4.5 walks cycles 0 to 2 and fires Complete at 2 and at 4.
  // Cycles beyond the cap are dropped for good, because lastTrackTime_ is already at the new time.
  const int last = std::min(int(std::floor(now / d)), first + kMaxStateEventCycles);
  for (int c = first; c <= last; ++c) {
    const float start = float(c) * d;
    if (!eventsIn(start, prev, now)) return;
    const float end = start + d;
    if (prev < end && end <= now) {
      Fire(&TrackEntry::Complete, Complete, *e);
      if (!stillCurrent()) return;
    }
  }
}

void AnimationState::Update(float deltaSeconds) {
  for (int i = 0; i < int(tracks_.size()); ++i) {
    std::shared_ptr<TrackEntry> e = tracks_[i];
    if (!e) continue;
    e->trackTime += deltaSeconds * timeScale * e->timeScale;
    std::shared_ptr<TrackEntry> next = e->next_;
    if (next && e->trackTime >= next->delay) {
      const float overflow = e->trackTime - next->delay;
      // Stops the outgoing entry exactly at the handover, so its events up to that moment fire and
      // later ones do not. With a delay of 2 and trackTime 2.3, the next entry begins at 0.3.
      e->trackTime = next->delay;
      FireEvents(e);
      // Event callbacks may have changed the track or its queue; the handover is then no longer
      // valid.
      if (GetCurrent(i) != e.get() || e->next_ != next) continue;
      e->next_.reset();
      next->next_ = nullptr;
      Replace(i, next);
      if (GetCurrent(i) != next.get()) continue;
      next->trackTime = overflow;
      FireEvents(next);
      continue;
    }
    FireEvents(e);
  }
}

// Keeps one binding per clip for a single root; posing another root discards them all. The
// reference holds until the root changes or SetData is called.
const ClipBinding& AnimationState::Binding(const std::shared_ptr<const AnimationClip>& clip,
                                           Transform& root) {
  if (boundRoot_ != &root) {
    bindings_.clear();
    boundRoot_ = &root;
  }
  auto it = bindings_.find(clip.get());
  if (it == bindings_.end()) it = bindings_.emplace(clip.get(), ClipBinding(clip, root)).first;
  return it->second;
}

// Only poses, at the time Update last reached; time and events do not move here.
void AnimationState::Apply(Transform& root) {
  for (size_t i = 0; i < tracks_.size(); ++i) {
    std::shared_ptr<TrackEntry> e = tracks_[i];
    if (!e) continue;
    Binding(e->animation_, root).Sample(e->AnimationTime());
  }
}

}  // namespace tickle
