/*
 * Queues both calls on the worker; the failure flag is read when the init job runs, and
 * initialized_ is set before onInit so the callback sees the outcome.
 */
#include "sdk/social_sim.h"

#include "engine/core/trace.h"

namespace tickle::sdk {

void SocialSim::Init(std::function<void()> onInit, std::function<void(bool)> /*onHideUnity*/) {
  worker_.Post(env_.latencySeconds, [this, onInit = std::move(onInit)] {
    initialized_ = !initFails_;
    Trace::Emit("social", {{"action", "init"}, {"result", initialized_ ? "ok" : "error"}});
    if (onInit) onInit();
  });
}

void SocialSim::ActivateApp() {
  worker_.Post(env_.latencySeconds, [] { Trace::Emit("social", {{"action", "activate"}}); });
}

}  // namespace tickle::sdk
