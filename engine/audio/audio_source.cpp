/*
 * Every request goes to the world's AudioSystem with this source as the key. The source itself
 * keeps just the handle from its latest Play, so one-shots are reached only through calls that
 * cover everything it started.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/world.h"

namespace tickle {

AudioSystem* AudioSource::system() {
  return world().System<AudioSystem>();
}
const AudioSystem* AudioSource::system() const {
  return world().GetSystem<AudioSystem>();
}

void AudioSource::Play() {
  AudioSystem* s = system();
  // Cuts only the previous clip voice and leaves one-shots playing; an empty or outdated handle is
  // ignored.
  s->Stop(main_);
  main_ = s->Start(this, clip.Get(), 1.0f, loop);
}

void AudioSource::Stop() {
  if (AudioSystem* s = world().GetSystem<AudioSystem>()) s->StopAllOf(this);
  main_ = {};
}

bool AudioSource::isPlaying() const {
  const AudioSystem* s = system();
  return s && s->AnyPlaying(this);
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& other, float volumeScale) {
  system()->Start(this, other.Get(), volumeScale, false);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

}  // namespace tickle
