// The `tickle sim` fixture: a copy of the play scene and its screens with stand-in levels, and a
// runner that returns the trace, the error output and the exit status.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "tests/app/shell_run.h"

namespace tickle::test {

namespace fs = std::filesystem;

using SimRun = ShellRun;

class Sim : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTemporaryDir("tickle-sim-test");
    fs::create_directories(dir_ / "assets/Scenes");
    fs::create_directories(dir_ / "assets/Levels");
    fs::create_directories(dir_ / "assets/Prefabs");
    fs::copy_file(fs::path(TICKLE_SOURCE_DIR) / "assets/Scenes/Play.json", dir_ / "assets/Scenes/Play.json");
    fs::copy(fs::path(TICKLE_SOURCE_DIR) / "assets/Prefabs/UI", dir_ / "assets/Prefabs/UI", fs::copy_options::recursive);
    fs::create_directory_symlink(fs::path(TICKLE_SOURCE_DIR) / "assets/Sounds", dir_ / "assets/Sounds");
    fs::create_directory_symlink(fs::path(TICKLE_SOURCE_DIR) / "assets/CrossAds", dir_ / "assets/CrossAds");
    for (int n : {1, 2, 3, 22, 50})
      std::ofstream(dir_ / ("assets/Levels/Level_" + std::to_string(n) + ".json"))
          << R"({"format_version": 1, "root": {"name": "L",
                  "components": [{"type": "Level", "fields": {"hints": [{"ref": "h"}]}}],
                  "children": [{"name": "Hint_0", "id": "h", "active": false, "components": [{"type": "Hint"}]}]}})";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs `cmd` through the shell; its standard output is `out`.
  static SimRun Run(const std::string& cmd) { return RunShell(cmd); }
  /// Runs `script` over the test's small assets, or over the shipped ones with `shipped`; `env`
  /// is put before the command (e.g. "TMPDIR=...").
  SimRun Sim_(const std::string& script, const std::string& extra = "", const std::string& env = "",
              bool shipped = false) {
    fs::path file = dir_ / "script.txt";
    std::ofstream(file) << script;
    fs::path err = dir_ / "stderr.txt";
    std::string cmd = env + " " + std::string(TICKLE_BINARY_DIR) + "/app/tickle sim " + file.string() +
                      (shipped ? "" : " --assets " + (dir_ / "assets").string()) + " " + extra + " 2>" +
                      err.string();
    return RunShell(cmd, err);
  }
  fs::path dir_;
};


/// The trace lines that contain every one of `fragments`, in order.
inline std::vector<std::string> TraceLines(const std::string& trace, std::initializer_list<const char*> fragments) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    bool all = true;
    for (const char* f : fragments) all = all && line.find(f) != std::string::npos;
    if (all) out.push_back(line);
  }
  return out;
}

/// The "frame" of the first trace line with every fragment, or -1.
inline long FrameOf(const std::string& trace, std::initializer_list<const char*> fragments) {
  auto lines = TraceLines(trace, fragments);
  if (lines.empty()) return -1;
  const std::string& l = lines.front();
  size_t at = l.find("\"frame\":");
  return at == std::string::npos ? -1 : std::stol(l.substr(at + 8));
}

}  // namespace tickle::test
