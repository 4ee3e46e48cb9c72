// libFuzzer: arbitrary bytes as a video file. Opening, decoding a few frames and starting over
// must end in a frame or a reason, never out of bounds or in a hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tickle::VideoDecoder d;
  if (!d.OpenMemory(data, size, 36, 64)) return 0;
  std::vector<uint8_t> rgba;
  double t = 0;
  for (int i = 0; i < 8 && d.Next(rgba, t); ++i) {
  }
  if (d.Rewind()) d.Next(rgba, t);
  return 0;
}
