/*
 * Turns log lines, trace events and preference writes into JSON records on one output. The
 * constructor hooks a callback into each source; the callbacks build the fields as text, and Write
 * puts time and frame in front and sends the record out. Write and Flush keep the first error for
 * Finish to return.
 */
#include "app/trace_writer.h"

#include <cerrno>
#include <cmath>
#include <mutex>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"

namespace tickle {

namespace {
std::mutex writeMutex;

// JSON has no NaN or infinity, so these become null. Nine significant digits bring a float back
// exactly, but may round a double: 0.1234567891 gives 0.123456789.
std::string FormatNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string FieldJson(const TraceField::Value& v) {
  struct Visitor {
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return FormatNumber(d); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::string& s) const { return JsonQuote(s); }
    // Already JSON, so it goes in unquoted; the sender must supply a valid value.
    std::string operator()(const TraceField::Json& j) const { return j.text; }
  };
  return std::visit(Visitor{}, v);
}

std::string PrefJson(const PrefValue& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return FormatNumber(double(f)); }
    std::string operator()(const std::string& s) const { return JsonQuote(s); }
  };
  return std::visit(Visitor{}, v);
}
}  // namespace

TraceWriter::TraceWriter(std::FILE* out, const World& world) : out_(out), world_(world) {
  logSink_ = Log::AddSink([this](LogLevel level, std::string_view msg) {
    Write("log", "\"level\":" + JsonQuote(LogLevelName(level)) + ",\"msg\":" + JsonQuote(msg));
  });
  traceSink_ = Trace::AddSink([this](std::string_view kind, const std::vector<TraceField>& fields) {
    std::string body;
    for (const TraceField& f : fields) {
      if (!body.empty()) body += ',';
      body += JsonQuote(f.key) + ":" + FieldJson(f.value);
    }
    Write(std::string(kind), body);
  });
  Preferences::Main().SetWriteObserver([this](const std::string& key, const PrefValue& value) {
    Write("prefs", "\"key\":" + JsonQuote(key) + ",\"value\":" + PrefJson(value));
  });
}

// The callbacks hold `this`, so they are detached before the members go; the flush then covers
// their last records.
TraceWriter::~TraceWriter() {
  Preferences::Main().SetWriteObserver(nullptr);
  Trace::RemoveSink(traceSink_);
  Log::RemoveSink(logSink_);
  Flush();
}

void TraceWriter::Write(const std::string& kind, const std::string& fieldsJson) {
  char head[96];
  std::snprintf(head, sizeof head, "{\"t\":%.3f,\"frame\":%lld,\"kind\":", world_.timeExact(),
                static_cast<long long>(world_.frameCount()));
  std::string line = head + JsonQuote(kind);
  if (!fieldsJson.empty()) line += "," + fieldsJson;
  line += "}\n";
  // The finished line leaves in one fwrite under the lock, so records from different threads do
  // not mix.
  std::lock_guard lock(writeMutex);
  if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() && !error_) error_ = errno;
}

void TraceWriter::Flush() {
  std::lock_guard lock(writeMutex);
  if (std::fflush(out_) != 0 && !error_) error_ = errno;
}

int TraceWriter::Finish() {
  // Flush takes the mutex itself and std::mutex is not recursive, so this call must come before
  // the lock.
  Flush();
  std::lock_guard lock(writeMutex);
  return error_ ? error_ : (std::ferror(out_) ? EIO : 0);
}

}  // namespace tickle
