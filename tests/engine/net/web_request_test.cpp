// Web requests against a local server and the assets folder: bodies, statuses, the body cap,
// timeouts and refused addresses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/net/web_request.h"
#include "tests/engine/net/local_server.h"

namespace tickle {
namespace {

using test::Answer;
using test::LocalServer;
using R = WebResponse::Result;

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
  EXPECT_EQ(WebGet(server.Url("/missing")).status, 404);
}

TEST(WebRequest, BodiesOverTheCapAreCutOffNotBuffered) {
  LocalServer server;
  server.Set("/big", {200, std::string(3 << 20, 'x')});
  WebRequestOptions options;
  WebResponse r = WebGet(server.Url("/big"), options);
  EXPECT_EQ(r.result, R::TooLarge);
  EXPECT_TRUE(r.body.empty());
  server.Set("/fits", {200, std::string(options.maxBodyBytes, 'x')});
  EXPECT_EQ(WebGet(server.Url("/fits"), options).result, R::Ok);
}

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
  fs::path root = fs::temp_directory_path() / ("tickle-net-" + std::to_string(::getpid()));
  fs::create_directories(root / "Config");
  std::ofstream(root / "Config/remote.json") << R"({"k":"v"})";
  std::ofstream(root / "big.json") << std::string(2000, ' ');
  WebRequestOptions options;
  options.assetRoot = root;
  options.maxBodyBytes = 1000;

  WebResponse r = WebGet("asset:Config/remote.json", options);
  EXPECT_EQ(r.result, R::Ok);
  EXPECT_EQ(r.body, R"({"k":"v"})");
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

}  // namespace
}  // namespace tickle
