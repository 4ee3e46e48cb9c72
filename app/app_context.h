// AppContext: one run of the game, window or headless. It points resources at the assets,
// opens the preferences in the data directory, owns the world and starts the play scene.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/instance_lock.h"
#include "engine/view/letterbox.h"

namespace tickle::sdk {
class SimulatedSdks;
}

namespace tickle {

/// The shapes the game is laid out for, from a tall phone (9 : 21) to a small tablet (3 : 4). A
/// window or picture of another shape shows the game letterboxed in the nearest of them.
inline constexpr AspectRange kGameAspects{9, 21, 3, 4};

struct AppOptions {
  std::filesystem::path assets;   // empty: FindAssets() next to the executable
  std::filesystem::path dataDir;  // empty: $XDG_DATA_HOME/tickle-the-ogre
  uint32_t seed = 1;
  bool headless = true;           // fixed clock, no window
  bool temporaryDataDir = false;  // make a fresh one and remove it at the end
  bool replayClock = false;       // a window session being recorded: the fixed clock and the
                                  // SDKs' lockstep of headless runs, so that it replays alike
  bool memoryPreferences = false; // no file at all: the preferences live and die with the run
};

class AppContext {
 public:
  explicit AppContext(AppOptions options);
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  World& world() { return *world_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  bool started() const { return started_; }
  const AppOptions& options() const { return options_; }
  /// False when no assets were found or another running instance holds the data directory
  /// (after an error line naming it): the run must end at once, with exit status 1. The world
  /// exists either way.
  bool ok() const { return ok_; }
  /// The SDK simulations the services talk to (wired for the whole run).
  sdk::SimulatedSdks& sdks() { return *sdks_; }

  /// Loads the play scene ("Scenes/Play") and starts the services; the start-up of both runs
  /// in the next frames. False (after the loader's error line) when the scene does not load.
  bool Start();
  /// Ends the run: the app is told it quits.
  void Quit();

 private:
  AppOptions options_;
  std::filesystem::path dataDir_;
  InstanceLock lock_;
  std::unique_ptr<sdk::SimulatedSdks> sdks_;
  std::unique_ptr<World> world_;
  bool started_ = false;
  bool quit_ = false;
  bool ok_ = true;
};

/// "$XDG_DATA_HOME/tickle-the-ogre", else "$HOME/.local/share/tickle-the-ogre"; empty when
/// neither is set (the preferences then live in memory).
std::filesystem::path DefaultDataDir();
/// A fresh, empty directory under the system's temporary directory.
std::filesystem::path MakeTemporaryDir(const std::string& prefix);
/// Removes the temporary data directories that runs killed before their end left behind (their
/// owner has exited); those of runs still going stay.
void RemoveAbandonedTemporaryDataDirs();

}  // namespace tickle
