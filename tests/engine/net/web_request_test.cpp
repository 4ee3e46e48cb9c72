// Web requests against a local server and the assets folder: bodies, statuses, the body cap,
// timeouts and refused addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/net/async_web_request.h"
#include "engine/net/web_request.h"
#include "tests/engine/net/local_server.h"

namespace tickle {
namespace {

using test::Answer;
using test::LocalServer;
using R = WebResponse::Result;

// The result tells whether an answer arrived, and the status tells what the server said. A 429 is
// therefore still R::Ok, and callers have to look at both.
TEST(WebRequest, HttpAnswersCarryStatusBodyAndRetryAfter) {
  LocalServer server;
  server.Set("/ok", {200, R"({"a":1})"});
  server.Set("/busy", {429, "", "text/plain", {{"Retry-After", "120"}}});
  server.Set("/broken", {500, "oops"});

  WebResponse ok = WebGet(server.Url("/ok"));
  EXPECT_EQ(ok.result, R::Ok);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, R"({"a":1})");

  WebResponse busy = WebGet(server.Url("/busy"));
  EXPECT_EQ(busy.result, R::Ok);
  EXPECT_EQ(busy.status, 429);
  EXPECT_EQ(busy.retryAfter, "120");

  EXPECT_EQ(WebGet(server.Url("/broken")).status, 500);
  // No route was set for this path, so the 404 comes from LocalServer's own fallback.
  EXPECT_EQ(WebGet(server.Url("/missing")).status, 404);
}

TEST(WebRequest, BodiesOverTheCapAreCutOffNotBuffered) {
  LocalServer server;
  // 3 << 20 is 3145728 bytes, which is above the default maxBodyBytes.
  server.Set("/big", {200, std::string(3 << 20, 'x')});
  WebRequestOptions options;
  WebResponse r = WebGet(server.Url("/big"), options);
  EXPECT_EQ(r.result, R::TooLarge);
  // A body over the cap is dropped as a whole; the caller gets no truncated part.
  EXPECT_TRUE(r.body.empty());
  // A body of exactly maxBodyBytes passes, so the cap is inclusive.
  server.Set("/fits", {200, std::string(options.maxBodyBytes, 'x')});
  EXPECT_EQ(WebGet(server.Url("/fits"), options).result, R::Ok);
}

// The system completes the connection from the listen queue, so the time runs out while waiting
// for an answer, not while connecting.
TEST(WebRequest, AServerThatNeverAnswersTimesOut) {
  test::SilentPort silent;
  WebRequestOptions options;
  options.totalTimeoutSeconds = 0.3;
  WebResponse r = WebGet(silent.Url(), options);
  EXPECT_EQ(r.result, R::TimedOut);
  EXPECT_FALSE(r.error.empty());
}

TEST(WebRequest, AssetAddressesStayInsideTheAssetsFolder) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run side by side out of each other's
  // folder.
  fs::path root = fs::temp_directory_path() / ("tickle-net-" + std::to_string(::getpid()));
  fs::create_directories(root / "Config");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // first request reads it.
  std::ofstream(root / "Config/remote.json") << R"({"k":"v"})";
  std::ofstream(root / "big.json") << std::string(2000, ' ');
  WebRequestOptions options;
  options.assetRoot = root;
  options.maxBodyBytes = 1000;

  WebResponse r = WebGet("asset:Config/remote.json", options);
  EXPECT_EQ(r.result, R::Ok);
  EXPECT_EQ(r.body, R"({"k":"v"})");
  // Refused covers addresses that are turned down for their form, and Failed a proper address with
  // no file behind it. In Config/../../x the first step up returns to the root and the second
  // leaves it. The 2000 bytes of big.json exceed the cap of 1000.
  struct Case {
    const char* url;
    R result;
  } cases[] = {
      {"asset:../etc/passwd", R::Refused}, {"asset:Config/../../x", R::Refused}, {"asset:/etc/passwd", R::Refused},
      {"asset:", R::Refused},              {"asset:nothing.json", R::Failed},    {"asset:big.json", R::TooLarge},
      {"file:///etc/passwd", R::Refused},  {"ftp://127.0.0.1/x", R::Refused},   {"no address", R::Refused},
  };
  for (const Case& c : cases) EXPECT_EQ(WebGet(c.url, options).result, c.result) << c.url;
  fs::remove_all(root);
}

