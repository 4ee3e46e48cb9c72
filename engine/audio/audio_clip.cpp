// Reading clip files: the WAV and Ogg Vorbis headers give format and length (the null backend
// needs no more); the bytes stay encoded until a backend decodes them.
#include "engine/audio/audio_clip.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace tickle {

namespace {

// Relaxed ordering is enough for this counter, since no other data is published through it.
std::atomic<uint64_t> filesRead{0};

// Assembled byte by byte as little-endian, so it works at any alignment and on any host byte
// order. Callers check that the bytes exist.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
int64_t I64(const uint8_t* p) {
  uint64_t v = 0;
  // Starts at the last byte, the most significant one, and shifts it up as the lower ones follow.
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return int64_t(v);
}

// RIFF/WAVE with a "fmt " chunk of integer PCM (8, 16, 24, 32 bit) or 32-bit float.
bool ReadWav(const std::vector<uint8_t>& b, AudioClip& clip, std::string& error) {
  if (b.size() < 12) return error = "truncated WAV header", false;
  size_t at = 12;
  int bits = 0, blockAlign = 0;
  bool haveFmt = false;
  // Walks the chunks until fewer than 8 bytes, one id and size, are left. Unknown chunks are
  // stepped over, and the first data chunk ends the walk.
  while (at + 8 <= b.size()) {
    const uint8_t* chunk = b.data() + at;
    const uint32_t size = U32(chunk + 4);
    const size_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Both the stated size and the bytes really present must cover the 16 bytes of fields read
      // below.
      if (size < 16 || body + 16 > b.size()) return error = "truncated WAV format chunk", false;
      const uint16_t tag = U16(b.data() + body);
      clip.channels = U16(b.data() + body + 2);
      clip.frequency = int(U32(b.data() + body + 4));
      blockAlign = U16(b.data() + body + 12);
      bits = U16(b.data() + body + 14);
      // 1 is integer PCM, 3 is float, and 0xFFFE is the extensible form, accepted here without
      // reading its subformat.
      if (tag != 1 && tag != 3 && tag != 0xFFFE)
        return error = "WAV data is neither PCM nor float", false;
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFmt) return error = "WAV data before its format chunk", false;
      if (clip.channels < 1 || clip.frequency < 1 || bits < 8 || blockAlign < 1)
        return error = "WAV format chunk out of range", false;
      // The stated size may exceed what the file holds, so the rest of the file is the limit. With
      // 1000 stated, 400 present and 4 bytes per frame, the clip has 100 frames; a partial last
      // frame is dropped by the division.
      const size_t bytes = std::min<size_t>(size, b.size() - body);
      clip.samples = int64_t(bytes / size_t(blockAlign));
      clip.format = AudioClip::Format::Wav;
      return true;
    }
    // Chunks are padded to an even length: a body of 5 bytes is followed by one pad byte, so the
    // next header starts 6 bytes after the body did.
    at = body + size + (size & 1);
  }
  return error = haveFmt ? "WAV file without data" : "WAV file without a format chunk", false;
}

// Ogg Vorbis: the identification header on the first page gives channels and rate; the granule
// position of the last page is the stream's length in samples.
bool ReadOgg(const std::vector<uint8_t>& b, AudioClip& clip, std::string& error) {
  if (b.size() < 28) return error = "truncated Ogg page", false;
  const size_t segments = b[26];
  // The page header is 27 bytes plus one byte per segment, with the segment count at offset 26.
  // With one segment the packet starts at 28.
  const size_t packet = 27 + segments;
  // 16 bytes reach to the end of the sample rate, the last field read from the packet.
  if (packet + 16 > b.size()) return error = "truncated Ogg page", false;
  const uint8_t* id = b.data() + packet;
  if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0)
    return error = "Ogg file without Vorbis audio", false;
  clip.channels = id[11];
  clip.frequency = int(U32(id + 12));
  if (clip.channels < 1 || clip.frequency < 1) return error = "Vorbis header out of range", false;
  // Searches backwards, so the first match is the last page. It begins where 14 bytes still fit,
  // the 4-byte mark through the end of the granule: in a 100-byte file the first offset tried is
  // 86, whose granule fills bytes 92 to 99. The size check at the top keeps the subtraction from
  // wrapping.
  for (size_t at = b.size() - 14 + 1; at-- > 0;) {
    if (std::memcmp(b.data() + at, "OggS", 4) != 0) continue;
    const int64_t granule = I64(b.data() + at + 6);
    if (granule <= 0) return error = "Ogg stream without audio", false;
    clip.samples = granule;
    clip.format = AudioClip::Format::Ogg;
    return true;
  }
  return error = "Ogg stream without an end", false;
}

// Read at each file load, so a change leaves clips that are already loaded as they are.
std::atomic<bool> keepEncodedBytes{true};

