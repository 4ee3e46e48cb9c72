/*
 * Builds every SDK simulation on one shared environment, publishes pointers to them through a
 * process-wide set, and takes them down again. The constructor installs the set last, once all of
 * them exist. Shutdown stops the workers first, adding up the callbacks they dropped, and clears
 * the set afterwards; a second call returns at once, so the destructor can follow an explicit
 * Shutdown.
 */
#include "sdk/simulated_sdks.h"

#include "engine/core/log.h"

namespace tickle::sdk {

namespace {
SdkSet installed;
}  // namespace

void Install(SdkSet sdks) { installed = sdks; }
SdkSet Installed() { return installed; }

SimulatedSdks::SimulatedSdks(const SimulatedSdksOptions& o)
    : env_(o.lockstep),
      cloud_(env_, o.seed),
      socialWorker_(env_.clock, "social"),
      attributionWorker_(env_.clock, "attribution"),
      social_(env_, socialWorker_),
      attribution_(env_, attributionWorker_),
      networkWorker_(env_.clock, "ad network"),
      mediationWorker_(env_.clock, "mediation"),
      network_(env_, networkWorker_, adSettings_, o.seed),
      mediation_(env_, mediationWorker_, adSettings_, o.seed) {
  if (!o.dataDir.empty()) cloud_.analyticsSim().SetLogFile(o.dataDir / AnalyticsSim::kLogFileName);
  cloud_.remoteConfigSim().SetUrl(o.remoteConfigUrl, o.assetRoot);
  Install({&cloud_, &social_, &attribution_, &network_, &mediation_, &env_.clock});
}

SimulatedSdks::~SimulatedSdks() { Shutdown(); }

void SimulatedSdks::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  size_t dropped = cloud_.worker().Stop() + cloud_.messagingWorker().Stop() + socialWorker_.Stop() + attributionWorker_.Stop() +
                   networkWorker_.Stop() + mediationWorker_.Stop();
  if (dropped > 0) Log::Info("[sdk] " + std::to_string(dropped) + " SDK callback(s) still pending at quit were dropped");
  SdkSet none;
  // The set is cleared only while it still holds this object's cloud, so another instance
  // installed since stays in place.
  if (Installed().cloud == &cloud_) Install(none);
}

}  // namespace tickle::sdk
