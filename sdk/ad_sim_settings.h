// How the simulated ad SDKs answer, per ad format: fill or no fill, load errors with their codes,
// load latency, show failures, the viewer closing early or never earning, and the value of each
// paid impression. Both ad SDKs of a run share one set; the main thread changes it (tests,
// demos, the `ads` script command) while SDK threads read it.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tickle::sdk {

enum class AdFormat { Banner = 0, Interstitial = 1, Rewarded = 2, AppOpen = 3 };
/// "banner", "interstitial", "rewarded", "appopen".
const char* AdFormatName(AdFormat f);
std::optional<AdFormat> AdFormatFromName(const std::string& name);

/// How precise the reported value of a paid impression is.
enum class AdPrecision { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
const char* AdPrecisionName(AdPrecision p);

struct AdBehaviour {
  enum class Fill { Ready, NoFill, Error };
  Fill fill = Fill::Ready;
  /// The SDK's error code of a failed load (Fill::Error); no fill has its own code.
  int errorCode = 0;
  /// Seconds of game time a load takes; negative: the run's usual SDK latency.
  double loadLatencySeconds = -1;
  /// The next shows fail to display.
  bool showFails = false;
  /// The page never earns its reward (the viewer looks away).
  bool noReward = false;
  /// The viewer closes the page by themselves this many seconds after it opened; negative: never.
  double closeAfterSeconds = -1;
  /// Value of each paid impression, in millionths of the currency unit.
  int64_t paidMicros = 1234;
  AdPrecision precision = AdPrecision::Estimated;
};

class AdSimSettings {
 public:
  AdBehaviour Get(AdFormat f) const {
    std::lock_guard lock(mutex_);
    return behaviours_[size_t(f)];
  }
  void Set(AdFormat f, const AdBehaviour& b) {
    std::lock_guard lock(mutex_);
    behaviours_[size_t(f)] = b;
  }
  /// Every format back to filling after the usual latency.
  void Reset() {
    std::lock_guard lock(mutex_);
    behaviours_ = {};
  }

 private:
  mutable std::mutex mutex_;
  std::array<AdBehaviour, 4> behaviours_{};
};

}  // namespace tickle::sdk
