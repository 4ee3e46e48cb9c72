// The app's own directories, following the XDG base directory layout.
#include "engine/platform/app_paths.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"

namespace tickle {

namespace {

constexpr const char* kAppFolder = "tickle-the-ogre";

std::filesystem::path& Override() {
  static std::filesystem::path path;
  return path;
}

// An environment value counts only when set, non-empty and absolute (as XDG asks).
std::filesystem::path AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return {};
  std::filesystem::path p(v);
  return p.is_absolute() ? p : std::filesystem::path();
}

}  // namespace

std::filesystem::path AppPaths::TemporaryCachePath() {
  if (!Override().empty()) return Override();
  if (auto cache = AbsoluteEnv("XDG_CACHE_HOME"); !cache.empty()) return cache / kAppFolder;
  if (auto home = AbsoluteEnv("HOME"); !home.empty()) return home / ".cache" / kAppFolder;
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : tmp) / kAppFolder;
}

void AppPaths::SetTemporaryCachePath(std::filesystem::path path) {
  Override() = std::move(path);
}

bool AppPaths::CreateTemporaryCachePath() {
  auto dir = TemporaryCachePath();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Log::Error("[platform] cannot create cache directory \"" + dir.string() +
               "\": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace tickle
