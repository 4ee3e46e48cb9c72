// The attribution SDK: the device's push token, tracked events and ad-revenue records.
#pragma once

#include <string>

namespace tickle::sdk {

struct AdRevenue {
  std::string source;    // the ad network or mediation platform
  double revenue = 0;
  std::string currency;  // ISO 4217
  std::string network;
  std::string unit;
  std::string placement;
};

class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void SetPushToken(const std::string& token) = 0;
  virtual void TrackEvent(const std::string& eventToken) = 0;
  virtual void TrackAdRevenue(const AdRevenue& revenue) = 0;
};

}  // namespace tickle::sdk
