// The trace bus: structured records ("event", "prefs", "level", "sound", ...) that the game and
// the engine emit and that the headless runner writes out as JSON lines. Emitting with no sink
// attached costs one relaxed atomic load.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tickle {

struct TraceField {
  /// A raw JSON text (an object or array built by the caller), written without quoting.
  struct Json {
    std::string text;
  };
  using Value = std::variant<int64_t, double, bool, std::string, Json>;
  std::string key;
  Value value;

  TraceField(std::string k, int v) : key(std::move(k)), value(int64_t(v)) {}
  TraceField(std::string k, int64_t v) : key(std::move(k)), value(v) {}
  TraceField(std::string k, double v) : key(std::move(k)), value(v) {}
  TraceField(std::string k, float v) : key(std::move(k)), value(double(v)) {}
  TraceField(std::string k, bool v) : key(std::move(k)), value(v) {}
  TraceField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
  TraceField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
  TraceField(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
  TraceField(std::string k, Json v) : key(std::move(k)), value(std::move(v)) {}
};

class Trace {
 public:
  using Sink = std::function<void(std::string_view kind, const std::vector<TraceField>& fields)>;

  /// True when some sink listens; callers may skip building costly fields otherwise.
  static bool Enabled() { return sinkCount_.load(std::memory_order_relaxed) > 0; }
  static void Emit(std::string_view kind, std::vector<TraceField> fields);
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

 private:
  static std::atomic<int> sinkCount_;
};

/// Quotes and escapes `s` as a JSON string.
std::string JsonQuote(std::string_view s);

}  // namespace tickle
