// Trace sinks are called under one mutex so records from SDK threads never interleave.
#include "engine/core/trace.h"

#include <cstdio>
#include <mutex>

namespace tickle {

namespace {
// Hands each emitted record to the registered sinks in the order they were added, and escapes text
// for JSON output. The sink list and id counter sit in one object guarded by its mutex; the
// separate atomic count lets emitting return early without taking the lock.
struct TraceState {
  std::mutex mutex;
  std::vector<std::pair<int, Trace::Sink>> sinks;
  int nextId = 1;
};
TraceState& Traces() {
  static TraceState* s = new TraceState;  // lives to the very end of the process
  return *s;
}
}  // namespace

std::atomic<int> Trace::sinkCount_{0};

void Trace::Emit(std::string_view kind, std::vector<TraceField> fields) {
  if (!Enabled()) return;
  TraceState& s = Traces();
  std::lock_guard lock(s.mutex);
  // Runs with the mutex held, so a sink must not call Emit, AddSink or RemoveSink itself:
  // std::mutex is not recursive.
  for (auto& [id, sink] : s.sinks) sink(kind, fields);
}

int Trace::AddSink(Sink sink) {
  TraceState& s = Traces();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  sinkCount_.fetch_add(1, std::memory_order_relaxed);
  return id;
}

void Trace::RemoveSink(int id) {
  TraceState& s = Traces();
  std::lock_guard lock(s.mutex);
  for (size_t i = 0; i < s.sinks.size(); ++i) {
    if (s.sinks[i].first == id) {
      s.sinks.erase(s.sinks.begin() + long(i));
      sinkCount_.fetch_sub(1, std::memory_order_relaxed);
      return;
    }
  }
}

std::string JsonQuote(std::string_view in) {
  std::string out;
  out.reserve(in.size() + 2);
  out.push_back('"');
  for (unsigned char c : in) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(char(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace tickle
