/*
 * Reads each settings asset into a static object on first use and hands out a reference to it.
 * Cached picks the file and checks that it holds a JSON object, then Reader copies the known keys,
 * first the shared ad units and then those of the concrete type. A later call under the same
 * assets folder returns the stored object without touching the disk.
 */
#include "game/services/ads/ad_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <mutex>

#include "engine/core/log.h"
#include "engine/io/resources.h"

namespace tickle::kestrel {

namespace {
// Keeps a reference to the parsed document, so a Reader must not outlive it.
struct Reader {
  const nlohmann::json& j;
  std::string where;
  // An absent key keeps the default silently, while a wrong type keeps it with an error. The
  // message names the key but not the value, so an SDK key stays out of the log.
  void Text(const char* key, std::string& out) const {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_string()) out = it->get<std::string>();
    else Log::Error(where + ": \"" + key + "\" must be a text");
  }
  void Flag(const char* key, bool& out) const {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_boolean()) out = it->get<bool>();
    else Log::Error(where + ": \"" + key + "\" must be true or false");
  }
  void Units(AdUnits& u) const {
    Text("androidBannerAdUnitID", u.androidBannerAdUnitID);
    Text("androidInterstitialAdUnitID", u.androidInterstitialAdUnitID);
    Text("androidRewardedAdUnitID", u.androidRewardedAdUnitID);
    Text("androidAppOpenAdUnitID", u.androidAppOpenAdUnitID);
    Text("iOSBannerAdUnitID", u.iOSBannerAdUnitID);
    Text("iOSInterstitialAdUnitID", u.iOSInterstitialAdUnitID);
    Text("iOSRewardedAdUnitID", u.iOSRewardedAdUnitID);
    Text("iOSAppOpenAdUnitID", u.iOSAppOpenAdUnitID);
  }
};

/// Loads `name`.json of the current assets folder once per folder and fills it with `fill`.
template <class S, class Fill>
const S& Cached(const char* name, Fill fill) {
  // These statics exist once per settings type, so the two assets are cached and locked
  // independently.
  static std::mutex mutex;
  static std::filesystem::path root;
  static S settings;
  static bool done = false;
  std::lock_guard lock(mutex);
  if (done && root == Resources::Root()) return settings;
  root = Resources::Root();
  // Set before the file is read, so a missing or malformed file is reported once per folder rather
  // than on each call.
  done = true;
  // Starts from defaults so nothing from the previous folder survives. The object is refilled in
  // place, so references handed out earlier show the new values.
  settings = S{};
  std::filesystem::path file = root / (std::string(name) + ".json");
  std::string where = "[ads] " + Resources::DisplayPath(file);
  std::ifstream in(file);
  // With exceptions turned off, a syntax error yields a discarded value, which is tested below.
  nlohmann::json j = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (!in) {
    Log::Warning(where + ": missing; its ads have no units");
  } else if (j.is_discarded() || !j.is_object()) {
    Log::Error(where + ": not a JSON object; its ads have no units");
  } else {
    Reader r{j, where};
    r.Units(settings);
    fill(r, settings);
    settings.loaded = true;
  }
  return settings;
}
}  // namespace

const std::string& AdUnits::AndroidUnit(const std::string& format) const {
  // Static because the function returns a reference, which must stay valid after the call for an
  // unknown format.
  static const std::string none;
  if (format == "banner") return androidBannerAdUnitID;
  if (format == "interstitial") return androidInterstitialAdUnitID;
  if (format == "rewarded") return androidRewardedAdUnitID;
  if (format == "appopen") return androidAppOpenAdUnitID;
  return none;
}

const AdmobSettings& AdmobSettings::Settings() {
  return Cached<AdmobSettings>("AdmobSettings", [](const Reader& r, AdmobSettings& s) {
    r.Flag("showAdInspector", s.showAdInspector);
    r.Text("adInspectorTestDeviceId", s.adInspectorTestDeviceId);
  });
}

const MaxSettings& MaxSettings::Settings() {
  return Cached<MaxSettings>("MaxSettings", [](const Reader& r, MaxSettings& s) {
    r.Text("version", s.version);
    r.Text("maxSdkKey", s.maxSdkKey);
    r.Flag("showMediationDebugger", s.showMediationDebugger);
  });
}

}  // namespace tickle::kestrel
