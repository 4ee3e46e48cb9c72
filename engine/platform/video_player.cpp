#include "engine/platform/video_player.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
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
  bool stop = false;
  bool hasFrame = false;
  std::vector<uint8_t> frame;
  double frameTime = 0;
  std::string error;  // set when decoding failed mid-way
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
  shared->loop = isLooping;
  shared->frameRate = shared->decoder.frameRate();
  shared_ = shared;
  worker_ = std::thread(&VideoPlayer::Worker, this, shared);
  playing_ = true;
  warned_ = false;
  clock_ = 0;
  frames_ = 1;
  return true;
}

void VideoPlayer::Stop() {
  EndWorker();
  playing_ = false;
}

void VideoPlayer::EndWorker() {
  if (shared_) {
    {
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
  for (;;) {
    double t = 0;
    if (!s.decoder.Next(buffer, t)) {
      std::string why = s.decoder.error();
      if (why.empty() && s.loop && sinceRewind > 0) {
        offset += last + 1.0 / s.frameRate;
        last = 0;
        sinceRewind = 0;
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
  {
    std::lock_guard lock(s.mutex);
    if (s.hasFrame && s.frameTime <= seconds) {
      if (RenderTexture* texture = targetTexture.get()) {
        if (texture->SwapPixels(s.frame)) ++frames_;
      }
      s.hasFrame = false;
      if (seconds - s.frameTime > kMaxLagSeconds) clock_ = s.frameTime;
    } else if (!s.hasFrame && s.stop) {
      ended = true;
      failure = s.error;
    }
  }
  s.changed.notify_one();
  if (!ended) return;
  if (!failure.empty() && !warned_) {
    warned_ = true;
    Log::Warning("[video] \"" + url + "\" stopped: " + failure + "; the picture stays still");
  }
  EndWorker();
  playing_ = false;
}

}  // namespace tickle
