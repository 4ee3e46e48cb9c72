// The window front door: an SDL2 window showing the world, fed by mouse and touch, on the real
// clock. The lead's main chooses it when a window can open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tickle {

class AppContext;
class ReplayRecorder;

struct WindowOptions {
  /// The window's size in points (it stays resizable unless a replay is recorded).
  int width = 540;
  int height = 960;
  /// Records the session (the app's options must ask for the replay clock): the window keeps its
  /// size, runs the fixed clock paced to real time, and feeds every pointer call to it.
  ReplayRecorder* recorder = nullptr;
  /// Called before each frame's events are read, with the frame's number from 0 (tests push
  /// their input events here).
  std::function<void(int64_t frame)> beforeEvents;
};

/// Whether this build can open a real window here (a video driver other than the dummy and
/// off-screen ones, and a window that opens). Leaves SDL's video part closed again.
bool CanOpenWindow();

/// Opens a resizable, high-DPI aware window (540x960 points unless the options say otherwise),
/// starts the app (the play scene) and runs frames on the real clock, capped at the world's
/// target frame rate (60 when none is set; vsync where available), until the window is closed.
/// The screen size is the window's drawable size, or where its shape lies outside
/// kGameAspects, the centred part of it that has the nearest allowed shape (the game is
/// letterboxed; presses on the black bars hit nothing). Returns 0 after a clean quit, 1 when no
/// window or scene could be made (after an error line), or when a recorded replay could not be
/// written completely.
int RunWindow(AppContext& app, const WindowOptions& options = {});

/// Shows a scenario script's frames in a window as it runs (`tickle sim SCRIPT --window`): the
/// world draws into a window of `width` x `height` points, one frame every 1/60 s of real time,
/// while the script plays on the game's fixed clock exactly as it does headless. Closing the
/// window lets the script run on unseen, as fast as it can. Null (after an error line) when no
/// window opens; the world draws into nothing again once it is destroyed.
class ScriptWindow {
 public:
  static std::unique_ptr<ScriptWindow> Open(AppContext& app, int width, int height);
  ~ScriptWindow();
  ScriptWindow(const ScriptWindow&) = delete;
  ScriptWindow& operator=(const ScriptWindow&) = delete;

 private:
  explicit ScriptWindow(AppContext& app) : app_(app) {}
  void FrameShown();
  AppContext& app_;
  void* window_ = nullptr;  // SDL_Window
  bool closed_ = false;
  uint64_t last_ = 0;
};

}  // namespace tickle
