/*
 * Asks the override when one is set and otherwise scans the device's interface list anew at each
 * call.
 */
#include "engine/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace tickle {

namespace {
std::function<bool()>& Override() {
  static std::function<bool()> check;
  return check;
}

bool AnyInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // An interface without an address can have a null ifa_addr, so that test comes before
    // sa_family is read.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
      continue;
    up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return up;
}
}  // namespace

bool NetworkReachability::IsReachable() {
  if (auto& check = Override()) return check();
  return AnyInterfaceUp();
}

void NetworkReachability::SetOverride(std::function<bool()> check) { Override() = std::move(check); }

}  // namespace tickle
