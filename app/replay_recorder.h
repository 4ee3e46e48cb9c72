// A player's window session written as a scenario script, so that `tickle sim FILE` plays it
// again: the seed, the screen size and the preferences at start-up, then every pointer press,
// move and release, wheel turn and key in its frame, with waits for the frames between.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/key_actions.h"
#include "engine/core/math.h"

namespace tickle {

class Preferences;

class ReplayRecorder {
 public:
  /// A replay holds at most an hour of game time; the session goes on unrecorded after it.
  static constexpr int64_t kMaxFrames = 3600 * 60;

  ReplayRecorder() = default;
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  /// Creates (or empties) `file`. False with `error` set when it cannot be written.
  bool Open(const std::filesystem::path& file, std::string& error);
  /// The session's start, before the play scene starts: writes the seed, the screen size, one
  /// `prefs set` per stored preference, then `start` (whose frame is the session's first).
  void Begin(uint32_t seed, int width, int height, const Preferences& prefs);

  // Pointer calls fed to the world for the next frame, in order.
  void Press(Vector2 p) { Add("press", p); }
  void Move(Vector2 p) { Add("move", p); }
  void Release(Vector2 p) { Add("release", p); }
  /// Wheel notches for the next frame (turns within a frame add up).
  void Wheel(Vector2 notches) { Add("wheel", notches); }
  /// A key acted before the next frame.
  void Key(KeyAction action) { Add("key", {}, KeyActionName(action)); }
  /// The app went to the background or came back (no frames run in between).
  void Pause(bool paused);
  /// After each world frame: the frame's pointer calls on one line, or one more idle frame.
  void EndFrame();
  /// Writes the idle frames left and closes the file. Returns "" or why the replay is incomplete.
  std::string Finish();

 private:
  struct Call {
    std::string verb;
    Vector2 p;
    const char* word = nullptr;  // a key's name
  };
  void Add(const char* verb, Vector2 p, const char* word = nullptr);
  void FlushIdle();
  void Write(const std::string& line);

  std::FILE* out_ = nullptr;
  std::filesystem::path file_;
  std::vector<Call> calls_;
  int64_t idle_ = 0;
  int64_t frames_ = 0;
  bool full_ = false;
  int error_ = 0;
};

}  // namespace tickle