std::shared_ptr<const AudioClip> ReadClipFile(const AssetFile& f) {
  filesRead.fetch_add(1, std::memory_order_relaxed);
  const std::string name = std::filesystem::path(f.path).stem().string();
  std::ifstream in(f.file, std::ios::binary);
  // A file that cannot be opened yields no bytes here and is then reported by FromBytes as an
  // empty file.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  std::string error;
  auto clip = in.bad() ? nullptr : AudioClip::FromBytes(name, f.display, std::move(bytes), error);
  if (clip && !keepEncodedBytes.load(std::memory_order_relaxed)) {
    // FromBytes hands out a const clip, so dropping the bytes takes a copy; for a moment both hold
    // the encoded data.
    auto lean = std::make_shared<AudioClip>(*clip);
    std::vector<uint8_t>().swap(lean->bytes);  // the copy's bytes go, capacity and all
    return lean;
  }
  if (clip) return clip;
  Log::Warning("[audio] " + f.display + ": " + (error.empty() ? "cannot be read" : error) +
               "; it plays as silence");
  // A failed read still returns a clip, so the loader never answers with null.
  return AudioClip::Silent(name, f.display);
}

const bool registered = [] {
  Resources::RegisterLoader<AudioClip>({".ogg", ".wav"}, &ReadClipFile);
  return true;
}();

}  // namespace

void AudioClip::KeepEncodedBytes(bool keep) { keepEncodedBytes.store(keep, std::memory_order_relaxed); }

// The leading bytes choose the reader, not the file extension. The bytes are moved into the clip
// only after the reader succeeds, since it still parses them; on failure the half-filled clip is
// discarded.
std::shared_ptr<const AudioClip> AudioClip::FromBytes(std::string name, std::string file,
                                                      std::vector<uint8_t> bytes,
                                                      std::string& error) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->file = std::move(file);
  bool ok = false;
  if (bytes.empty())
    error = "empty file";
  else if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
    ok = ReadWav(bytes, *clip, error);
  else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
    ok = ReadOgg(bytes, *clip, error);
  else
    error = "not a WAV or Ogg Vorbis file";
  if (!ok) return nullptr;
  clip->bytes = std::move(bytes);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromPcm(std::string name, std::string file, int frequency,
                                                    int channels, const std::vector<int16_t>& samples) {
  // Samples are interleaved, so their count must be a whole number of frames: 7 samples in 2
  // channels are refused.
  if (frequency < 1 || channels < 1 || channels > 8 || samples.empty() || samples.size() % size_t(channels) != 0)
    return nullptr;
  const uint64_t data = uint64_t(samples.size()) * 2;
  // The RIFF size field counts everything after its own first 8 bytes, 36 header bytes plus the
  // data, and has to fit in 32 bits.
  if (data > 0xffffffffu - 36) return nullptr;
  // For 441 stereo frames there are 882 samples and 1764 data bytes, so the buffer is 1808 bytes
  // and the RIFF size is 1800.
  std::vector<uint8_t> b(44 + size_t(data));
  auto put32 = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  auto put16 = [&b](size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  std::memcpy(b.data(), "RIFF", 4);
  put32(4, uint32_t(36 + data));
  std::memcpy(b.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // integer PCM
  put16(22, uint16_t(channels));
  put32(24, uint32_t(frequency));
  put32(28, uint32_t(frequency) * uint32_t(channels) * 2);
  put16(32, uint16_t(channels * 2));
  put16(34, 16);
  std::memcpy(b.data() + 36, "data", 4);
  put32(40, uint32_t(data));
  // The cast keeps the two's-complement bits: -2 becomes 0xFFFE and is written as FE, FF.
  for (size_t i = 0; i < samples.size(); ++i) put16(44 + 2 * i, uint16_t(samples[i]));
  std::string error;
  // Going back through the WAV reader fills in channels, rate and length just as for a file; 1764
  // bytes at 4 per frame give 441 again.
  return FromBytes(std::move(name), std::move(file), std::move(b), error);
}

// Format stays None and the sample count 0, so playable() is false and length() is 0.
std::shared_ptr<const AudioClip> AudioClip::Silent(std::string name, std::string file) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->file = std::move(file);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view path) {
  (void)registered;
  // Checked before Resources is asked to load, so that the warning can name both files that would
  // have matched.
  if (!Resources::Exists(typeid(AudioClip), path)) {
    const std::string ogg = Resources::DisplayPath(Resources::FilePath(path, ".ogg"));
    const std::string wav = Resources::DisplayPath(Resources::FilePath(path, ".wav"));
    Log::Warning("[audio] " + ogg + ", " + wav + ": no such file; it plays as silence");
    return Silent(std::filesystem::path(path).stem().string(), ogg);
  }
  return Resources::Load<AudioClip>(path);
}

uint64_t AudioClip::FilesRead() {
  return filesRead.load(std::memory_order_relaxed);
}

bool FieldCodec<Asset<AudioClip>>::IsNull(const Json& j) {
  return j.is_null();
}

}  // namespace tickle