// Polls like a timed routine would, a frame at a time; false if it never finished.
bool WaitDone(const AsyncWebRequest& r, double seconds = 10) {
  // With the default of 10 seconds this makes up to 1000 polls, 10 ms apart, and stops at the
  // first that finds the request done.
  for (int i = 0; i < int(seconds * 100) && !r.isDone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return r.isDone();
}

TEST(AsyncWebRequest, TellsNetworkErrorsFromHttpErrorsWithTheirText) {
  LocalServer server;
  server.Set("/clip.mp4", {200, std::string(400, 'v'), "video/mp4"});
  server.Set("/gone", {404, "missing"});
  server.Set("/broken", {500, "oops"});
  // The route redirects to itself, so following it can end only at a redirect limit.
  server.Set("/loop", {302, "", "text/plain", {{"Location", "/loop"}}});
  WebRequestOptions small = AsyncWebRequest::DownloadOptions();
  // 500 lies between the 400 bytes of the clip, which must fit, and the 4000 bytes of /endless,
  // which must not.
  small.maxBodyBytes = 500;
  server.Set("/endless", {200, std::string(4000, 'x')});
  // At most one of the two flags is expected: an answer with an error status is an HTTP error,
  // while no usable answer, an endless redirect or an oversized body counts as a network error.
  struct Case {
    std::string url;
    bool network, http;
    const char* text;  // a part of error()
  } cases[] = {
      {server.Url("/clip.mp4"), false, false, ""},
      {server.Url("/gone"), false, true, "404"},
      {server.Url("/broken"), false, true, "500"},
      {server.Url("/loop"), true, false, "redirect"},
      {server.Url("/endless"), true, false, "larger than 500"},
      {"javascript:alert(1)", true, false, "only http"},
      {"http://127.0.0.1:1/refused", true, false, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = AsyncWebRequest::Get(c.url, small);
    ASSERT_TRUE(WaitDone(*r));
    EXPECT_EQ(r->isNetworkError(), c.network);
    EXPECT_EQ(r->isHttpError(), c.http);
    EXPECT_NE(r->error().find(c.text), std::string::npos) << r->error();
  }
  auto ok = AsyncWebRequest::Get(server.Url("/clip.mp4"), small);
  ASSERT_TRUE(WaitDone(*ok));
  EXPECT_EQ(ok->response().body.size(), 400u);
}

// The request is dropped at the end of the inner scope, and the time is taken after that, so a
// destructor that waited for the transfer would be measured too.
TEST(AsyncWebRequest, DroppingAnUnfinishedRequestCancelsItAtOnce) {
  test::SilentPort silent;
  auto start = std::chrono::steady_clock::now();
  {
    auto r = AsyncWebRequest::Get(silent.Url(), AsyncWebRequest::DownloadOptions());
    // Gives the request time to get under way, so that a running transfer is dropped and not one
    // that has yet to start.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(r->isDone());
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(AsyncWebRequest, AStalledTransferEndsWithItsReason) {
  test::SilentPort silent;
  WebRequestOptions o = AsyncWebRequest::DownloadOptions();
  o.stallTimeoutSeconds = 1;
  auto r = AsyncWebRequest::Get(silent.Url(), o);
  // The wait is ten times the stall limit, so a failure here means that the limit did not end the
  // request.
  ASSERT_TRUE(WaitDone(*r, 10));
  EXPECT_TRUE(r->isNetworkError());
  EXPECT_EQ(r->response().result, R::TimedOut);
}

// In lockstep isDone blocks until the answer is there, so one call without polling is enough.
TEST(AsyncWebRequest, InLockstepDoneWaitsForTheAnswer) {
  LocalServer server;
  server.Set("/a", {200, "body"});
  AsyncWebRequest::SetLockstep(true);
  auto r = AsyncWebRequest::Get(server.Url("/a"));
  EXPECT_TRUE(r->isDone());
  EXPECT_EQ(r->response().body, "body");
  // The switch is static and outlives this test, so it is put back for those that follow.
  AsyncWebRequest::SetLockstep(false);
}

}  // namespace
}  // namespace tickle
