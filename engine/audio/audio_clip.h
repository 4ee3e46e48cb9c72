// AudioClip: one sound file (WAV or Ogg Vorbis) as Resources loads it: its name, format, length
// and encoded bytes. Backends decode the bytes; the clip itself is immutable and shared. A file
// that is missing or cannot be read still gives a clip, a silent one, after one warning line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/asset.h"
#include "engine/io/field_codec.h"

namespace tickle {

class AudioClip {
 public:
  enum class Format : uint8_t { None, Wav, Ogg };

  /// The file's name without folder and extension ("tapToCell"): the name trace records use.
  std::string name;
  /// The file as log lines name it ("assets/Sounds/tapToCell.wav").
  std::string file;
  Format format = Format::None;  // None: the clip plays as silence
  int channels = 0;
  int frequency = 0;           // samples per second
  int64_t samples = 0;         // sample frames (per channel)
  std::vector<uint8_t> bytes;  // the whole file

  /// Length in seconds.
  double length() const { return frequency > 0 ? double(samples) / frequency : 0.0; }
  /// False for the silent stand-in of a missing or unreadable file.
  bool playable() const { return format != Format::None && samples > 0; }

  /// Reads a WAV or Ogg Vorbis file held in `bytes`. On failure returns null and says why in
  /// `error` ("not a WAV or Ogg Vorbis file", "truncated WAV header", ...).
  static std::shared_ptr<const AudioClip> FromBytes(std::string name, std::string file,
                                                    std::vector<uint8_t> bytes, std::string& error);
  /// A clip of 16-bit PCM made at run time (`samples` interleaved, `channels` per frame), held
  /// as a WAV file so that every backend plays it like a file's. Null when the format is not
  /// one a WAV file can say (no channels, no rate) or there are no samples.
  static std::shared_ptr<const AudioClip> FromPcm(std::string name, std::string file, int frequency,
                                                  int channels, const std::vector<int16_t>& samples);
  /// Whether clips loaded from files from now on keep their encoded bytes (they do by default). A
  /// process that hears nothing (the solver's search) drops them: the format and length stay,
  /// only a backend that plays sound reads the bytes.
  static void KeepEncodedBytes(bool keep);
  /// A clip that plays nothing, for a file that is missing or does not decode.
  static std::shared_ptr<const AudioClip> Silent(std::string name, std::string file);
  /// The clip at resource path `path` ("Sounds/tapToCell"): loaded and cached through Resources;
  /// a missing file gives one warning and a silent clip.
  static std::shared_ptr<const AudioClip> Load(std::string_view path);
  /// How many clip files were read since start (a steady frame reads none).
  static uint64_t FilesRead();
};

/// Clip fields in templates: a resource path, or null. Unlike other assets a missing or broken
/// sound never refuses the template: the game goes on with that clip silent.
template <>
struct FieldCodec<Asset<AudioClip>> {
  static constexpr FieldKind kKind = FieldKind::Asset;
  static std::string TypeName() { return "Asset<AudioClip>"; }
  static Compiled<Asset<AudioClip>> Compile(const Json& j, FieldContext& c) {
    std::string path;
    if (IsNull(j)) return detail::Constant(Asset<AudioClip>());
    if (!c.ReadString(j, path)) return {};
    if (path.empty()) return detail::Constant(Asset<AudioClip>());
    auto clip = AudioClip::Load(path);
    return detail::Constant(Asset<AudioClip>(std::move(path), std::move(clip)));
  }
  static bool IsNull(const Json& j);
};

}  // namespace tickle
