// TraceWriter: writes the headless trace, one JSON object per line, from the log, the trace bus
// and the preferences' write notifications. Each record starts with "t" (game seconds, three
// decimals) and "frame", then "kind" and its fields.
#pragma once

#include <cstdio>
#include <string>

namespace tickle {

class World;

class TraceWriter {
 public:
  /// Writes to `out` (not owned; stdout or a file the caller closes after this is gone).
  TraceWriter(std::FILE* out, const World& world);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  void Flush();
  /// Flushes, and returns the error (an errno value) of the first record or flush that did not
  /// reach `out`; 0 when everything so far was written.
  int Finish();

 private:
  void Write(const std::string& kind, const std::string& fieldsJson);
  std::FILE* out_;
  int error_ = 0;
  const World& world_;
  int logSink_ = 0;
  int traceSink_ = 0;
};

}  // namespace tickle
