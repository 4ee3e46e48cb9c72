// libavformat demuxes, libavcodec decodes and libswscale converts to RGBA at the target size.
#include "engine/platform/video_decoder.h"

#include "engine/platform/av_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace tickle {

namespace {
// Largest side accepted for the output, the stream header and each decoded frame. It bounds the
// RGBA picture at 4096 * 4096 * 4 = 67108864 bytes.
constexpr int kMaxSide = 4096;
constexpr size_t kScratchPadding = 256;
}  // namespace

// Everything one open video owns. The free calls accept null, so a State given up partway through
// Finish is destroyed the same way as a complete one.
struct VideoDecoder::State {
  AvInput input;  // declared first: closed after the decoder that reads it
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* sws = nullptr;
  int stream = -1;
  int width = 0, height = 0;
  // The source format and size sws was built for; Next compares each frame with them.
  int swsFormat = -1, swsW = 0, swsH = 0;
  // Set once the decoder has been sent the null packet that ends its input; Rewind clears it.
  bool draining = false;
  std::vector<uint8_t> scratch;

  ~State() {
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }
};

// Defined here because destroying s_ needs the complete State.
VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

void VideoDecoder::Close() { s_.reset(); }
bool VideoDecoder::isOpen() const { return s_ != nullptr; }

namespace {
// Promo videos are MP4 files of the common video codecs: libav's other decoders (images,
// exotic formats) never see a downloaded file's bytes.
constexpr const char* kPictureCodecs = "h264,hevc,mpeg4,vp8,vp9,av1";

bool PlayablePictureCodec(AVCodecID id) {
  return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_VP8 ||
         id == AV_CODEC_ID_VP9 || id == AV_CODEC_ID_AV1;
}
}  // namespace

// Opens the input and leaves the rest to Finish. Each failure on the way resets s_, so after the
// call a non-null s_ means the decoder has started.
bool VideoDecoder::Open(const std::string& path, int width, int height) {
  Close();
  error_.clear();
  s_ = std::make_unique<State>();
  int rc = s_->input.OpenFile(path, kPictureCodecs);
  if (rc < 0) {
    error_ = "cannot open \"" + path + "\": " + AvText(rc);
    s_.reset();
    return false;
  }
  return Finish(width, height);
}

bool VideoDecoder::OpenMemory(const uint8_t* data, size_t size, int width, int height) {
  Close();
  error_.clear();
  s_ = std::make_unique<State>();
  int rc = s_->input.OpenMemory(data, size, kPictureCodecs);
  if (rc < 0) {
    error_ = "not a video: " + AvText(rc);
    s_.reset();
    return false;
  }
  return Finish(width, height);
}

