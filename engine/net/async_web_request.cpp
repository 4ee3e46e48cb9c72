/*
 * Runs one blocking WebGet on a thread of its own and hands the answer to whoever polls for it.
 * Get starts the worker, which fills response_ and then raises done_; error() goes through
 * isDone() before it reads the answer. The lockstep flag is shared by all requests and turns that
 * poll into a join.
 */
#include "engine/net/async_web_request.h"

namespace tickle {

namespace {
std::atomic<bool> lockstep{false};
}

void AsyncWebRequest::SetLockstep(bool on) { lockstep = on; }

WebRequestOptions AsyncWebRequest::DownloadOptions(std::filesystem::path assetRoot) {
  WebRequestOptions o;
  o.connectTimeoutSeconds = 10;
  o.stallTimeoutSeconds = 30;
  o.totalTimeoutSeconds = 0;
  o.maxBodyBytes = size_t(64) << 20;
  o.assetRoot = std::move(assetRoot);
  return o;
}

std::shared_ptr<AsyncWebRequest> AsyncWebRequest::Get(std::string url, WebRequestOptions options) {
  std::shared_ptr<AsyncWebRequest> r(new AsyncWebRequest(std::move(url)));
  options.cancel = &r->cancel_;
  // The worker writes response_ before it sets done_ (release); readers look at done_ first.
  AsyncWebRequest* self = r.get();
  r->worker_ = std::thread([self, options] {
    WebResponse answer = WebGet(self->url_, options);
    self->response_ = std::move(answer);
    self->done_.store(true, std::memory_order_release);
  });
  return r;
}

AsyncWebRequest::~AsyncWebRequest() {
  // The worker uses this object through raw pointers, so it must end before the members do.
  cancel_ = true;
  Join();
}

void AsyncWebRequest::Join() const {
  if (worker_.joinable()) worker_.join();
}

bool AsyncWebRequest::isDone() const {
  if (done_.load(std::memory_order_acquire)) return true;
  if (!lockstep.load(std::memory_order_relaxed)) return false;
  Join();
  return true;
}

std::string AsyncWebRequest::error() const {
  if (!isDone()) return {};
  if (!response_.ok()) return response_.error;
  if (response_.status >= 400) return "HTTP/1.1 " + std::to_string(response_.status);
  return {};
}

}  // namespace tickle
