// AudioBackend: where voices are heard. The voice table (AudioSystem) decides what plays and
// keeps time on the game clock; a backend only turns its calls into sound, so a run behaves the
// same with the null backend, headless, as with a real device. All calls come from the main
// thread and never wait on an audio thread.
#pragma once

#include <memory>

namespace tickle {

class AudioClip;

class AudioBackend {
 public:
  /// Voices a backend mixes at once; voice numbers are 0 .. kVoices - 1.
  static constexpr int kVoices = 32;
  /// The mixer's own format: sound decoded by the engine (a video's soundtrack) is converted to
  /// it, so a device never resamples it again.
  static constexpr int kMixFrequency = 44100;
  static constexpr int kMixChannels = 2;

  virtual ~AudioBackend() = default;
  /// Starts `clip` on `voice` from its beginning (replacing whatever that voice played) at
  /// `volume` (0..1), looping when `loop`.
  virtual void Start(int voice, const std::shared_ptr<const AudioClip>& clip, float volume,
                     bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  /// Gets `clip` ready to start without delay (decoding it, for a real device).
  virtual void Prepare(const std::shared_ptr<const AudioClip>& /*clip*/) {}
  /// `clip` will not play again (no voice holds it any more): whatever Prepare or Start made of
  /// it can go. For clips made at run time, such as a video's soundtrack.
  virtual void Unload(const std::shared_ptr<const AudioClip>& /*clip*/) {}
  /// The app went to the background (true) or came back (false): voices hold where they are.
  virtual void SetPaused(bool /*paused*/) {}
  /// Once a frame, after the voices' volumes were handed over.
  virtual void Update() {}
};

/// Plays nothing: for headless runs, tests and a machine without a sound device.
class NullAudioBackend final : public AudioBackend {
 public:
  void Start(int, const std::shared_ptr<const AudioClip>&, float, bool) override {}
  void Stop(int) override {}
  void SetVolume(int, float) override {}
};

}  // namespace tickle
