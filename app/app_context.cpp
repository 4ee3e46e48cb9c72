#include "app/app_context.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/io/resources.h"

namespace tickle {

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "tickle-the-ogre";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local/share/tickle-the-ogre";
  return std::filesystem::current_path() / "tickle-the-ogre-data";
}

std::filesystem::path MakeTemporaryDir(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

AppContext::AppContext(AppOptions options) : options_(std::move(options)) {
  if (!options_.assets.empty()) Resources::SetRoot(options_.assets);
  if (options_.memoryPreferences) {
    // Nothing on disk: dataDir_ stays empty and the store stays in memory.
  } else if (options_.temporaryDataDir) {
    dataDir_ = MakeTemporaryDir("tickle-data");
    if (dataDir_.empty()) Log::Error("[app] could not make a temporary data directory; preferences stay in memory");
  } else {
    dataDir_ = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
  }
  if (!dataDir_.empty()) Preferences::Open(Preferences::DefaultFile(dataDir_));
  world_ = std::make_unique<World>();
  world_->SetFixedClock(options_.headless);
  world_->random().Seed(options_.seed);
}

AppContext::~AppContext() {
  Quit();
  world_.reset();
  Resources::UnloadAll();
  Preferences::Close();
  if (options_.temporaryDataDir && !dataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
}

bool AppContext::Start() {
  if (started_) return true;
  GameObject* scene = Resources::Instantiate("Scenes/Play", nullptr);
  if (!scene) return false;
  started_ = true;
  return true;
}

void AppContext::Quit() {
  if (quit_ || !world_) return;
  quit_ = true;
  world_->Quit();
}

}  // namespace tickle
