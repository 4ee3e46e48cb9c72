/*
 * Opens a libav demuxer over a path or a block of memory, and decoders for its streams, passing
 * the codec whitelist at both steps. Both ways in end in Open; the memory one first builds an I/O
 * context whose callbacks work on data_, size_ and pos_. That context keeps a raw pointer to the
 * AvInput, and the destructor closes the demuxer before freeing the I/O beneath it.
 */
#include "engine/platform/av_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tickle {

namespace {
constexpr int kIoBuffer = 32 * 1024;
// Promo videos are MP4 files; libav's other demuxers are not exposed to downloaded bytes.
constexpr const char* kFormatWhitelist = "mov";

void Quiet() {
  // libav's own messages about damaged files would go straight to the terminal; the decoders
  // report what matters through their errors.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}
}  // namespace

std::string AvText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

AvInput::~AvInput() {
  avformat_close_input(&format);
  // libav leaves an I/O context supplied by the caller open. The buffer is freed through io_
  // because libav may have replaced the one OpenMemory allocated.
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

// Gives what is left, up to n: with 100 bytes, position 90 and n = 32 it copies 10, and the next
// call returns AVERROR_EOF.
int AvInput::Read(void* opaque, uint8_t* buf, int n) {
  auto* in = static_cast<AvInput*>(opaque);
  size_t left = in->size_ - in->pos_;
  if (left == 0) return AVERROR_EOF;
  size_t k = std::min(left, size_t(n));
  std::memcpy(buf, in->data_ + in->pos_, k);
  in->pos_ += k;
  return int(k);
}

int64_t AvInput::Seek(void* opaque, int64_t offset, int whence) {
  auto* in = static_cast<AvInput*>(opaque);
  // A size query, not a move: pos_ stays where it is.
  if (whence == AVSEEK_SIZE) return int64_t(in->size_);
  const int from = whence & ~AVSEEK_FORCE;
  int64_t base = from == SEEK_CUR ? int64_t(in->pos_) : from == SEEK_END ? int64_t(in->size_) : 0;
  int64_t to = base + offset;
  // The end itself is a valid position; a target outside the data leaves pos_ unchanged.
  if (to < 0 || to > int64_t(in->size_)) return -1;
  in->pos_ = size_t(to);
  return to;
}

int OpenDecoder(const AVCodec* decoder, const AVCodecParameters* params, const char* codecs, AVCodecContext*& out) {
  out = avcodec_alloc_context3(decoder);
  if (!out) return AVERROR(ENOMEM);
  int rc = avcodec_parameters_to_context(out, params);
  if (rc < 0) return rc;
  out->thread_count = 1;  // the player's worker is the decoding thread
  AVDictionary* options = nullptr;
  av_dict_set(&options, "codec_whitelist", codecs, 0);
  rc = avcodec_open2(out, decoder, &options);
  av_dict_free(&options);
  return rc;
}

int AvInput::Open(const char* path, const char* codecs) {
  Quiet();
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
  av_dict_set(&options, "codec_whitelist", codecs, 0);
  int rc = avformat_open_input(&format, path, nullptr, &options);
  av_dict_free(&options);
  return rc;
}

int AvInput::OpenFile(const std::string& path, const char* codecs) { return Open(path.c_str(), codecs); }

int AvInput::OpenMemory(const uint8_t* data, size_t size, const char* codecs) {
  data_ = data;
  size_ = size;
  pos_ = 0;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
  io_ = buffer ? avio_alloc_context(buffer, kIoBuffer, 0, this, &AvInput::Read, nullptr, &AvInput::Seek) : nullptr;
  format = avformat_alloc_context();
  if (!io_ || !format) {
    // Once io_ exists it holds the buffer and the destructor frees both; otherwise the buffer must
    // go here.
    if (!io_) av_free(buffer);
    avformat_free_context(format);
    format = nullptr;
    return AVERROR(ENOMEM);
  }
  format->pb = io_;
  return Open(nullptr, codecs);  // frees `format` itself when it fails
}

}  // namespace tickle
