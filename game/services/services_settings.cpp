/*
 * Lays the values found in a JSON file over the compiled-in defaults, one key at a time, so a bad
 * entry costs only itself. Settings caches the result and reads again when the assets folder
 * differs from the one last loaded.
 */
#include "game/services/services_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>

#include "engine/core/log.h"
#include "engine/io/resources.h"

namespace tickle {

namespace {
void ReadString(const nlohmann::json& j, const char* key, std::string& out, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // An absent key is passed over silently; a present one of another type, null included, is
  // reported and skipped.
  if (!it->is_string()) {
    Log::Error(where + ": \"" + key + "\" must be a text; the shipped value stays");
    return;
  }
  out = it->get<std::string>();
}
}  // namespace

ServicesSettings ServicesSettings::Load(const std::filesystem::path& file) {
  ServicesSettings s;
  std::string where = Resources::DisplayPath(file);
  std::ifstream in(file);
  if (!in) {
    Log::Warning("[services] " + where + ": missing; the shipped service settings are used");
    return s;
  }
  // With exceptions switched off, broken text comes back as a discarded value, which the next test
  // catches along with valid JSON that is an array or a number.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("[services] " + where + ": not a JSON object; the shipped service settings are used");
    return s;
  }
  where = "[services] " + where;
  ReadString(j, "package", s.package, where);
  ReadString(j, "remoteConfigUrl", s.remoteConfigUrl, where);
  ReadString(j, "rateUrl", s.rateUrl, where);
  ReadString(j, "termsOfServiceUrl", s.termsOfServiceUrl, where);
  ReadString(j, "privacyPolicyUrl", s.privacyPolicyUrl, where);
  return s;
}

const ServicesSettings& ServicesSettings::Settings() {
  static std::mutex mutex;
  static std::filesystem::path loadedRoot;
  static ServicesSettings settings;
  static bool loaded = false;
  std::lock_guard lock(mutex);
  std::filesystem::path root = Resources::Root();
  // Without the flag, an empty root on the first call would equal the still empty loadedRoot and
  // nothing would be read.
  if (!loaded || root != loadedRoot) {
    settings = Load(root / "ServicesSettings.json");
    loadedRoot = root;
    loaded = true;
  }
  return settings;
}

}  // namespace tickle
