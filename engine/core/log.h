// The one logger: information, warning and error lines to standard error and to every attached
// sink (the headless trace is one; tests attach one to assert on lines). Safe from any thread.
#pragma once

#include <functional>
#include <vector>
#include <string>
#include <string_view>

namespace tickle {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view msg) { Write(LogLevel::Info, msg); }
  static void Warning(std::string_view msg) { Write(LogLevel::Warning, msg); }
  static void Error(std::string_view msg) { Write(LogLevel::Error, msg); }
  static void Write(LogLevel level, std::string_view msg);

  /// Attaches a sink; returns its id for RemoveSink. Sinks are called under the logger's lock, in
  /// the order they were attached, on the thread that wrote the line.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  /// Standard error output on or off (on by default). Headless runs that write their own trace to
  /// standard output keep it on; tests that expect errors may switch it off.
  static void SetStderr(bool enabled);
  /// Lowest level written to standard error (sinks always get every line).
  static void SetStderrLevel(LogLevel level);
};

/// Collects log lines while alive: for tests and tools that assert on what was logged.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string msg;
  };
  explicit LogCapture(bool silenceStderr = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<Line> Lines() const;
  /// True if some line of `level` contains `fragment`.
  bool Contains(LogLevel level, std::string_view fragment) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  struct State;
  State* state_;
  int sink_;
  bool silenced_;
};

}  // namespace tickle
