/*
 * Keeps a fixed table of voices whose index doubles as the voice number given to the backend.
 * Start fills a slot and returns its index with a fresh generation, and later calls act on a
 * handle only while that generation still matches. Whether a voice plays is worked out from the
 * game clock and its source, never asked of the backend. Slots that ran out stay marked active
 * until Start, Render or a stop call releases them.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"

namespace tickle {

AudioSystem::AudioSystem(World& world)
    : world_(world), backend_(std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  for (Voice& v : voices_)
    if (v.active) Release(v, true);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  // -1 lies outside the 0..1 range of VolumeOf, so the next Render sends every live voice's volume
  // to the new backend.
  for (Voice& v : voices_) v.sentVolume = -1;
}

bool AudioSystem::Live(const Voice& v) const {
  return v.active && (v.loop || world_.unscaledTime() < v.endsAt) && v.source.get() != nullptr;
}

float AudioSystem::VolumeOf(const AudioSource& source, float scale) {
  // The clamp follows the product: volume 0.5 with scale 1.5 gives 0.75, while 0.8 with 1.5 is
  // held at 1.
  return source.mute ? 0.0f : std::clamp(source.volume * scale, 0.0f, 1.0f);
}

void AudioSystem::Release(Voice& v, bool stopBackend) {
  // The voice number comes from the element's address, so `v` must be a reference into voices_,
  // never a copy.
  if (stopBackend) backend_->Stop(int(&v - voices_.data()));
  v.active = false;
  v.clip.reset();
  v.source = Ref<AudioSource>();
}

VoiceHandle AudioSystem::Start(AudioSource* source, const std::shared_ptr<const AudioClip>& clip,
                               float scale, bool loop) {
  if (!source || !clip || !clip->playable()) return {};
  Voice* slot = nullptr;
  for (Voice& v : voices_) {
    if (v.active && !Live(v)) Release(v, false);
    if (!v.active && !slot) slot = &v;
  }
  if (!slot) {
    for (Voice& v : voices_)
      if (!v.loop && (!slot || v.startedAt < slot->startedAt)) slot = &v;
    // Reached with no slot only when every voice is live and looping; the new sound is then
    // refused.
    if (!slot) return {};
    Release(*slot, true);
  }
  const double now = world_.unscaledTime();
  slot->source = source;
  slot->clip = clip;
  slot->startedAt = now;
  slot->endsAt = now + clip->length();
  slot->scale = scale;
  slot->loop = loop;
  slot->active = true;
  slot->generation = nextGeneration_++;
  // Recorded as already sent, so Render stays quiet until the volume really changes.
  slot->sentVolume = VolumeOf(*source, scale);
  backend_->Start(int(slot - voices_.data()), clip, slot->sentVolume, loop);
  return {uint32_t(slot - voices_.data()), slot->generation};
}

void AudioSystem::Stop(VoiceHandle h) {
  if (!h || h.index >= voices_.size()) return;
  Voice& v = voices_[h.index];
  if (v.active && v.generation == h.generation) Release(v, Live(v));
}

void AudioSystem::StopAllOf(const AudioSource* source) {
  for (Voice& v : voices_)
    if (v.active && v.source.get() == source) Release(v, Live(v));
}

void AudioSystem::Unload(const std::shared_ptr<const AudioClip>& clip) {
  if (!clip) return;
  for (Voice& v : voices_)
    if (v.active && v.clip == clip) Release(v, true);
  // Comes after the releases, so the stops reach the backend before it drops the clip.
  backend_->Unload(clip);
}

bool AudioSystem::IsPlaying(VoiceHandle h) const {
  if (!h || h.index >= voices_.size()) return false;
  const Voice& v = voices_[h.index];
  return v.generation == h.generation && Live(v);
}

bool AudioSystem::AnyPlaying(const AudioSource* source) const {
  for (const Voice& v : voices_)
    if (v.source.get() == source && Live(v)) return true;
  return false;
}

int AudioSystem::PlayingCount() const {
  return int(
      std::count_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return Live(v); }));
}

void AudioSystem::Render() {
  for (Voice& v : voices_) {
    if (!v.active) continue;
    if (!Live(v)) {
      // A clip that ran out ends in the mixer by itself; a destroyed source's voice is cut.
      Release(v, v.source.get() == nullptr);
      continue;
    }
    const float volume = VolumeOf(*v.source, v.scale);
    if (volume != v.sentVolume) {
      v.sentVolume = volume;
      backend_->SetVolume(int(&v - voices_.data()), volume);
    }
  }
  backend_->Update();
}

}  // namespace tickle
