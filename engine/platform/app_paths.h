// AppPaths: where the app keeps files of its own on this machine. Only the temporary cache
// directory so far: files the app can recreate (the shared screenshot).
#pragma once

#include <filesystem>

namespace tickle {

class AppPaths {
 public:
  /// The app's temporary cache directory: $XDG_CACHE_HOME/tickle-the-ogre, else
  /// ~/.cache/tickle-the-ogre, else <system temp>/tickle-the-ogre (no home). Not created here;
  /// writers create it when they need it (CreateTemporaryCachePath).
  static std::filesystem::path TemporaryCachePath();
  /// Replaces the directory (tests, headless runs); an empty path goes back to the default.
  static void SetTemporaryCachePath(std::filesystem::path path);
  /// Creates the directory if missing. False (after an error line) when it cannot be created.
  static bool CreateTemporaryCachePath();
};

}  // namespace tickle
