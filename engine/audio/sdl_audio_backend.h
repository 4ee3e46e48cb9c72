// SdlAudioBackend: voices on the sound device through SDL2_mixer, one mixer channel per voice.
// Clips are decoded by SDL2_mixer into chunks the first time they play and kept. The frame never
// waits on the audio thread: it only pushes commands (start, stop, volume) into a lock-free ring
// that the mixer drains at the end of each of its callbacks, on its own thread.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace tickle {

class SdlAudioBackend final : public AudioBackend {
 public:
  /// Opens the default sound device. Without one (or on SDL's dummy driver) returns null after
  /// one info line, and the game runs silent on the null backend.
  static std::unique_ptr<SdlAudioBackend> Open();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void Start(int voice, const std::shared_ptr<const AudioClip>& clip, float volume,
             bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  void SetPaused(bool paused) override;
  /// Notices a device that stopped asking for sound (one warning; silent from then on).
  void Update() override;

  /// Decodes `clip` now, so its first play does not.
  void Prepare(const std::shared_ptr<const AudioClip>& clip) override;
  void Unload(const std::shared_ptr<const AudioClip>& clip) override;
  /// Device sample rate and the sample frames of one mixer callback.
  int frequency() const { return frequency_; }
  int bufferFrames() const { return bufferFrames_; }
  /// Mixer callbacks run so far (read from any thread).
  uint64_t callbacks() const { return callbacks_.load(std::memory_order_acquire); }
  bool lost() const { return lost_; }

 private:
  SdlAudioBackend() = default;
  struct Command {
    enum Kind : uint8_t { Play, Halt, Volume, Pause, Resume, Free } kind = Play;
    int8_t loops = 0;
    int16_t voice = 0;
    int volume = 0;  // 0..128
    Mix_Chunk* chunk = nullptr;
  };
  static constexpr size_t kRing = 1024;  // a power of two

  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  void Push(const Command& c);
  static void PostMix(void* self, uint8_t* stream, int len);
  void Drain();

  struct Decoded {
    std::shared_ptr<const AudioClip> clip;  // keeps the key alive
    Mix_Chunk* chunk = nullptr;             // null: does not decode (warned once)
  };
  std::unordered_map<const AudioClip*, Decoded> chunks_;
  std::array<Command, kRing> ring_{};
  std::atomic<size_t> head_{0};  // written by the main thread
  std::atomic<size_t> tail_{0};  // written by the audio thread
  std::atomic<uint64_t> callbacks_{0};
  int frequency_ = 0;
  int bufferFrames_ = 0;
  bool dropped_ = false;
  bool warnedDropped_ = false;
  bool lost_ = false;
  uint64_t lastCallbacks_ = 0;
  std::chrono::steady_clock::time_point lastProgress_{};
};

}  // namespace tickle
