// The logger: one mutex guards the sink list and keeps lines from different threads whole.
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace tickle {

namespace {
// Passes each line first to standard error, if the switch and the lowest level allow it, then to
// the attached sinks. The settings and sinks live in one process-wide state, and Log's functions
// lock its mutex before they touch it. LogCapture is a sink that stores copies of lines under a
// mutex of its own, taken inside the logger's lock when a line is written.
struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool stderrOn = true;
  LogLevel stderrLevel = LogLevel::Info;
};
LogState& State() {
  static LogState* state = new LogState;  // never destroyed: lines may be written during exit
  return *state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view msg) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.stderrOn && level >= s.stderrLevel) {
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    std::fprintf(stderr, "%s: %.*s\n", LogLevelName(level), int(msg.size()), msg.data());
  }
  // The mutex is still held and is not recursive, so a sink must not call back into Log.
  for (auto& [id, sink] : s.sinks) sink(level, msg);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](auto& e) { return e.first == id; });
}

void Log::SetStderr(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrOn = enabled;
}

void Log::SetStderrLevel(LogLevel level) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.stderrLevel = level;
}

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

LogCapture::LogCapture(bool silenceStderr) : state_(new State), silenced_(silenceStderr) {
  if (silenced_) Log::SetStderr(false);
  State* st = state_;
  // The lambda holds the heap-allocated state, not the LogCapture itself.
  sink_ = Log::AddSink([st](LogLevel level, std::string_view msg) {
    std::lock_guard lock(st->mutex);
    st->lines.push_back({level, std::string(msg)});
  });
}

LogCapture::~LogCapture() {
  // Detach first: RemoveSink waits for the lock, so no write can still be using state_ when it is
  // deleted.
  Log::RemoveSink(sink_);
  if (silenced_) Log::SetStderr(true);
  delete state_;
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  return std::any_of(state_->lines.begin(), state_->lines.end(), [&](const Line& l) {
    return l.level == level && l.msg.find(fragment) != std::string::npos;
  });
}

size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(state_->mutex);
  return size_t(std::count_if(state_->lines.begin(), state_->lines.end(),
                              [&](const Line& l) { return l.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace tickle
