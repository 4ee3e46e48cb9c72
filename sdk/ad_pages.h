// What the simulated ad SDKs put on the screen, over the game: the full-screen ad page (a made-up
// advert, a countdown and the close button `CloseAdButton`, which works from the page's first
// frame), the banner strip at the bottom of the screen, and the SDK's own object in the world
// that runs its main-thread work every frame and hears the app going to the background. Pages
// live on game time: they neither stop it nor pause the app. Headless runs build the same objects
// and draw no pixels. Main thread only, except MainThreadWork::Post.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tickle {
class RectTransform;
class Text;
}

namespace tickle::sdk {

struct AdPageOptions {
  std::string format;  // "interstitial", "rewarded", "appopen"
  bool rewarded = false;
  bool noReward = false;          // the reward never comes
  double closeAfterSeconds = -1;  // the viewer closes it by themselves; negative: never
  int advert = 0;                 // which made-up advert
  std::function<void()> onReward;             // once, after kRewardSeconds on the page
  std::function<void(bool earned)> onClosed;  // once, when the page closes
};

class AdPage : public Component {
 public:
  static constexpr float kRewardSeconds = 5;
  static constexpr float kCountdownSeconds = 5;
  /// Builds the page over everything in the current world (writes the `screen` record).
  static AdPage* Open(AdPageOptions options);
  /// Whether a page is up in the current world (one full-screen ad at a time).
  static bool AnyOpen();
  /// The close button: the page goes, and says whether the reward was earned. Like a page of
  /// the device's own, it takes the touches on it itself; a press of its UI button works too.
  void Close();
  bool earned() const { return earned_; }
  void Update() override;

 private:
  AdPageOptions options_;
  double openedAt_ = 0;
  bool earned_ = false;
  bool closed_ = false;
  int shownSecond_ = -1;
  Ref<Text> countdown_;
  Ref<RectTransform> closeRect_;
};

class AdBanner : public Component {
 public:
  /// The strip's height in pixels for a screen `width` pixels wide (the adaptive size).
  static int AdaptiveHeight(int width);
  /// Builds the strip at the bottom of the screen, hidden until Show.
  static AdBanner* Create(int advert);
  void Show();
  void Hide();
  bool shown() const { return shown_; }
  void OnDestroy() override;

 private:
  bool shown_ = false;
};

/// The SDK's object in the world: `onFrame` runs in its frame update, `onPause` hears the app
/// going to the background (true) and coming back.
class AdSdkHost : public Component {
 public:
  /// The host in `slot`, made (an object named `name`) when the slot is empty or its object gone.
  static AdSdkHost* Ensure(Ref<AdSdkHost>& slot, const std::string& name);
  std::function<void()> onFrame;
  std::function<void(bool)> onPause;
  void Update() override {
    if (onFrame) onFrame();
  }
  void OnApplicationPause(bool paused) override {
    if (onPause) onPause(paused);
  }
};

/// Work handed to the main thread from any thread; the SDK's host runs it every frame.
class MainThreadWork {
 public:
  void Post(std::function<void()> work);
  /// Main thread: runs everything posted, what is posted meanwhile included.
  void RunAll();
  bool Empty() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> work_;
};

}  // namespace tickle::sdk
