// NetworkReachability: whether the device has any network it could reach the internet through
// (an interface other than loopback that is up and has an address). Scripts and tests replace
// the check with their own answer.
#pragma once

#include <functional>

namespace tickle {

class NetworkReachability {
 public:
  /// Main thread.
  static bool IsReachable();
  /// Replaces the check; an empty function goes back to the device's interfaces.
  static void SetOverride(std::function<bool()> check);
};

}  // namespace tickle
