// The small sound components of level templates: LevelSound (the level's own win jingle),
// PlaySoundWhenTrigger (a sound when the character walks into a trigger volume, shown only while
// its cell is off the floor row) and ImpactPlayAudio (a sound each time its object turns active).
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {

class AudioSource;
class Cell;

class LevelSound : public Component {
 public:
  Ref<AudioSource> audioSource;  // the source on the same object, taken on the first frame
  Asset<AudioClip> win;

  void Start() override;
  /// With effects on: the own source plays `win` at its own volume.
  void PlayWinSound();
  /// A lost level has no sound of its own: this does nothing.
  void PlayLoseSound() {}
};

class PlaySoundWhenTrigger : public Component {
 public:
  Asset<AudioClip> audioClip;
  Ref<Cell> parentCell;

  void Start() override;
  void OnDestroy() override;
  /// Shows the object exactly while its cell is not on the floor row.
  void OnSwapCell();
  void OnTriggerEnter(Collider* other) override;
};

class ImpactPlayAudio : public Component {
 public:
  Asset<AudioClip> soundPlay;

  void OnEnable() override;
};

}  // namespace tickle
