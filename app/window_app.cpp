// The window loop: SDL events become pointer input (y flipped: engine screens grow upwards, and
// relative to the letterboxed viewport), then one world frame on the real clock draws through
// the window's renderer.
#include "app/window_app.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "app/key_actions.h"
#include "app/level_driver.h"
#include "app/replay_recorder.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/platform/url_opener.h"
#include "engine/render/render_system.h"
#include "engine/view/screen.h"
#include "engine/render/sdl_render_backend.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/render/sdl_screen_capture.h"

namespace tickle {

namespace {

constexpr int kDefaultFrameRate = 60;

bool RealVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// Mouse and touch to the single pointer. SDL reports window points with y down; the engine wants
// pixels of the viewport with y up. A press on the letterbox bars is dropped, with its release;
// a drag that leaves the viewport goes on outside it. A press and a release in the same frame
// are spread over two frames so that game code sees the press held for a frame.
class PointerFeed {
 public:
  PointerFeed(SDL_Window* window, const SdlRenderBackend& view, PointerInput& input,
              ReplayRecorder* recorder)
      : window_(window), view_(view), input_(input), recorder_(recorder) {}

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Press(PixelsOfPoints(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          Move(PixelsOfPoints(float(e.motion.x), float(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          Release(PixelsOfPoints(float(e.button.x), float(e.button.y)));
        break;
      case SDL_MOUSEWHEEL: {
        const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        const Vector2 notches{flip * float(e.wheel.x), flip * float(e.wheel.y)};
        input_.Scroll(notches);
        if (recorder_) recorder_->Wheel(notches);
        break;
      }
      case SDL_FINGERDOWN:
        if (finger_ == kNoFinger) {
          finger_ = e.tfinger.fingerId;
          Press(PixelsOfNormalized(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_FINGERMOTION:
        if (e.tfinger.fingerId == finger_) Move(PixelsOfNormalized(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        if (e.tfinger.fingerId == finger_) {
          finger_ = kNoFinger;
          Release(PixelsOfNormalized(e.tfinger.x, e.tfinger.y));
        }
        break;
      default:
        break;
    }
  }

  /// After a frame ran: a release held back from the previous frame goes in now.
  void FrameDone() {
    pressedThisFrame_ = false;
    if (heldRelease_) {
      heldRelease_ = false;
      Feed(&PointerInput::Release, &ReplayRecorder::Release, releaseAt_);
    }
  }

 private:
  static constexpr SDL_FingerID kNoFinger = -1;

  // Every call reaches the world's input, and the replay when one is recorded.
  void Feed(void (PointerInput::*call)(Vector2), void (ReplayRecorder::*record)(Vector2), Vector2 p) {
    (input_.*call)(p);
    if (recorder_) (recorder_->*record)(p);
  }
  // Positions arrive as drawable pixels of the whole window (y down).
  void Press(Vector2 px) {
    const Viewport v = view_.viewport();
    if (!v.Contains(px.x, px.y)) {
      barPress_ = true;  // on a bar: neither the press nor its release reach the game
      return;
    }
    barPress_ = false;
    Feed(&PointerInput::Press, &ReplayRecorder::Press, v.ToScreen(px.x, px.y));
    pressedThisFrame_ = true;
  }
  void Move(Vector2 px) {
    Feed(&PointerInput::Move, &ReplayRecorder::Move, view_.viewport().ToScreen(px.x, px.y));
  }
  void Release(Vector2 px) {
    if (barPress_) {
      barPress_ = false;
      return;
    }
    const Vector2 p = view_.viewport().ToScreen(px.x, px.y);
    if (pressedThisFrame_) {
      heldRelease_ = true;
      releaseAt_ = p;
      return;
    }
    Feed(&PointerInput::Release, &ReplayRecorder::Release, p);
  }
  Vector2 PixelsOfPoints(float x, float y) const {
    int w = 1, h = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetRendererOutputSize(view_.renderer(), &pw, &ph);
    return {x * float(pw) / float(std::max(1, w)), y * float(ph) / float(std::max(1, h))};
  }
  Vector2 PixelsOfNormalized(float x, float y) const {
    int pw = 1, ph = 1;
    SDL_GetRendererOutputSize(view_.renderer(), &pw, &ph);
    return {x * float(pw), y * float(ph)};
  }

  SDL_Window* window_;
  const SdlRenderBackend& view_;
  PointerInput& input_;
  ReplayRecorder* recorder_;
  SDL_FingerID finger_ = kNoFinger;
  bool pressedThisFrame_ = false;
  bool barPress_ = false;
  bool heldRelease_ = false;
  Vector2 releaseAt_;
};

// The keyboard: Escape, Backspace and the platform's back key are the back button (on the main
// menu it quits); Tab and Shift+Tab choose a button and Enter or Space clicks it; the arrow and
// page keys scroll a shown list like the wheel.
std::optional<KeyAction> ActionOfKey(SDL_Keycode key, Uint16 mods) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      return KeyAction::Back;
    case SDLK_TAB:
      return (mods & KMOD_SHIFT) ? KeyAction::Previous : KeyAction::Next;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
      return KeyAction::Submit;
    case SDLK_UP:
      return KeyAction::Up;
    case SDLK_DOWN:
      return KeyAction::Down;
    case SDLK_PAGEUP:
      return KeyAction::PageUp;
    case SDLK_PAGEDOWN:
      return KeyAction::PageDown;
    default:
      return std::nullopt;
  }
}

// The game's screen is the letterboxed part of the drawable area.
void FollowDrawableSize(const SdlRenderBackend& backend) {
  const Viewport v = backend.viewport();
  if (v.width > 0 && v.height > 0) Screen::SetResolution(v.width, v.height);
}

// The app goes to the background or comes back: the world and its sound hold together.
void Pause(World& world, ReplayRecorder* recorder, bool paused) {
  if (recorder) recorder->Pause(paused);
  world.SetPaused(paused);
  world.System<AudioSystem>()->SetPaused(paused);
}

}  // namespace

bool CanOpenWindow() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = RealVideoDriver();
  if (ok) {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    ok = probe != nullptr;
    if (probe) SDL_DestroyWindow(probe);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

int RunWindow(AppContext& app, const WindowOptions& options) {
  ReplayRecorder* recorder = options.recorder;
  // Each press arrives once: SDL makes no touches from mouse events, and the mouse events it
  // makes from touches are ignored by the pointer feed.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("[app] no window: SDL video does not start (") + SDL_GetError() + ")");
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Tickle the Ogre", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    Log::Error(std::string("[app] no window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  std::unique_ptr<SdlRenderBackend> backend = SdlRenderBackend::CreateForWindow(window);
  if (!backend) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  SdlRenderBackend* view = backend.get();
  view->SetAspectRange(kGameAspects);
  // Links (store, terms, privacy) open in the desktop's browser.
  UrlOpener::SetLauncher([](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) Log::Warning(std::string("[app] the browser did not open: ") + SDL_GetError());
  });
  World& world = app.world();
  world.SetFixedClock(recorder != nullptr);
  // A replay's screen has one size from its start.
  if (recorder) SDL_SetWindowResizable(window, SDL_FALSE);
  FollowDrawableSize(*view);
  SdlScreenCapture::Install();
  RenderSystem* renderer = world.System<RenderSystem>();
  renderer->SetBackend(std::move(backend));
  // Without a sound device the null backend stays: the game runs silent.
  if (auto audio = SdlAudioBackend::Open()) world.System<AudioSystem>()->SetBackend(std::move(audio));

  if (recorder) {
    // The script's screen is the whole drawable area; a replay letterboxes it the same way.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(view->renderer(), &w, &h);
    recorder->Begin(app.options().seed, w, h, Preferences::Main());
  }
  int status = 0;
  if (!app.Start()) {
    Log::Error("[app] the play scene \"Scenes/Play\" did not load");
    status = 1;
  } else if (recorder) {
    world.Frame();  // the replay's `start` runs the scene's first frame on its own
  }
  PointerFeed pointer(window, *view, world.input(), recorder);
  int64_t frameNumber = 0;
  const double ticksPerSecond = double(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  bool running = status == 0;
  bool paused = false;
  while (running) {
    if (options.beforeEvents) options.beforeEvents(frameNumber++);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        running = false;
      } else if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            FollowDrawableSize(*view);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:  // a desktop without a window manager only hides windows
            if (!paused) Pause(world, recorder, paused = true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            if (paused) Pause(world, recorder, paused = false);
            break;
          default:
            break;
        }
      } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (std::optional<KeyAction> action = ActionOfKey(e.key.keysym.sym, e.key.keysym.mod)) {
          if (recorder) recorder->Key(*action);
          running = ApplyKeyAction(*action, world);
        }
      } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
        if (!paused) Pause(world, recorder, paused = true);
      } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
        if (paused) Pause(world, recorder, paused = false);
      } else {
        pointer.Handle(e);
      }
    }
    if (!running) break;
    if (paused) {
      // In the background nothing runs; game time resumes where it stopped.
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();
      continue;
    }

    const Uint64 start = SDL_GetPerformanceCounter();
    world.Frame(double(start - last) / ticksPerSecond);
    last = start;
    // The frame's calls are written before a held-back release goes in for the next frame.
    if (recorder) recorder->EndFrame();
    pointer.FrameDone();

    // Vsync usually paces the loop already; the sleep covers fast displays and no vsync. The
    // fixed clock of a recording is 1/60 s a frame, so it runs at 60 frames a second.
    const int fps = !recorder && world.targetFrameRate() > 0 ? world.targetFrameRate() : kDefaultFrameRate;
    const double spent = double(SDL_GetPerformanceCounter() - start) / ticksPerSecond;
    const double left = 1.0 / fps - spent;
    if (left > 0.001) SDL_Delay(Uint32(left * 1000.0));
  }

