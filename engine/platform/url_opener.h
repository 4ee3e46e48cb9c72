// UrlOpener: asks the platform to open a link in its browser or store. Only http and https links
// are opened; anything else is refused with one log line. Every link opened is written to the
// trace as a "url" record. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace tickle {

class UrlOpener {
 public:
  /// Opens `url`. False (after the refusal line) for an empty link or another scheme.
  static bool Open(const std::string& url);
  /// What actually shows the link (the window build hands it to the desktop); none by default,
  /// so headless runs and tests only write the record.
  static void SetLauncher(std::function<void(const std::string&)> launcher);
};

}  // namespace tickle
