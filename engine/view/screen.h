// Screen: the engine-wide size of the screen (the window's drawable area) in pixels. The app and
// scenario scripts set it; cameras and canvases read it and canvases follow its changes.
// Main thread only.
#pragma once

#include <functional>

namespace tickle {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  static int width();
  static int height();
  /// Sets the size in pixels and, if it changed, calls every listener. Sizes below 1 are refused
  /// with an error line and the old size is kept.
  static void SetResolution(int width, int height);
  /// Pixels per inch reported to the game (default 96).
  static float dpi();
  static void SetDpi(float dpi);

  /// Calls `fn` after each change of size; returns an id for RemoveListener.
  static int AddListener(std::function<void()> fn);
  static void RemoveListener(int id);
};

}  // namespace tickle