  if (recorder) {
    if (std::string problem = recorder->Finish(); !problem.empty()) {
      Log::Error("[app] " + problem);
      status = 1;
    }
  }
  app.Quit();
  // The renderer goes before its window; the world keeps drawing into nothing if it runs on.
  renderer->SetBackend(nullptr);
  world.System<AudioSystem>()->SetBackend(nullptr);
  UrlOpener::SetLauncher(nullptr);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return status;
}

std::unique_ptr<ScriptWindow> ScriptWindow::Open(AppContext& app, int width, int height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("[app] no window: SDL video does not start (") + SDL_GetError() + ")");
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow("Tickle the Ogre", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                        height, SDL_WINDOW_ALLOW_HIGHDPI);
  std::unique_ptr<SdlRenderBackend> backend = window ? SdlRenderBackend::CreateForWindow(window) : nullptr;
  if (!backend) {
    if (window) SDL_DestroyWindow(window);
    Log::Error(std::string("[app] no window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  std::unique_ptr<ScriptWindow> shown(new ScriptWindow(app));
  shown->window_ = window;
  backend->SetAspectRange(kGameAspects);
  FollowDrawableSize(*backend);
  World& world = app.world();
  world.System<RenderSystem>()->SetBackend(std::move(backend));
  ScriptWindow* self = shown.get();
  world.SetEndOfFrameHook([self] { self->FrameShown(); });
  self->last_ = SDL_GetPerformanceCounter();
  return shown;
}

void ScriptWindow::FrameShown() {
  for (SDL_Event e; SDL_PollEvent(&e);)
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      closed_ = true;
      SDL_HideWindow(static_cast<SDL_Window*>(window_));
    }
  if (closed_) return;
  // One frame every 1/60 s, as the game runs on a phone; the game's own clock is fixed.
  const double perSecond = double(SDL_GetPerformanceFrequency());
  const double left = 1.0 / kDefaultFrameRate - double(SDL_GetPerformanceCounter() - last_) / perSecond;
  if (left > 0.001) SDL_Delay(Uint32(left * 1000.0));
  last_ = SDL_GetPerformanceCounter();
}

ScriptWindow::~ScriptWindow() {
  World& world = app_.world();
  world.SetEndOfFrameHook(nullptr);
  world.System<RenderSystem>()->SetBackend(nullptr);
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace tickle
