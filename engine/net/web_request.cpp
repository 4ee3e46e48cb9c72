// libcurl does the http(s) transfers; one easy handle per request, so worker threads share
// nothing but the library's global state, set up once.
#include "engine/net/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>

namespace tickle {

namespace {

// State of one transfer, handed to the callbacks as their user pointer. It sits on GetHttp's stack
// and outlives the curl handle.
struct Transfer {
  const std::atomic<bool>* cancel = nullptr;
  std::string body;
  std::string retryAfter;
  size_t cap = 0;
  bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  // The test comes before the append, so body never exceeds the cap: with a cap of 100 and 90
  // bytes held, a chunk of 20 is dropped whole, while one of 10 still fits.
  if (t->body.size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  t->body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->cancel && t->cancel->load(std::memory_order_relaxed) ? 1 : 0;  // non-zero aborts
}

// Gets one header line per call, not null-terminated, hence the explicit length. It must return n
// even for lines it ignores, as any other count makes libcurl abort.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name == "retry-after") {
      std::string value = line.substr(colon + 1);
      auto first = value.find_first_not_of(" \t");
      auto last = value.find_last_not_of(" \t\r\n");
      // For "Retry-After: 120\r\n" the value is " 120\r\n", first is 1 and last is 3, which leaves
      // "120". A blank value has no first and becomes empty.
      t->retryAfter = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    }
  }
  return n;
}

WebResponse GetAsset(const std::string& rel, const WebRequestOptions& options) {
  WebResponse r;
  std::filesystem::path path(rel);
  // Compares whole path components: "a/../b" is refused, but a file called "a..b" is not.
  bool climbs = std::any_of(path.begin(), path.end(), [](const std::filesystem::path& p) { return p == ".."; });
  // An absolute path has to be refused here because operator/ would let it replace assetRoot.
  if (rel.empty() || path.is_absolute() || climbs) {
    r.result = WebResponse::Result::Refused;
    r.error = "the asset address \"" + rel + "\" must name a file inside the assets folder";
    return r;
  }
  std::filesystem::path file = options.assetRoot / path;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.error = "no asset file \"" + rel + "\"";
    return r;
  }
  // Room for the file as it is now (one byte more shows a file that grew past the cap).
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(file, ec);
  // With a cap of 1000, a file of 300 bytes gets a buffer of 301 and a file of 5000 gets 1001,
  // enough to prove it too large. When the size is unknown, the buffer is the cap plus one.
  r.body.resize(ec ? options.maxBodyBytes + 1 : size_t(std::min<uintmax_t>(size, options.maxBodyBytes) + 1));
  in.read(r.body.data(), std::streamsize(r.body.size()));
  r.body.resize(size_t(in.gcount()));
  if (r.body.size() > options.maxBodyBytes) {
    r.body.clear();
    r.result = WebResponse::Result::TooLarge;
    r.error = "asset \"" + rel + "\" is larger than " + std::to_string(options.maxBodyBytes) + " bytes";
    return r;
  }
  r.status = 200;
  r.result = WebResponse::Result::Ok;
  return r;
}

WebResponse GetHttp(const std::string& url, const WebRequestOptions& options) {
  static std::once_flag once;
  // Workers may get here together; call_once makes the others wait until the global setup has
  // finished.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  WebResponse r;
  CURL* curl = curl_easy_init();
  if (!curl) {
    r.error = "could not start a transfer";
    return r;
  }
  Transfer t;
  t.cap = options.maxBodyBytes;
  t.cancel = options.cancel;
  char errbuf[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process while
  // transfers run on several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeoutSeconds * 1000));
  // libcurl takes 0 as no limit, which is what DownloadOptions relies on.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.totalTimeoutSeconds * 1000));
  if (options.stallTimeoutSeconds > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The option counts whole seconds and 0 would switch the check off, so a limit of 0.4 is
    // raised to 1.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(options.stallTimeoutSeconds)));
  }
  if (options.cancel) {
    // libcurl leaves progress calls off by default; without this line OnProgress would not run and
    // cancel would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  CURLcode code = curl_easy_perform(curl);
  // Has to be read before the cleanup frees the handle. It stays 0 when no response came.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  curl_easy_cleanup(curl);
  r.retryAfter = t.retryAfter;
  // The order matters: an abort from OnBody reaches here as a write error, so tooLarge is tested
  // before the general failure. A 404 still ends as Ok, since curl reports success for it; callers
  // check status. The body is handed over only on Ok.
  if (code == CURLE_ABORTED_BY_CALLBACK && options.cancel && options.cancel->load()) {
    r.result = WebResponse::Result::Cancelled;
    r.error = "the request was cancelled";
  } else if (t.tooLarge) {
    r.result = WebResponse::Result::TooLarge;
    r.error = "the answer is larger than " + std::to_string(options.maxBodyBytes) + " bytes";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    r.result = WebResponse::Result::TimedOut;
    r.error = errbuf[0] ? std::string("no answer within the time limit: ") + errbuf : "no answer within the time limit";
  } else if (code != CURLE_OK) {
    r.result = WebResponse::Result::Failed;
    r.error = errbuf[0] ? errbuf : curl_easy_strerror(code);
  } else {
    r.result = WebResponse::Result::Ok;
    r.body = std::move(t.body);
  }
  return r;
}

}  // namespace

std::string WebScheme(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (scheme == "http" || scheme == "https" || scheme == "asset") return scheme;
  return {};
}

WebResponse WebGet(const std::string& url, const WebRequestOptions& options) {
  std::string scheme = WebScheme(url);
  // Skips the six characters of "asset:", whatever their case.
  if (scheme == "asset") return GetAsset(url.substr(6), options);
  if (scheme == "http" || scheme == "https") return GetHttp(url, options);
  WebResponse r;
  r.result = WebResponse::Result::Refused;
  r.error = "only http, https and asset addresses are fetched";
  return r;
}

}  // namespace tickle
