/*
 * Plays a video into a texture by sharing the work between the calling thread and one worker
 * thread. Play opens the file, shows its first picture at once and starts the worker, which
 * decodes the soundtrack if there is a source for it and then the pictures that follow. The two
 * meet in a mutex-guarded block with a slot for a single picture: the worker fills it and waits,
 * and Present empties it once the picture is due and wakes the worker. The worker must be joined
 * before a new Play sets up its own block.
 */
#include "engine/platform/video_player.h"

#include <utility>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/soundtrack_decoder.h"
#include "engine/platform/video_decoder.h"
#include "engine/view/render_texture.h"

namespace tickle {

namespace {
// A player this far behind its next frame (a long hitch) catches up instead of racing through.
constexpr double kMaxLagSeconds = 0.5;
}  // namespace

struct VideoPlayer::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  VideoDecoder decoder;  // the worker's alone once it runs
  bool loop = false;
  double frameRate = 25;
  // Raised from both sides: EndWorker asks the worker to leave with it, and the worker sets it
  // itself when the pictures run out or fail.
  bool stop = false;
  bool hasFrame = false;
  std::vector<uint8_t> frame;
  // Counted in seconds since Play, with finished loops already added in, so it compares directly
  // with the player's clock.
  double frameTime = 0;
  int frameLoop = 0;  // the loop of the pictures the waiting frame belongs to
  std::string error;  // set when decoding failed mid-way
  // The soundtrack, decoded by the worker before its second picture when `path` is set.
  std::string path;
  bool soundtrackDone = false;
  SoundtrackDecoder::Result soundtrackResult = SoundtrackDecoder::Result::NoSoundtrack;
  Soundtrack soundtrack;
  std::string soundtrackError;
};

VideoPlayer::~VideoPlayer() { EndWorker(); }

bool VideoPlayer::Play() {
  Stop();
  RenderTexture* texture = targetTexture.get();
  auto shared = std::make_shared<Shared>();
  std::string problem;
  double first = 0;
  if (!texture) {
    problem = "no target texture";
  } else if (!shared->decoder.Open(url, texture->width(), texture->height())) {
    problem = shared->decoder.error();
  } else if (!shared->decoder.Next(spare_, first)) {
    problem = shared->decoder.error().empty() ? "no picture in the file" : shared->decoder.error();
  }
  if (!problem.empty()) {
    Log::Warning("[video] \"" + url + "\" does not play: " + problem + "; the picture stays still");
    return false;
  }
  texture->SwapPixels(spare_);
  sound_ = SoundtrackSource();
  // An empty path makes the worker skip the soundtrack, so nothing is decoded when there is no
  // source to play it on.
  if (sound_.get()) shared->path = url;
  shared->loop = isLooping;
  shared->frameRate = shared->decoder.frameRate();
  shared_ = shared;
  // The worker reads path, loop and frameRate without the lock, so they must be set before the
  // thread starts. Changing isLooping later takes effect with the next Play.
  worker_ = std::thread(&VideoPlayer::Worker, this, shared);
  playing_ = true;
  warned_ = false;
  clock_ = 0;
  frames_ = 1;
  loop_ = 0;
  soundtrackTaken_ = false;
  soundtrackStarts_ = 0;
  return true;
}

void VideoPlayer::Stop() {
  EndWorker();
  StopSoundtrack();
  playing_ = false;
}

AudioSource* VideoPlayer::SoundtrackSource() {
  switch (audioOutputMode) {
    case AudioOutputMode::None:
      return nullptr;
    case AudioOutputMode::AudioSource:
      return audioSource.get();
    case AudioOutputMode::Direct:
      break;
  }
  AudioSource* own = gameObject()->GetComponent<AudioSource>();
  return own ? own : gameObject()->AddComponent<AudioSource>();
}

void VideoPlayer::StartSoundtrack(Soundtrack& pcm, SoundtrackDecoder::Result result, const std::string& error) {
  AudioSource* source = sound_.get();
  if (!source || result == SoundtrackDecoder::Result::NoSoundtrack) return;
  std::shared_ptr<const AudioClip> clip;
  std::string why = error;
  if (result == SoundtrackDecoder::Result::Decoded) {
    clip = AudioClip::FromPcm("soundtrack", url, pcm.frequency, pcm.channels, pcm.samples);
    if (!clip) why = "its samples do not make a clip";
  }
  pcm = Soundtrack{};
  if (!clip) {
    // Play does not clear the remembered url, so replaying the same file does not repeat the
    // warning.
    if (soundtrackWarnedFor_ != url) {
      soundtrackWarnedFor_ = url;
      Log::Warning("[video] \"" + url + "\": the soundtrack does not play: " + why + "; the pictures play silent");
    }
    return;
  }
  soundtrack_ = std::move(clip);
  source->clip = Asset<AudioClip>(url, soundtrack_);
  source->loop = false;  // started again with each loop of the pictures
  RestartSoundtrack();
}

void VideoPlayer::RestartSoundtrack() {
  AudioSource* source = sound_.get();
  // A source that has been given another clip in the meantime is left alone.
  if (!source || !soundtrack_ || source->clip.get() != soundtrack_.get()) return;
  source->Play();
  ++soundtrackStarts_;
}

