/*
 * Checks the form of a link, writes the trace record, then hands the unchanged link to a launcher
 * held in a function-local static; without a launcher, Open still returns true.
 */
#include "engine/platform/url_opener.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace tickle {

namespace {
std::function<void(const std::string&)>& Launcher() {
  static std::function<void(const std::string&)> launcher;
  return launcher;
}

bool IsWebLink(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos || colon + 3 >= url.size()) return false;
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Spaces and control characters fail; UTF-8 bytes, from 0x80 up, pass.
  bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
  return clean && (scheme == "http" || scheme == "https");
}
}  // namespace

bool UrlOpener::Open(const std::string& url) {
  if (!IsWebLink(url)) {
    Log::Warning("[platform] refused to open the link \"" + url + "\": only http and https links are opened");
    return false;
  }
  Trace::Emit("url", {{"url", url}});
  if (auto& launch = Launcher()) launch(url);
  return true;
}

void UrlOpener::SetLauncher(std::function<void(const std::string&)> launcher) { Launcher() = std::move(launcher); }

}  // namespace tickle
