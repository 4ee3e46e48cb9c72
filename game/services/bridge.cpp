#include "game/services/bridge.h"

#include <cstdio>

#include "engine/core/trace.h"

namespace tickle {

Bridge& Bridge::Instance() {
  static Bridge bridge;
  return bridge;
}

std::string Bridge::TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

void Bridge::SendEventLoadLevel(int level) {
  Trace::Emit("analytics", {{"name", "LevelLoaded_" + TwoDigits(level)}, {"params", TraceField::Json{"{}"}}});
}

void Bridge::ShowInterstitialAd(bool /*force*/) {
  Trace::Emit("ad", {{"format", "interstitial"}, {"backend", "none"}, {"action", "request"}});
}

void Bridge::PrivacyPolicy() { Trace::Emit("url", {{"url", kPrivacyPolicyUrl}}); }

}  // namespace tickle
