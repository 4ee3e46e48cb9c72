// AudioSystem: the world's voice table. Every sound an AudioSource starts is a voice with a
// clip, a volume scale and a start time on the unscaled game clock; a voice that does not loop
// ends when its clip's length has passed, whatever the backend, so "is playing" reads the same
// headless and on a device. At the end of each frame the voices hand their volumes (source
// volume x scale) to the backend, which hears only changes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/audio/audio_backend.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace tickle {

class AudioSource;

/// One started sound; reads as ended once its voice was stopped, ended or reused.
struct VoiceHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: none
  explicit operator bool() const { return generation != 0; }
};

class AudioSystem final : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  /// Replaces the backend (null: the null backend). Voices already playing carry on silently.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  /// Starts `clip` for `source`. When every voice is busy the one that started first and does
  /// not loop makes room. A clip that plays as silence gets no voice (an empty handle).
  VoiceHandle Start(AudioSource* source, const std::shared_ptr<const AudioClip>& clip, float scale,
                    bool loop);
  void Stop(VoiceHandle voice);
  /// Gets `clip` ready on the backend so that its first start costs nothing.
  void Prepare(const std::shared_ptr<const AudioClip>& clip) {
    if (clip) backend_->Prepare(clip);
  }
  /// Holds every voice while the app is in the background (no frames run then, so voices keep
  /// their place on the game clock too).
  void SetPaused(bool paused) { backend_->SetPaused(paused); }
  void StopAllOf(const AudioSource* source);
  /// Stops every voice that plays `clip` and lets the backend drop what it made of it: for a
  /// clip made at run time that will not play again.
  void Unload(const std::shared_ptr<const AudioClip>& clip);
  bool IsPlaying(VoiceHandle voice) const;
  bool AnyPlaying(const AudioSource* source) const;
  int PlayingCount() const;

  void Render() override;

 private:
  struct Voice {
    Ref<AudioSource> source;
    std::shared_ptr<const AudioClip> clip;
    double startedAt = 0;
    double endsAt = 0;
    float scale = 1;
    float sentVolume = -1;
    bool loop = false;
    bool active = false;
    uint32_t generation = 0;
  };
  bool Live(const Voice& v) const;
  static float VolumeOf(const AudioSource& source, float scale);
  void Release(Voice& v, bool stopBackend);

  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::array<Voice, AudioBackend::kVoices> voices_{};
  uint32_t nextGeneration_ = 1;
};

}  // namespace tickle
