// AppPaths: where the app keeps files of its own on this machine: the persistent data directory
// (preferences, downloaded files the app keeps) and the temporary cache directory (files the app
// can recreate, the shared screenshot).
#pragma once

#include <filesystem>

namespace tickle {

class AppPaths {
 public:
  /// The app's temporary cache directory: $XDG_CACHE_HOME/tickle-the-ogre, else
  /// ~/.cache/tickle-the-ogre; empty when neither variable is set (absolute): the app then has
  /// no cache, rather than one in a folder others can read. Not created here; writers create it
  /// when they need it (CreateTemporaryCachePath).
  static std::filesystem::path TemporaryCachePath();
  /// Replaces the directory (tests, headless runs); an empty path goes back to the default.
  static void SetTemporaryCachePath(std::filesystem::path path);
  /// Creates the directory if missing, private to the user (mode 0700, also for the missing
  /// folders above it), and makes an existing one private. False (after one error line) when
  /// there is no cache directory or it cannot be created or made private.
  static bool CreateTemporaryCachePath();
  /// The persistent data directory the app runs on (its --data-dir); empty when it has none
  /// (preferences in memory): then nothing is kept between runs.
  static std::filesystem::path PersistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path path);
};

}  // namespace tickle
