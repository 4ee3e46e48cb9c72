// The simulated social SDK: start-up completes on its thread after the usual latency (or fails
// when told to); app activations are written as "social" trace records.
#pragma once

#include <atomic>

#include "sdk/sim_environment.h"
#include "sdk/social.h"

namespace tickle::sdk {

class SocialSim : public Social {
 public:
  SocialSim(SimEnvironment& env, SdkWorker& worker) : env_(env), worker_(worker) {}
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInit, std::function<void(bool)> onHideUnity) override;
  void ActivateApp() override;
  /// The next Init ends without the SDK initialised.
  void SetInitFails(bool fails) { initFails_ = fails; }

 private:
  SimEnvironment& env_;
  SdkWorker& worker_;
  std::atomic<bool> initialized_{false};
  std::atomic<bool> initFails_{false};
};

}  // namespace tickle::sdk
