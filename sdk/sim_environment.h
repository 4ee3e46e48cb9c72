// What every SDK simulation shares: the clock, the latency of each call, whether the device is
// online, and the ids of trace records. Settings may change from the main thread while SDK
// threads read them.
#pragma once

#include <atomic>
#include <string>

#include "sdk/sdk_clock.h"

namespace tickle::sdk {

struct SimEnvironment {
  explicit SimEnvironment(bool lockstep) : clock(lockstep) {}
  SdkClock clock;
  std::atomic<double> latencySeconds{0.1};
  std::atomic<bool> online{true};
};

}  // namespace tickle::sdk
