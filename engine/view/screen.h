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

  /// Pixels at the bottom of the screen covered by something outside the game (an ad banner);
  /// the game keeps what matters above them. Changes call the listeners too.
  static int bottomInset();
  static void SetBottomInset(int pixels);

  /// Calls `fn` after each change of size or inset; returns an id for RemoveListener.
  static int AddListener(std::function<void()> fn);
  static void RemoveListener(int id);

 private:
  static void Notify();
};

}  // namespace tickle
