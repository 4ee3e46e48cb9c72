// AsyncWebRequest: a GET (http, https or asset:) that runs on a worker thread of its own while a
// timed routine on the main thread waits for it:
//
//   auto request = AsyncWebRequest::Get(url, AsyncWebRequest::DownloadOptions(assets));
//   co_await WaitUntil([request] { return request->isDone(); });
//   if (request->isNetworkError() || request->isHttpError()) Log::Warning(request->error());
//
// In lockstep (headless runs) isDone() waits for the answer, so the frame in which a routine sees
// it does not depend on how fast the network is. Destroying the last handle of an unfinished
// request cancels the transfer and waits for the worker to stop.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/net/web_request.h"

namespace tickle {

class AsyncWebRequest {
 public:
  /// Starts the request at once. Main thread.
  static std::shared_ptr<AsyncWebRequest> Get(std::string url, WebRequestOptions options = {});
  /// Limits for large downloads: connect 10 s, no data for 30 s, no overall limit, 64 MB.
  static WebRequestOptions DownloadOptions(std::filesystem::path assetRoot = {});

  ~AsyncWebRequest();
  AsyncWebRequest(const AsyncWebRequest&) = delete;
  AsyncWebRequest& operator=(const AsyncWebRequest&) = delete;

  const std::string& url() const { return url_; }
  /// True once the answer (or the failure) is in; in lockstep it waits for it.
  bool isDone() const;
  /// The answer; read it only once isDone().
  const WebResponse& response() const { return response_; }
  /// No answer from the server: refused address, connection failure, timeout, cap, cancel.
  bool isNetworkError() const { return isDone() && !response_.ok(); }
  /// An answer with an HTTP error status (400 and above).
  bool isHttpError() const { return isDone() && response_.ok() && response_.status >= 400; }
  /// One line for the log: the failure's text, or "HTTP/1.1 404" style for an error status.
  std::string error() const;
  /// Aborts the transfer (it ends as Cancelled).
  void Abort() { cancel_ = true; }

  /// Headless runs: isDone() waits for the answer instead of polling.
  static void SetLockstep(bool on);

 private:
  explicit AsyncWebRequest(std::string url) : url_(std::move(url)) {}
  void Join() const;

  std::string url_;
  WebResponse response_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  mutable std::thread worker_;
};

}  // namespace tickle
