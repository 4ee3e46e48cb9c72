// CrossAdsInfo: one promoted game (its id names the cached video file), and the wire format of
// the "ad_inhouse" value that lists them: entries split at ";", fields at "-", in the order id,
// video address, game link, game name (fields after the fourth are ignored).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tickle {

struct CrossAdsInfo {
  int32_t id = 0;
  std::string videoUrl;
  std::string gameUrl;
  std::string gameName;

  CrossAdsInfo() = default;
  CrossAdsInfo(int32_t id, std::string videoUrl, std::string gameUrl, std::string gameName)
      : id(id), videoUrl(std::move(videoUrl)), gameUrl(std::move(gameUrl)), gameName(std::move(gameName)) {}

  /// {"id":7,"videoUrl":"...","gameUrl":"...","gameName":"..."}
  std::string ToJson() const;
  /// The record stored by ToJson; nullopt when `text` is not such an object.
  static std::optional<CrossAdsInfo> FromJson(const std::string& text);
  bool operator==(const CrossAdsInfo&) const = default;
};

/// What one parse of the remote value gave.
struct CrossAdsParse {
  std::vector<CrossAdsInfo> entries;  // in the order of the value
  /// Empty when every piece parsed; else what was wrong with the first bad piece (the entries
  /// before it stay in `entries`).
  std::string error;
  /// Entries left out beyond the cap (one warning says so).
  size_t dropped = 0;
};

class CrossAdsWire {
 public:
  /// At most this many entries are taken from one value.
  static constexpr size_t kMaxEntries = 16;
  /// Longest field taken (addresses and names); a longer one makes its piece malformed.
  static constexpr size_t kMaxFieldBytes = 2048;

  /// Parses `text`, taking at most `room` entries.
  static CrossAdsParse Parse(const std::string& text, size_t room = kMaxEntries);
};

}  // namespace tickle
