/*
 * Sets up one run in a fixed order: assets, data directory with its lock, SDK simulations, then
 * the world whose frames drive the simulations' clock. Failures on the way are logged and
 * construction goes on; only missing assets and a lock held elsewhere clear ok_. Much of what is
 * set here is process-wide (resource root, preferences, data path, reachability), so the
 * destructor undoes it in an order that keeps the lock until the end.
 */
#include "app/app_context.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "app/asset_locator.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/io/resources.h"
#include "engine/net/async_web_request.h"
#include "engine/net/reachability.h"
#include "engine/platform/app_paths.h"
#include "game/services/services_manager.h"
#include "game/services/services_settings.h"
#include "sdk/simulated_sdks.h"

namespace tickle {

namespace {
constexpr const char* kTemporaryDataPrefix = "tickle-data";

std::filesystem::path TemporaryBase() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : base;
}
}  // namespace

std::filesystem::path DefaultDataDir() { return Preferences::DefaultFile().parent_path(); }

// mkdtemp creates the directory and overwrites the six X characters in place, so `pattern` holds
// the real name afterwards. An empty path means that it failed.
std::filesystem::path MakeTemporaryDir(const std::string& prefix) {
  std::string pattern = (TemporaryBase() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// Base folder and prefix have to stay the same as those the constructor gives to new temporary
// directories, or the sweep would miss them.
void RemoveAbandonedTemporaryDataDirs() {
  InstanceLock::RemoveAbandoned(TemporaryBase(), kTemporaryDataPrefix);
}

AppContext::AppContext(AppOptions options) : options_(std::move(options)) {
  if (options_.assets.empty()) {
    AssetSearch search = FindAssets(ExecutableDir());
    if (search.found.empty()) {
      Log::Error("[app] " + NoAssetsMessage(search));
      ok_ = false;
    }
    options_.assets = search.found;
  }
  if (!options_.assets.empty()) Resources::SetRoot(options_.assets);
  if (options_.memoryPreferences) {
    // Nothing on disk: dataDir_ stays empty and the store stays in memory.
  } else if (options_.temporaryDataDir) {
    // A temporary directory takes precedence over options_.dataDir, so the folder the destructor
    // deletes is one made here and not one the caller named.
    dataDir_ = MakeTemporaryDir(kTemporaryDataPrefix);
    if (dataDir_.empty()) Log::Error("[app] could not make a temporary data directory; preferences stay in memory");
  } else {
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    if (dataDir_.empty())
      Log::Error("[app] no data directory: neither XDG_DATA_HOME nor HOME is set; preferences stay in memory");
  }
  if (!dataDir_.empty()) {
    // One running game per data directory: two would each trust their own copy of the
    // preferences and overwrite each other's progress.
    switch (lock_.Acquire(dataDir_)) {
      case InstanceLock::Result::Acquired:
        Preferences::Open(Preferences::DefaultFile(dataDir_));
        break;
      case InstanceLock::Result::Held:
        Log::Error("[app] another instance of the game" +
                   (lock_.ownerPid() ? " (process " + std::to_string(lock_.ownerPid()) + ")" : std::string()) +
                   " is using the data directory " + dataDir_.string() + "; quitting");
        ok_ = false;
        break;
      // Unlike Held, this leaves ok_ true: the run goes on, with nothing opened on disk.
      case InstanceLock::Result::Failed:
        Log::Error("[app] " + lock_.error() + "; preferences stay in memory");
        break;
    }
  }
  AppPaths::SetPersistentDataPath(dataDir_);
  sdk::SimulatedSdksOptions sdkOptions;
  sdkOptions.lockstep = options_.headless || options_.replayClock;
  sdkOptions.seed = options_.seed;
  sdkOptions.dataDir = dataDir_;
  sdkOptions.remoteConfigUrl = ServicesSettings::Settings().remoteConfigUrl;
  sdkOptions.assetRoot = Resources::Root();
  sdks_ = std::make_unique<sdk::SimulatedSdks>(sdkOptions);
  // Headless runs and recorded window sessions see downloads finish in a fixed frame; headless
  // runs answer reachability from the script.
  AsyncWebRequest::SetLockstep(options_.headless || options_.replayClock);
  if (options_.headless)
    NetworkReachability::SetOverride([env = &sdks_->env()] { return env->online.load(); });
  else
    NetworkReachability::SetOverride({});
  world_ = std::make_unique<World>();
  world_->SetFixedClock(options_.headless || options_.replayClock);
  world_->random().Seed(options_.seed);
  // The hook keeps a pointer to the clock inside sdks_, which is why the destructor resets the
  // world before the simulations.
  world_->SetBeginFrameHook([clock = &sdks_->clock()](double now) { clock->Advance(now); });
}

AppContext::~AppContext() {
  // Needs the world, so it comes before the reset; it does nothing when the caller has already
  // quit.
  Quit();
  world_.reset();
  sdks_.reset();
  Resources::UnloadAll();
  Preferences::Close();
  NetworkReachability::SetOverride({});
  AppPaths::SetPersistentDataPath({});
  if (options_.temporaryDataDir && !dataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);  // still locked: no sweep of another run takes it
  }
  lock_.Release();
}

// A second call after success returns true without loading the scene again. A failed load leaves
// started_ false, so a later call tries once more.
bool AppContext::Start() {
  if (started_) return true;
  GameObject* scene = Resources::Instantiate("Scenes/Play", nullptr);
  if (!scene) return false;
  started_ = true;
  ServicesManager::Instance();
  return true;
}

void AppContext::Quit() {
  if (quit_ || !world_) return;
  quit_ = true;
  world_->Quit();
}

}  // namespace tickle
