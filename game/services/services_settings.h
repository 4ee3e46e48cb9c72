// ServicesSettings: the app's deployment settings for its services, a JSON asset
// ("ServicesSettings.json" in the assets folder): the app identifier (the messaging topic), the
// remote configuration's address and the store and legal links. A missing or malformed file is
// one error line and the shipped values below.
#pragma once

#include <filesystem>
#include <string>

namespace tickle {

struct ServicesSettings {
  std::string package = "com.kestrel.tickletheogre";
  std::string remoteConfigUrl = "asset:RemoteConfig.json";
  std::string rateUrl = "https://play.google.com/store/apps/details?id=com.kestrel.tickletheogre";
  std::string termsOfServiceUrl = "https://kestrel.games/terms";
  std::string privacyPolicyUrl = "https://kestrel.games/privacy";

  /// Reads `file`; on any fault logs one line naming the file and keeps the defaults.
  static ServicesSettings Load(const std::filesystem::path& file);
  /// The asset of the assets folder in use, loaded once per assets folder.
  static const ServicesSettings& Settings();
};

}  // namespace tickle
