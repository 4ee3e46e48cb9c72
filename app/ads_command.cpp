/*
 * Turns the words of one script line into a change to one ad format's simulated behaviour. The
 * current behaviour is copied out of the settings, the copy is changed, and it is written back
 * only at the end, so a line that returns an error leaves the settings as they were.
 */
#include "app/ads_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "sdk/ad_sim_settings.h"

namespace tickle {

namespace {
constexpr const char* kUsage =
    "usage: ads FORMAT ready|fail|noreward|showfail | error CODE | latency S | close S | paid MICROS";

// The whole word has to be a number: strtod stops at the first character it cannot use, so "12x"
// leaves `end` before the terminator and fails. errno is cleared first because strtod does not
// reset it, and a stale value would refuse good input.
bool Number(const std::string& word, double min, double max, double& out) {
  errno = 0;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return !word.empty() && end && *end == '\0' && errno == 0 && std::isfinite(out) && out >= min && out <= max;
}
}  // namespace

std::string ApplyAdsCommand(sdk::AdSimSettings& settings, const std::vector<std::string>& w) {
  if (w.size() < 2 || w.size() > 3) return kUsage;
  std::optional<sdk::AdFormat> format = sdk::AdFormatFromName(w[0]);
  if (!format) return "ads needs interstitial, rewarded, banner or appopen, not \"" + w[0] + "\"";
  const std::string& what = w[1];
  sdk::AdBehaviour b = settings.Get(*format);
  bool valued = what == "error" || what == "latency" || what == "close" || what == "paid";
  // "error" without a code and "ready 5" both end here; an unknown setting without a value passes
  // and is named in the last branch.
  if (valued != (w.size() == 3)) return kUsage;
  double v = 0;
  if (what == "ready") {
    // Drops every earlier setting of the format, while the other branches add to what is already
    // set.
    b = sdk::AdBehaviour{};
  } else if (what == "fail") {
    b.fill = sdk::AdBehaviour::Fill::NoFill;
  } else if (what == "noreward") {
    b.noReward = true;
  } else if (what == "showfail") {
    b.showFails = true;
  } else if (what == "error") {
    if (!Number(w[2], -100000, 100000, v) || v != std::floor(v)) return "ads " + w[0] + " error needs a whole error code, not \"" + w[2] + "\"";
    b.fill = sdk::AdBehaviour::Fill::Error;
    b.errorCode = int(v);
  } else if (what == "latency" || what == "close") {
    if (!Number(w[2], 0, 3600, v)) return "ads " + w[0] + " " + what + " needs 0 to 3600 s, not \"" + w[2] + "\"";
    (what == "latency" ? b.loadLatencySeconds : b.closeAfterSeconds) = v;
  } else if (what == "paid") {
    if (!Number(w[2], 0, 1e12, v) || v != std::floor(v)) return "ads " + w[0] + " paid needs whole millionths from 0, not \"" + w[2] + "\"";
    b.paidMicros = int64_t(v);
  } else {
    return "ads " + w[0] + " needs ready, fail, noreward, showfail, error, latency, close or paid, not \"" + what + "\"";
  }
  settings.Set(*format, b);
  return "";
}

}  // namespace tickle
