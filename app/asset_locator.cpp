/*
 * Finds the asset folder by building a list of candidates from the executable's place and the
 * configured install folder, then taking the first that holds the play scene. The folders tried
 * are kept in order, so that the error message can name them.
 */
#include "app/asset_locator.h"

#include <system_error>

namespace tickle {

namespace fs = std::filesystem;

fs::path ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

AssetSearch FindAssets(const fs::path& exeDir) {
  AssetSearch search;
  std::vector<fs::path> candidates;
  if (!exeDir.empty()) {
    candidates.push_back(exeDir / "assets");
    candidates.push_back(exeDir.parent_path() / "assets");
    candidates.push_back(exeDir.parent_path() / "share/tickle-the-ogre/assets");
  }
#ifdef TICKLE_INSTALL_ASSETS_DIR
  candidates.push_back(TICKLE_INSTALL_ASSETS_DIR);
#endif
  for (const fs::path& dir : candidates) {
    fs::path clean = dir.lexically_normal();
    // A trailing slash survives normalising as an empty file name: "/opt/game/assets/" becomes
    // "/opt/game/assets" here, so the same folder written both ways is tried and listed once.
    if (!clean.empty() && clean.filename().empty()) clean = clean.parent_path();
    bool seen = false;
    for (const fs::path& t : search.tried) seen = seen || t == clean;
    if (seen) continue;
    search.tried.push_back(clean);
    std::error_code ec;
    if (fs::is_regular_file(clean / "Scenes/Play.json", ec)) {
      fs::path real = fs::canonical(clean, ec);
      // When the path cannot be resolved, the normalised one still serves.
      search.found = ec ? clean : real;
      return search;
    }
  }
  return search;
}

std::string NoAssetsMessage(const AssetSearch& search) {
  std::string line = "no game assets found (looked in ";
  for (size_t i = 0; i < search.tried.size(); ++i) line += (i ? ", " : "") + search.tried[i].string();
  if (search.tried.empty()) line += "no place: the executable's folder is unknown";
  return line + "); give their folder with --assets DIR";
}

}  // namespace tickle
