// AvInput: one demuxer over a local file or bytes in memory, the way the video player's
// decoders open promo files. Downloaded files are hostile until decoded, so only the MP4
// demuxer and the decoders a caller names ever see their bytes. Internal to the video library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" {
struct AVCodec;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVIOContext;
}

namespace tickle {

/// libav's text for an error code.
std::string AvText(int code);

/// Opens `decoder` for a stream described by `params` on the calling thread only, restricted to
/// the decoders in `codecs`; `out` holds the context (also after a failure, for the caller to
/// free). A libav error code (< 0) or 0.
int OpenDecoder(const AVCodec* decoder, const AVCodecParameters* params, const char* codecs, AVCodecContext*& out);

class AvInput {
 public:
  AvInput() = default;
  ~AvInput();
  AvInput(const AvInput&) = delete;
  AvInput& operator=(const AvInput&) = delete;

  /// Opens `path` as MP4 whose streams may be decoded only by the decoders in `codecs` (a
  /// comma-separated list of libav decoder names). A libav error code (< 0) or 0.
  int OpenFile(const std::string& path, const char* codecs);
  /// The same over `size` bytes at `data`, which must outlive the input.
  int OpenMemory(const uint8_t* data, size_t size, const char* codecs);

  AVFormatContext* format = nullptr;

 private:
  int Open(const char* path, const char* codecs);
  static int Read(void* opaque, uint8_t* buf, int n);
  static int64_t Seek(void* opaque, int64_t offset, int whence);

  AVIOContext* io_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
};

}  // namespace tickle
