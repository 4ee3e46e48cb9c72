// The simulated attribution SDK: each call becomes an "attribution" trace record on its own
// thread after the usual latency. The push token's value is never written.
#pragma once

#include "sdk/attribution.h"
#include "sdk/sim_environment.h"

namespace tickle::sdk {

class AttributionSim : public Attribution {
 public:
  AttributionSim(SimEnvironment& env, SdkWorker& worker) : env_(env), worker_(worker) {}
  void SetPushToken(const std::string& token) override;
  void TrackEvent(const std::string& eventToken) override;
  void TrackAdRevenue(const AdRevenue& revenue) override;

 private:
  SimEnvironment& env_;
  SdkWorker& worker_;
};

}  // namespace tickle::sdk
