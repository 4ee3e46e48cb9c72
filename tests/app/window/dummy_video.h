// SDL's dummy video driver for the length of a test: windows open without a display, and input
// arrives as pushed SDL events. The driver the environment named before comes back afterwards.
#pragma once

#include <SDL2/SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/math.h"

namespace tickle {

class DummyVideo {
 public:
  DummyVideo() {
    if (const char* before = std::getenv("SDL_VIDEODRIVER")) saved_ = before;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  ~DummyVideo() {
    if (saved_)
      setenv("SDL_VIDEODRIVER", saved_->c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
  DummyVideo(const DummyVideo&) = delete;
  DummyVideo& operator=(const DummyVideo&) = delete;

  /// Pushes a left-button mouse event at window point `at` (y down, as SDL reports them).
  static void PushMouse(Uint32 type, Vector2 at) {
    SDL_Event e{};
    e.type = type;
    const int x = int(at.x), y = int(at.y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
  }
  /// Asks the window to close, as its close button does.
  static void PushQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }

 private:
  std::optional<std::string> saved_;
};

}  // namespace tickle