void VideoPlayer::StopSoundtrack() {
  // Moving the clip out empties the member, so a second call returns early, while the local
  // pointer keeps the clip alive until Unload.
  std::shared_ptr<const AudioClip> clip = std::move(soundtrack_);
  AudioSource* source = sound_.get();
  sound_ = Ref<AudioSource>();
  if (!clip) return;
  if (source && source->clip.get() == clip.get()) {
    source->Stop();
    source->clip = Asset<AudioClip>();
  }
  if (AudioSystem* audio = world().GetSystem<AudioSystem>()) audio->Unload(clip);
}

void VideoPlayer::EndWorker() {
  if (shared_) {
    {
      // Setting the flag under the lock keeps the worker from missing the wake-up between testing
      // its condition and going to sleep. The worker looks at the flag only around that wait, so
      // the join below lasts until any decoding under way has finished.
      std::lock_guard lock(shared_->mutex);
      shared_->stop = true;
    }
    shared_->changed.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  shared_.reset();
}

void VideoPlayer::Worker(std::shared_ptr<Shared> shared) {
  Shared& s = *shared;
  std::vector<uint8_t> buffer;
  double offset = 0, last = 0;
  int sinceRewind = 1;  // Play decoded the first frame
  int loops = 0;
  if (!s.path.empty()) {
    Soundtrack pcm;
    SoundtrackDecoder decoder;
    SoundtrackDecoder::Result result =
        decoder.Decode(s.path, AudioBackend::kMixFrequency, AudioBackend::kMixChannels, pcm);
    std::lock_guard lock(s.mutex);
    s.soundtrack = std::move(pcm);
    s.soundtrackResult = result;
    s.soundtrackError = decoder.error();
    s.soundtrackDone = true;
  }
  for (;;) {
    double t = 0;
    if (!s.decoder.Next(buffer, t)) {
      std::string why = s.decoder.error();
      // At least one picture must have come since the last rewind; otherwise a file that yields
      // none after rewinding would keep this loop spinning forever.
      if (why.empty() && s.loop && sinceRewind > 0) {
        // The next loop begins one frame after the last picture: at 25 frames per second, a last
        // picture at 3.96 s puts the new loop's zero at 4.0 s.
        offset += last + 1.0 / s.frameRate;
        last = 0;
        sinceRewind = 0;
        ++loops;
        if (s.decoder.Rewind()) continue;
        why = s.decoder.error();
      }
      std::lock_guard lock(s.mutex);
      s.error = why;  // empty: the end of a clip that does not loop
      s.stop = true;
      return;
    }
    ++sinceRewind;
    last = t;
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&s] { return s.stop || !s.hasFrame; });
    if (s.stop) return;
    s.frame.swap(buffer);  // buffer takes back the picture the texture gave up
    s.frameTime = offset + t;
    s.frameLoop = loops;
    s.hasFrame = true;
  }
}

void VideoPlayer::Update() {
  if (!playing_) return;
  clock_ += world().deltaTime();
  Present(clock_);
}

void VideoPlayer::Present(double seconds) {
  if (!shared_) return;
  clock_ = seconds;
  Shared& s = *shared_;
  std::string failure;
  bool ended = false;
  bool soundtrackArrived = false;
  int shownLoop = loop_;
  Soundtrack pcm;
  SoundtrackDecoder::Result result = SoundtrackDecoder::Result::NoSoundtrack;
  std::string soundtrackError;
  {
    std::lock_guard lock(s.mutex);
    if (!soundtrackTaken_ && s.soundtrackDone) {
      soundtrackTaken_ = soundtrackArrived = true;
      pcm = std::move(s.soundtrack);
      result = s.soundtrackResult;
      soundtrackError = s.soundtrackError;
    }
    // At most one picture is taken per call, and one that is not yet due stays in the slot. The
    // end counts only once the slot is empty, so the last picture is still shown after the worker
    // has finished.
    if (s.hasFrame && s.frameTime <= seconds) {
      if (RenderTexture* texture = targetTexture.get()) {
        if (texture->SwapPixels(s.frame)) ++frames_;
      }
      shownLoop = s.frameLoop;
      s.hasFrame = false;
      // With the clock at 10 s and a picture due at 9.2 s, the lag of 0.8 s exceeds the limit and
      // the clock goes back to 9.2 s. Smaller lags are made up one picture per call.
      if (seconds - s.frameTime > kMaxLagSeconds) clock_ = s.frameTime;
    } else if (!s.hasFrame && s.stop) {
      ended = true;
      failure = s.error;
    }
  }
  s.changed.notify_one();
  if (soundtrackArrived) StartSoundtrack(pcm, result, soundtrackError);
  if (shownLoop != loop_) {
    loop_ = shownLoop;
    RestartSoundtrack();
  }
  if (!ended) return;
  if (!failure.empty() && !warned_) {
    warned_ = true;
    Log::Warning("[video] \"" + url + "\" stopped: " + failure + "; the picture stays still");
  }
  // This has to happen after the lock is released, because EndWorker takes the same mutex, and
  // last, because it drops the block that `s` refers to.
  Stop();
}

}  // namespace tickle
