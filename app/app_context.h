// AppContext: one run of the game, window or headless. It points resources at the assets,
// opens the preferences in the data directory, owns the world and starts the play scene.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"

namespace tickle {

struct AppOptions {
  std::filesystem::path assets;   // empty: found next to the executable or the working dir
  std::filesystem::path dataDir;  // empty: $XDG_DATA_HOME/tickle-the-ogre
  uint32_t seed = 1;
  bool headless = true;           // fixed clock, no window
  bool temporaryDataDir = false;  // make a fresh one and remove it at the end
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

  /// Loads the play scene ("Scenes/Play") and lets its start-up run. False (after the loader's
  /// error line) when the scene does not load.
  bool Start();
  /// Ends the run: the app is told it quits.
  void Quit();

 private:
  AppOptions options_;
  std::filesystem::path dataDir_;
  std::unique_ptr<World> world_;
  bool started_ = false;
  bool quit_ = false;
};

/// "$XDG_DATA_HOME/tickle-the-ogre", else "$HOME/.local/share/tickle-the-ogre".
std::filesystem::path DefaultDataDir();
/// A fresh, empty directory under the system's temporary directory.
std::filesystem::path MakeTemporaryDir(const std::string& prefix);

}  // namespace tickle
