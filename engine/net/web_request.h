// WebGet: one blocking GET of an http, https or asset: address, for worker threads (never the
// main thread). An asset: address names a file inside the assets folder ("asset:Config/x.json");
// it may not climb out of it. Every other scheme is refused. The body is capped: a longer one is
// cut off and reported as TooLarge, never buffered whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>

namespace tickle {

struct WebRequestOptions {
  double connectTimeoutSeconds = 5;   // http(s): giving up on the connection
  double totalTimeoutSeconds = 15;    // http(s): giving up on the whole transfer; 0: no limit
  double stallTimeoutSeconds = 0;     // http(s): giving up when no byte came for this long; 0: off
  size_t maxBodyBytes = 1 << 20;      // 1 MB
  std::filesystem::path assetRoot;    // where asset: addresses are resolved
  const std::atomic<bool>* cancel = nullptr;  // set (from any thread) to abort the transfer
};

struct WebResponse {
  enum class Result { Ok, Refused, Failed, TimedOut, TooLarge, Cancelled };
  Result result = Result::Failed;
  long status = 0;             // HTTP status (200 for a read asset file), 0 when none came
  std::string body;
  std::string retryAfter;      // the Retry-After header, empty when absent
  std::string error;           // what went wrong, for one log line
  bool ok() const { return result == Result::Ok; }
};

/// Fetches `url`. Safe from any thread; blocks until the answer, a timeout or the body cap.
WebResponse WebGet(const std::string& url, const WebRequestOptions& options = {});

/// "http", "https", "asset" or "" for anything else (the scheme is case-insensitive).
std::string WebScheme(const std::string& url);

}  // namespace tickle
