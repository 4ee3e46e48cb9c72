// libFuzzer: arbitrary bytes as a promo video file. Opening, decoding a few frames and starting
// over, and decoding the soundtrack whole, must end in pictures, samples or a reason, never out
// of bounds, in a hang or in more samples than the cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/platform/soundtrack_decoder.h"
#include "engine/platform/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tickle::VideoDecoder d;
  if (d.OpenMemory(data, size, 36, 64)) {
    std::vector<uint8_t> rgba;
    double t = 0;
    for (int i = 0; i < 8 && d.Next(rgba, t); ++i) {
    }
    if (d.Rewind()) d.Next(rgba, t);
  }
  tickle::SoundtrackDecoder s;
  tickle::Soundtrack pcm;
  if (s.DecodeMemory(data, size, 44100, 2, pcm) == tickle::SoundtrackDecoder::Result::Decoded &&
      (pcm.samples.empty() || pcm.length() > tickle::SoundtrackDecoder::kMaxSeconds))
    std::abort();
  return 0;
}
