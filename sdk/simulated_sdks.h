// Every SDK simulation of one run with the clock they share, wired as the installed SDKs while
// alive. The owner advances the clock before each frame (World's begin-frame hook).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "sdk/ad_mediation_sim.h"
#include "sdk/ad_network_sim.h"
#include "sdk/ad_sim_settings.h"
#include "sdk/attribution_sim.h"
#include "sdk/cloud_suite_sim.h"
#include "sdk/sdk_registry.h"
#include "sdk/social_sim.h"

namespace tickle::sdk {

struct SimulatedSdksOptions {
  bool lockstep = true;              // headless: the frame waits for due callbacks
  uint32_t seed = 1;
  std::filesystem::path dataDir;     // the analytics log goes here; empty: none
  std::string remoteConfigUrl;       // http, https or asset:
  std::filesystem::path assetRoot;   // for asset: addresses
};

class SimulatedSdks {
 public:
  explicit SimulatedSdks(const SimulatedSdksOptions& options);
  /// Stops every SDK thread (their queued callbacks are dropped) and uninstalls them.
  ~SimulatedSdks();
  SimulatedSdks(const SimulatedSdks&) = delete;
  SimulatedSdks& operator=(const SimulatedSdks&) = delete;

  SimEnvironment& env() { return env_; }
  SdkClock& clock() { return env_.clock; }
  CloudSuiteSim& cloud() { return cloud_; }
  SocialSim& social() { return social_; }
  AttributionSim& attribution() { return attribution_; }
  network::AdNetworkSim& network() { return network_; }
  mediation::MediationSim& mediation() { return mediation_; }
  /// How both ad SDKs answer.
  AdSimSettings& ads() { return adSettings_; }
  /// Stops the threads now; what they still had queued is dropped (with one log line).
  void Shutdown();

 private:
  SimEnvironment env_;
  CloudSuiteSim cloud_;
  SdkWorker socialWorker_;
  SdkWorker attributionWorker_;
  SocialSim social_;
  AttributionSim attribution_;
  AdSimSettings adSettings_;
  SdkWorker networkWorker_;
  SdkWorker mediationWorker_;
  network::AdNetworkSim network_;
  mediation::MediationSim mediation_;
  bool shutDown_ = false;
};

}  // namespace tickle::sdk
