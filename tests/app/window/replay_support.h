// The window replay tests: a window session recorded on the dummy video driver with its trace,
// and what they compare, the game's own trace records of a run.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/replay_recorder.h"
#include "app/trace_writer.h"
#include "app/window_app.h"

namespace tickle {

/// Runs a window session recorded into `replay` with the fixed clock of replays, its trace into
/// `trace`, calling `beforeEvents` before each frame's events (a test pushes SDL events there
/// and ends the session with an SDL_QUIT). `options` name the assets, data folder and seed.
inline void RecordWindowSession(AppOptions options, const std::filesystem::path& replay,
                                const std::filesystem::path& trace,
                                const std::function<void(int64_t frame)>& beforeEvents) {
  options.headless = false;
  options.replayClock = true;
  ReplayRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(replay, error)) << error;
  AppContext app(options);
  ASSERT_TRUE(app.ok());
  std::FILE* out = std::fopen(trace.c_str(), "w");
  ASSERT_NE(out, nullptr);
  {
    TraceWriter writer(out, app.world());
    WindowOptions w;
    w.recorder = &recorder;
    w.beforeEvents = beforeEvents;
    EXPECT_EQ(RunWindow(app, w), 0);
    EXPECT_EQ(writer.Finish(), 0);
  }
  std::fclose(out);
}

/// The records that tell what the game did: log lines differ between the window (renderer, sound
/// device) and a headless run, and the preferences a replay sets before its start are its own.
inline std::vector<std::string> GameRecords(const std::filesystem::path& trace) {
  std::vector<std::string> records;
  std::ifstream in(trace);
  bool started = false;
  for (std::string line; std::getline(in, line);) {
    started = started || line.find(R"("kind":"screen")") != std::string::npos;
    if (started && line.find(R"("kind":"log")") == std::string::npos) records.push_back(line);
  }
  return records;
}

inline std::string Text(const std::filesystem::path& file) {
  std::stringstream s;
  s << std::ifstream(file).rdbuf();
  return s.str();
}

}  // namespace tickle
