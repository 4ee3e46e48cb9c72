// VideoDecoder: reads the first video stream of a local file (MP4 and whatever else libavformat
// opens) and hands out its frames one by one as RGBA pixels scaled to a fixed size. Single
// threaded: the video player drives it from its worker. A file that does not open or decode
// gives false and a reason; a truncated or malformed one never reads out of bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tickle {

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  /// Opens `path`; frames come out `width` x `height` (1 to 4096 each). False with error().
  bool Open(const std::string& path, int width, int height);
  /// Opens a file held in memory (the fuzzer's way in); the bytes must outlive the decoder.
  bool OpenMemory(const uint8_t* data, size_t size, int width, int height);
  void Close();
  bool isOpen() const;
  const std::string& error() const { return error_; }

  /// Size of the stream's own pictures.
  int sourceWidth() const;
  int sourceHeight() const;
  /// Frames per second of the stream (25 when the file does not say).
  double frameRate() const;

  /// Decodes the next frame into `rgba` (resized to width x height x 4) and its presentation
  /// time in seconds from the stream's start. False at the end of the stream or on an error
  /// (error() says which; the end leaves it empty).
  bool Next(std::vector<uint8_t>& rgba, double& seconds);
  /// Back to the first frame. False when the stream cannot seek (error() says why).
  bool Rewind();

 private:
  struct State;
  bool Finish(int width, int height);
  std::unique_ptr<State> s_;
  std::string error_;
};

}  // namespace tickle
