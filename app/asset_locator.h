// Where the game's assets are: the folder given on the command line, else the one next to the
// executable (a build folder links the source tree's assets), else the installed data folder.
// The current directory never counts: a game started from any folder finds the same assets.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tickle {

struct AssetSearch {
  std::filesystem::path found;               // empty when no folder holds the assets
  std::vector<std::filesystem::path> tried;  // every folder looked at, in order
};

/// The folder holding the running executable; empty when the system does not say.
std::filesystem::path ExecutableDir();

/// Looks for the assets around `exeDir`: exeDir/assets, exeDir/../assets (the build folder's
/// link), exeDir/../share/tickle-the-ogre/assets (an install under any prefix) and the data
/// folder of the configured install prefix. A folder counts when it holds Scenes/Play.json.
/// `found` is canonical, so that log lines name the real files.
AssetSearch FindAssets(const std::filesystem::path& exeDir);

/// The line telling that no assets were found, naming the places tried (without a prefix).
std::string NoAssetsMessage(const AssetSearch& search);

}  // namespace tickle
