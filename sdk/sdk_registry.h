// The SDKs the services reach: installed by the app (or a test) before the services start,
// removed before the SDKs are destroyed. Null entries mean that SDK is not wired.
#pragma once

namespace tickle::sdk {

class CloudSuite;
class Social;
class Attribution;
class SdkClock;
namespace network {
class MobileAds;
}
namespace mediation {
class Mediation;
}

struct SdkSet {
  CloudSuite* cloud = nullptr;
  Social* social = nullptr;
  Attribution* attribution = nullptr;
  network::MobileAds* network = nullptr;
  mediation::Mediation* mediation = nullptr;
  /// The device's clock as the SDKs see it (the wall clock of ad expiry).
  const SdkClock* clock = nullptr;
};

/// Main thread.
void Install(SdkSet sdks);
SdkSet Installed();

}  // namespace tickle::sdk
