// The app's own directories, following the XDG base directory layout.
#include "engine/platform/app_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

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
  return {};
}

void AppPaths::SetTemporaryCachePath(std::filesystem::path path) {
  Override() = std::move(path);
}

bool AppPaths::CreateTemporaryCachePath() {
  auto dir = TemporaryCachePath();
  if (dir.empty()) {
    Log::Error("[platform] no cache directory: neither XDG_CACHE_HOME nor HOME is set");
    return false;
  }
  auto fail = [&](const std::string& why) {
    Log::Error("[platform] cannot create cache directory \"" + dir.string() + "\": " + why);
    return false;
  };
  // Every folder made here is the user's alone (0700), as XDG asks; the app's own folder is
  // made private even when it exists already.
  std::filesystem::path partial;
  for (const auto& part : dir) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return fail("it is not a directory");
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
    return fail(std::string("cannot make it private: ") + std::strerror(errno));
  }
  return true;
}

namespace {
std::filesystem::path& PersistentData() {
  static std::filesystem::path path;
  return path;
}
}  // namespace

std::filesystem::path AppPaths::PersistentDataPath() { return PersistentData(); }
void AppPaths::SetPersistentDataPath(std::filesystem::path path) { PersistentData() = std::move(path); }

}  // namespace tickle
