// SoundtrackDecoder: reads the first audio stream of a local MP4 file (AAC, MP3, Opus, Vorbis)
// whole, converted to interleaved 16-bit samples at the mixer's rate and channel count. Promo
// clips are short, so the soundtrack is decoded once and played as a clip; a long one is cut at
// a fixed length. A file without an audio stream is not an error; a stream that does not decode
// gives a reason. Bad bytes never read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tickle {

struct Soundtrack {
  int frequency = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved, channels per frame
  /// Length in seconds.
  double length() const { return frequency > 0 && channels > 0 ? double(samples.size() / size_t(channels)) / frequency : 0; }
};

class SoundtrackDecoder {
 public:
  enum class Result { Decoded, NoSoundtrack, Broken };

  /// The longest soundtrack kept; the rest is left out.
  static constexpr double kMaxSeconds = 30;

  /// Decodes the soundtrack of the file at `path` into `out` at `frequency` Hz with `channels`
  /// (1 or 2). Broken says why in error().
  Result Decode(const std::string& path, int frequency, int channels, Soundtrack& out);
  /// The same from bytes in memory (the fuzzer's way in).
  Result DecodeMemory(const uint8_t* data, size_t size, int frequency, int channels, Soundtrack& out);
  const std::string& error() const { return error_; }

 private:
  struct State;
  Result Run(State& s, int frequency, int channels, Soundtrack& out);
  std::string error_;
};

}  // namespace tickle
