// The SDKs the services reach: installed by the app (or a test) before the services start,
// removed before the SDKs are destroyed. Null entries mean that SDK is not wired.
#pragma once

namespace tickle::sdk {

class CloudSuite;
class Social;
class Attribution;

struct SdkSet {
  CloudSuite* cloud = nullptr;
  Social* social = nullptr;
  Attribution* attribution = nullptr;
};

/// Main thread.
void Install(SdkSet sdks);
SdkSet Installed();

}  // namespace tickle::sdk
