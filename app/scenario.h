// Scenario scripts: one command per line, run against an AppContext. A script error prints
// "SCRIPT:LINE: message" and ends the run (exit status 2); nothing after it runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace tickle {

class AppContext;
class World;

/// The longest time a script line or a command-line option may ask for, in game seconds.
inline constexpr double kMaxSeconds = 3600;
/// Reads a time in seconds: a finite number from 0 to kMaxSeconds. Returns "" when `word` is
/// one (stored in `out`), else what is wrong with it.
std::string ParseSeconds(const std::string& word, double& out);

class ScenarioRunner {
 public:
  /// Draws the world's current frame into the PNG `file` of width x height pixels (the script's
  /// screen, the game letterboxed in it); returns "" or what went wrong.
  using ShotHook = std::function<std::string(World& world, const std::string& file, int width, int height)>;

  ScenarioRunner(AppContext& app, std::string scriptName);

  /// What `shot FILE.png` draws with; without one the command is an error.
  void SetShotHook(ShotHook hook) { shot_ = std::move(hook); }

  /// Runs every line of `text`. Returns 0, or 2 after printing the first script error.
  int Run(const std::string& text);
  /// The error of the failed line ("SCRIPT:LINE: message"), empty when none.
  const std::string& error() const { return error_; }

 private:
  bool RunLine(const std::vector<std::string>& words);
  bool RunSameFrame(const std::string& line);
  bool FrameCall(const std::vector<std::string>& words);
  bool UntilOnBoard(const std::vector<std::string>& words);
  bool Shot(const std::string& file);
  bool Fail(const std::string& message);
  bool EnsureStarted();
  bool RunServices(const std::vector<std::string>& words);
  bool ParseFloat(const std::string& word, float& out);
  bool ParseSeconds(const std::string& word, double& out);
  bool ParseInt(const std::string& word, int& out);
  void Frames(double seconds);

  AppContext& app_;
  std::string scriptName_;
  int line_ = 0;
  std::string error_;
  bool quit_ = false;
  ShotHook shot_;
  // The script's screen; the game's screen is the part of it the game's shapes allow.
  int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace tickle