bool VideoDecoder::Finish(int width, int height) {
  // The message is built before s_ goes, so it may quote stream and decoder data, but nothing in
  // s_ may be touched after this call.
  auto fail = [this](std::string why) {
    error_ = std::move(why);
    s_.reset();
    return false;
  };
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return fail("bad frame size");
  s_->width = width;
  s_->height = height;
  int rc = avformat_find_stream_info(s_->input.format, nullptr);
  if (rc < 0) return fail("no stream information: " + AvText(rc));
  const AVCodec* decoder = nullptr;
  s_->stream = av_find_best_stream(s_->input.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (s_->stream < 0 || !decoder) return fail("no video stream that can be decoded");
  if (!PlayablePictureCodec(decoder->id)) return fail(std::string("the video's codec ") + decoder->name + " is not one the game plays");
  AVStream* st = s_->input.format->streams[s_->stream];
  if (st->codecpar->width < 1 || st->codecpar->height < 1 || st->codecpar->width > kMaxSide ||
      st->codecpar->height > kMaxSide)
    return fail("the video's size " + std::to_string(st->codecpar->width) + " x " +
                std::to_string(st->codecpar->height) + " is out of range");
  rc = OpenDecoder(decoder, st->codecpar, kPictureCodecs, s_->codec);
  if (rc < 0) return fail("the decoder does not start: " + AvText(rc));
  s_->frame = av_frame_alloc();
  s_->packet = av_packet_alloc();
  if (!s_->frame || !s_->packet) return fail("out of memory");
  return true;
}

int VideoDecoder::sourceWidth() const { return s_ ? s_->codec->width : 0; }
int VideoDecoder::sourceHeight() const { return s_ ? s_->codec->height : 0; }

// The container's average rate, or 25 when that is missing, not positive or above 240: 30000/1001
// gives about 29.97, while 1000/1 gives 25.
double VideoDecoder::frameRate() const {
  if (!s_) return 25;
  AVRational r = s_->input.format->streams[s_->stream]->avg_frame_rate;
  double fps = r.den > 0 ? av_q2d(r) : 0;
  return fps > 0 && fps <= 240 ? fps : 25;
}

// Asks the decoder for a picture first and feeds it a packet only when it wants more, since one
// packet may yield no picture or several. The end of the video returns false without setting
// error_; a decoding failure sets it.
bool VideoDecoder::Next(std::vector<uint8_t>& rgba, double& seconds) {
  if (!s_) return false;
  State& s = *s_;
  for (;;) {
    int rc = avcodec_receive_frame(s.codec, s.frame);
    if (rc == 0) break;
    if (rc == AVERROR_EOF) return false;
    if (rc != AVERROR(EAGAIN)) {
      error_ = "decoding failed: " + AvText(rc);
      return false;
    }
    if (s.draining) return false;
    // Feed the decoder the next packet of our stream.
    for (;;) {
      rc = av_read_frame(s.input.format, s.packet);
      if (rc < 0) {
        // At the end, or on a read error, the null packet makes the decoder hand out the pictures
        // it still holds; the outer loop then runs on until AVERROR_EOF.
        s.draining = true;
        avcodec_send_packet(s.codec, nullptr);
        break;
      }
      bool ours = s.packet->stream_index == s.stream;
      int sent = ours ? avcodec_send_packet(s.codec, s.packet) : 0;
      av_packet_unref(s.packet);
      if (!ours) continue;
      // A damaged packet does not end the video: the outer loop carries on with the next one.
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
        error_ = "decoding failed: " + AvText(sent);
        return false;
      }
      break;
    }
  }
  AVFrame* f = s.frame;
  // A frame can differ from the size in the stream header that Finish checked, so each one is
  // checked again before scaling.
  if (f->width < 1 || f->height < 1 || f->width > kMaxSide || f->height > kMaxSide || f->format < 0) {
    av_frame_unref(f);
    error_ = "a frame of an impossible size";
    return false;
  }
  if (!s.sws || s.swsFormat != f->format || s.swsW != f->width || s.swsH != f->height) {
    // This call frees a context it cannot reuse, so its result must replace s.sws, even when it is
    // null.
    s.sws = sws_getCachedContext(s.sws, f->width, f->height, AVPixelFormat(f->format), s.width, s.height,
                                 AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    s.swsFormat = f->format;
    s.swsW = f->width;
    s.swsH = f->height;
  }
  if (!s.sws) {
    av_frame_unref(f);
    error_ = "the picture format cannot be converted";
    return false;
  }
  // swscale's fast paths write whole vectors past the last pixel: it draws into a padded
  // scratch picture, which is then copied out at its exact size.
  const size_t bytes = size_t(s.width) * size_t(s.height) * 4;
  s.scratch.resize(bytes + kScratchPadding);
  uint8_t* dst[4] = {s.scratch.data(), nullptr, nullptr, nullptr};
  // Rows follow each other without gaps, so one memcpy moves the picture: at 640 x 360 a row is
  // 2560 bytes, the picture 921600 and the scratch 921856.
  int stride[4] = {s.width * 4, 0, 0, 0};
  sws_scale(s.sws, f->data, f->linesize, 0, f->height, dst, stride);
  rgba.resize(bytes);
  std::memcpy(rgba.data(), s.scratch.data(), bytes);
  AVStream* st = s.input.format->streams[s.stream];
  int64_t pts = f->best_effort_timestamp;
  // Time counts from the stream's own start: pts 3900, start 900 and a time base of 1/30000 give
  // 3000/30000 = 0.1 s. A frame without a timestamp reports 0.
  int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
  seconds = pts == AV_NOPTS_VALUE ? 0 : double(pts - start) * av_q2d(st->time_base);
  av_frame_unref(f);
  return true;
}

bool VideoDecoder::Rewind() {
  if (!s_) return false;
  // The target is in the stream's time base; the backward flag accepts a keyframe at or before it.
  int rc = av_seek_frame(s_->input.format, s_->stream, s_->input.format->streams[s_->stream]->start_time == AV_NOPTS_VALUE
                                                     ? 0
                                                     : s_->input.format->streams[s_->stream]->start_time,
                         AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    error_ = "cannot seek back to the start: " + AvText(rc);
    return false;
  }
  // Drops pictures buffered before the seek and ends the drained state; without this, a video
  // played to its end would keep returning AVERROR_EOF.
  avcodec_flush_buffers(s_->codec);
  s_->draining = false;
  return true;
}

}  // namespace tickle
