// VideoPlayer: plays a local video file into a RenderTexture. A worker thread decodes frames
// ahead (one waiting frame at a time); the player's per-frame step hands the frame that is due
// to the texture, which the renderer uploads. Looping starts over at the end. Playing opens the
// file and decodes its first frame at once, so a file that does not decode is one warning and a
// still picture from the start. Stop, a new url, deactivation and destruction end the worker.
//
// Sound: in the `AudioSource` output mode the soundtrack plays on `audioSource` (`Direct`: on an
// audio source of the player's own object; `None`: no sound). The worker decodes it whole into
// the mixer's format before the pictures that follow the first, and the per-frame step starts it
// as a clip on the source, from its start again each time the pictures loop. The source's
// volume and mute decide what is heard; on the null backend (headless) it only keeps time. A
// file without a soundtrack plays silent; a soundtrack that does not decode is one warning per
// file, and the pictures play on. Stop ends the sound and releases its clip.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/platform/soundtrack_decoder.h"

namespace tickle {

class AudioClip;
class AudioSource;
class RenderTexture;

class VideoPlayer : public Component {
 public:
  enum class AudioOutputMode { None, Direct, AudioSource };

  /// The file to play (a path on this machine).
  std::string url;
  bool isLooping = false;
  AudioOutputMode audioOutputMode = AudioOutputMode::AudioSource;
  Ref<AudioSource> audioSource;
  Ref<RenderTexture> targetTexture;

  ~VideoPlayer() override;

  /// Starts (or restarts) playing `url` from its first frame. False (after one warning) when it
  /// does not open or decode; the texture keeps whatever it showed.
  bool Play();
  /// Ends playing and the worker; the texture keeps its last picture.
  void Stop();
  bool isPlaying() const { return playing_; }
  /// Seconds played since Play (wrapping over loops).
  double time() const { return clock_; }
  /// Frames handed to the texture since Play.
  int64_t frameCount() const { return frames_; }
  /// The soundtrack's clip while it plays (null: none yet, none in the file, or stopped).
  const std::shared_ptr<const AudioClip>& soundtrack() const { return soundtrack_; }
  /// Times the soundtrack was started since Play (once, then once per loop of the pictures).
  int soundtrackStarts() const { return soundtrackStarts_; }

  void Update() override;
  void OnDisable() override { Stop(); }
  void OnDestroy() override { Stop(); }

  /// Hands the due frame to the texture: the main thread's part of one frame (benchmarks call it
  /// with their own clock). `seconds` is the time played.
  void Present(double seconds);

 private:
  struct Shared;
  void Worker(std::shared_ptr<Shared> shared);
  void EndWorker();
  AudioSource* SoundtrackSource();
  void StartSoundtrack(Soundtrack& pcm, SoundtrackDecoder::Result result, const std::string& error);
  void RestartSoundtrack();
  void StopSoundtrack();

  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  std::vector<uint8_t> spare_;
  bool playing_ = false;
  bool warned_ = false;
  bool soundtrackTaken_ = false;
  int loop_ = 0;  // loops of the pictures shown since Play
  int soundtrackStarts_ = 0;
  Ref<AudioSource> sound_;
  std::shared_ptr<const AudioClip> soundtrack_;
  std::string soundtrackWarnedFor_;
  double clock_ = 0;
  int64_t frames_ = 0;
};

}  // namespace tickle
