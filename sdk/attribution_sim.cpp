/*
 * Copies what each call needs into a job and posts it to the worker, which writes the trace record
 * once the latency has passed, so the caller does not wait for it.
 */
#include "sdk/attribution_sim.h"

#include "engine/core/trace.h"

namespace tickle::sdk {

void AttributionSim::SetPushToken(const std::string& token) {
  // The job gets only this flag, not the token, so the value cannot reach the trace.
  bool empty = token.empty();
  worker_.Post(env_.latencySeconds, [empty] {
    Trace::Emit("attribution", {{"action", "push_token"}, {"result", empty ? "empty" : "ok"}});
  });
}

void AttributionSim::TrackEvent(const std::string& eventToken) {
  worker_.Post(env_.latencySeconds, [eventToken] { Trace::Emit("attribution", {{"action", "event"}, {"token", eventToken}}); });
}

void AttributionSim::TrackAdRevenue(const AdRevenue& r) {
  worker_.Post(env_.latencySeconds, [r] {
    Trace::Emit("attribution", {{"action", "ad_revenue"}, {"source", r.source}, {"revenue", r.revenue},
                                {"currency", r.currency}, {"network", r.network}, {"unit", r.unit},
                                {"placement", r.placement}});
  });
}

}  // namespace tickle::sdk
