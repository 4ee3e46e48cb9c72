// AudioSource: a component that plays clips. `clip` is its own sound (Play / Stop / isPlaying,
// looping when `loop`); PlayOneShot plays any clip over whatever is playing, each one-shot mixing
// over the others with its own volume scale. `volume` (0..1) applies to all of them and may
// change at any time, also while they play, and so may `mute`. Disabling or destroying the source stops it.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace tickle {

class AudioSource : public Component {
 public:
  Asset<AudioClip> clip;
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  /// Silences every sound of the source while set; they keep their place in time.
  bool mute = false;

  /// Plays `clip` from its beginning (restarting it if it plays).
  void Play();
  /// Stops `clip` and every one-shot of this source.
  void Stop();
  /// True while `clip` or a one-shot of this source plays.
  bool isPlaying() const;
  /// Plays `other` once at `volume` x `volumeScale`, mixed over the source's other sounds.
  void PlayOneShot(const Asset<AudioClip>& other, float volumeScale = 1.0f);

  void Awake() override;
  void OnDisable() override;

 private:
  AudioSystem* system();
  const AudioSystem* system() const;

  VoiceHandle main_;
};

}  // namespace tickle
