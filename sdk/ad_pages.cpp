/*
 * Builds the full-screen ad page and the banner strip from UI objects in the current world, and
 * supplies the host object and work queue that tie an SDK to the main thread. After opening, a
 * page is driven by Update, which grants the reward, closes on time and rewrites the countdown;
 * both the button and the timer end in Close, which reports once. The banner keeps the screen's
 * bottom inset in step with its visibility. The queue accepts work from any thread and runs it on
 * whichever thread calls RunAll.
 */
#include "sdk/ad_pages.h"

#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/view/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/text.h"

namespace tickle::sdk {

namespace {

// Pages sit above every screen of the game; the banner above the game's screens, under pages.
constexpr int kPageSortingOrder = 1000;
constexpr int kBannerSortingOrder = 900;

struct Advert {
  const char* title;
  const char* tagline;
  const char* action;
  Color background, accent, ink;
};

// Made-up games in the flat style of our own: soft backgrounds, one bold accent, dark ink.
constexpr std::array<Advert, 3> kAdverts = {{
    {"Puddle Hop", "Hop a little frog across 80 rainy ponds", "PLAY FREE", Color(0.62f, 0.85f, 0.78f),
     Color(0.20f, 0.62f, 0.36f), Color(0.10f, 0.20f, 0.16f)},
    {"Sky Bakery", "Bake cloud buns for the birds of the north wind", "BAKE NOW", Color(0.98f, 0.86f, 0.70f),
     Color(0.91f, 0.45f, 0.31f), Color(0.30f, 0.16f, 0.10f)},
    {"Moss & Mortar", "Build a cosy stone village, one block a day", "BUILD FREE", Color(0.80f, 0.82f, 0.92f),
     Color(0.36f, 0.40f, 0.72f), Color(0.14f, 0.15f, 0.28f)},
}};

// Keeps negative indexes in range too, as a plain % would not: 4 gives 1, and -1 gives (-1 + 3) %
// 3 = 2. The 3 must match the size of kAdverts.
const Advert& AdvertAt(int i) { return kAdverts[size_t(((i % 3) + 3) % 3)]; }

RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax) {
  auto* rect = go->AddComponent<RectTransform>();
  rect->SetAnchorMin(anchorMin);
  rect->SetAnchorMax(anchorMax);
  // With no extra size the rectangle is exactly its anchor box, so the layout is in shares of the
  // parent.
  rect->SetSizeDelta({0, 0});
  return rect;
}

GameObject* Child(GameObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax) {
  GameObject* go = parent->world().CreateGameObject(name, parent->transform());
  Place(go, anchorMin, anchorMax);
  return go;
}

Text* Label(GameObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, std::string text,
            float sizeShare, Color ink, FontStyle style = FontStyle::Normal) {
  auto* label = Child(parent, name, anchorMin, anchorMax)->AddComponent<Text>();
  label->SetText(std::move(text));
  // The size is a share of the screen height, fixed at creation: 0.05 of 1920 gives 96, while
  // 0.011 of 600 gives 7 and is raised to 8.
  label->SetFontSize(std::max(8, int(std::lround(float(Screen::height()) * sizeShare))));
  label->SetFontStyle(style);
  label->SetAlignment(TextAnchor::MiddleCenter);
  label->SetColor(ink);
  // Labels take no touches, so the "X" covering the close button leaves the press to the button's
  // image.
  label->SetRaycastTarget(false);
  return label;
}

Image* Panel(GameObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Color color) {
  auto* image = Child(parent, name, anchorMin, anchorMax)->AddComponent<Image>();
  image->SetColor(color);
  image->SetRaycastTarget(false);
  return image;
}

// Needs a current world; callers must not get here without one.
GameObject* Overlay(const char* name, int sortingOrder) {
  GameObject* root = World::Current()->CreateGameObject(name);
  root->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
  return root;
}

}  // namespace

AdPage* AdPage::Open(AdPageOptions options) {
  const Advert& ad = AdvertAt(options.advert);
  GameObject* root = Overlay("Ad", kPageSortingOrder);
  // The backdrop takes every touch: nothing under the page is pressed.
  root->AddComponent<Image>()->SetColor(ad.background);
  Panel(root, "Logo", {0.3f, 0.56f}, {0.7f, 0.80f}, ad.accent);
  Label(root, "Initial", {0.3f, 0.56f}, {0.7f, 0.80f}, std::string(1, ad.title[0]), 0.12f, ad.background,
        FontStyle::Bold);
  Label(root, "Title", {0.05f, 0.44f}, {0.95f, 0.53f}, ad.title, 0.05f, ad.ink, FontStyle::Bold);
  Label(root, "Tagline", {0.08f, 0.36f}, {0.92f, 0.44f}, ad.tagline, 0.025f, ad.ink);
  Panel(root, "Action", {0.22f, 0.20f}, {0.78f, 0.28f}, ad.accent);
  Label(root, "ActionLabel", {0.22f, 0.20f}, {0.78f, 0.28f}, ad.action, 0.03f, Color(1, 1, 1), FontStyle::Bold);
  Label(root, "AdTag", {0.02f, 0.94f}, {0.2f, 0.99f}, "Ad", 0.022f, ad.ink, FontStyle::Bold);

  GameObject* close = root->world().CreateGameObject("CloseAdButton", root->transform());
  auto* closeRect = close->AddComponent<RectTransform>();
  closeRect->SetAnchorMin({1, 1});
  closeRect->SetAnchorMax({1, 1});
  closeRect->SetPivot({1, 1});
  // Six per cent of the height, but at least 48: a height of 1920 gives 115.2, set 28.8 in from
  // the top right corner.
  float side = std::max(48.0f, float(Screen::height()) * 0.06f);
  closeRect->SetSizeDelta({side, side});
  closeRect->SetAnchoredPosition({-side * 0.25f, -side * 0.25f});
  auto* closeImage = close->AddComponent<Image>();
  closeImage->SetColor(Color(1, 1, 1, 0.9f));
  auto* button = close->AddComponent<Button>();
  button->SetTargetGraphic(closeImage);
  Label(close, "X", {0, 0}, {1, 1}, "X", 0.03f, ad.ink, FontStyle::Bold);

  auto* page = root->AddComponent<AdPage>();
  Text* countdown = Label(root, "Countdown", {0.05f, 0.08f}, {0.95f, 0.14f}, "", 0.024f, ad.ink);
  page->countdown_ = countdown;
  page->closeRect_ = closeRect;
  page->options_ = std::move(options);
  page->openedAt_ = root->world().timeExact();
  // The listener holds a Ref and checks it, so a click that comes after the page is gone does
  // nothing.
  Ref<AdPage> self(page);
  button->onClick().AddListener([self] {
    if (AdPage* p = self.get()) p->Close();
  });
  // The format is read from the page because `options` has been moved from by now.
  Trace::Emit("screen", {{"name", "Ad"}, {"action", "open"}, {"format", page->options_.format}});
  // Fills in the countdown before the first frame. With closeAfterSeconds at 0 this call already
  // closes the page, and onClosed runs before Open returns.
  page->Update();
  return page;
}

bool AdPage::AnyOpen() {
  World* w = World::Current();
  if (!w) return false;
  // A closed page may still be found until its object is really gone, so only closed_ decides.
  for (AdPage* p : w->FindObjectsOfType<AdPage>())
    if (!p->closed_) return true;
  return false;
}

void AdPage::Update() {
  if (closed_) return;
  const PointerInput& pointer = world().input();
  // A release over the close button closes the page directly, besides the button's own listener.
  // If both fire for one press, the guard in Close lets only the first count.
  if (pointer.GetMouseButtonUp())
    if (RectTransform* r = closeRect_.get(); r && RectTransformUtility::RectangleContainsScreenPoint(
                 *r, Vector2{pointer.mousePosition().x, pointer.mousePosition().y}, nullptr)) {
      Close();
      return;
    }
  double elapsed = world().timeExact() - openedAt_;
  // Comes before the timed close, so a page set to close exactly at the reward time still pays
  // out. The small tolerance absorbs rounding in the clock, and earned_ is set before the callback
  // so that it runs once.
  if (options_.rewarded && !earned_ && !options_.noReward && elapsed >= double(kRewardSeconds) - 1e-6) {
    earned_ = true;
    if (options_.onReward) options_.onReward();
  }
  // A negative value means the page never closes by itself.
  if (options_.closeAfterSeconds >= 0 && elapsed >= options_.closeAfterSeconds - 1e-6) {
    Close();
    return;
  }
  const float total = options_.rewarded ? kRewardSeconds : kCountdownSeconds;
  // Rounds up, so with a total of 5 and 1.2 elapsed it shows 4. The tolerance matches the reward
  // check above: when this reaches 0, earned_ is already set, and the text written for 0 is the
  // final one.
  int left = int(std::ceil(double(total) - elapsed - 1e-6));
  if (left < 0) left = 0;
  // The text is rebuilt only when the whole second changes.
  if (left == shownSecond_) return;
  shownSecond_ = left;
  if (Text* t = countdown_.get()) {
    if (options_.rewarded)
      t->SetText(earned_ ? "Reward earned! Close the ad to collect it"
                 : options_.noReward && left == 0 ? "No reward this time"
                                                  : "Reward in " + std::to_string(left) + " s");
    else
      t->SetText(left > 0 ? "The ad ends in " + std::to_string(left) + " s" : "Close the ad to go on");
  }
}

// Setting closed_ first makes any further call a no-op. The trace must come before the options are
// reset, as it reads the format.
void AdPage::Close() {
  if (closed_) return;
  closed_ = true;
  Trace::Emit("screen", {{"name", "Ad"}, {"action", "close"}, {"format", options_.format}});
  // Moved out so that the reset can release everything else the options captured. It is called
  // last, when AnyOpen no longer counts this page, so the callback may open another.
  auto onClosed = std::move(options_.onClosed);
  options_ = {};
  Destroy(gameObject());
  if (onClosed) onClosed(earned_);
}

// A width of 1080 gives 162; 320 would give 48 and is raised to 50.
int AdBanner::AdaptiveHeight(int width) {
  // The anchored adaptive size: about 15 % of a phone's width in portrait, never below 50.
  return std::max(50, int(std::lround(float(width) * 0.15f)));
}

AdBanner* AdBanner::Create(int advert) {
  const Advert& ad = AdvertAt(advert);
  GameObject* root = Overlay("AdBanner", kBannerSortingOrder);
  GameObject* strip = root->world().CreateGameObject("BannerStrip", root->transform());
  auto* rect = strip->AddComponent<RectTransform>();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 0});
  rect->SetPivot({0.5f, 0});
  // The anchors span the full width but meet at the bottom edge, so 0 means full width while the
  // height is absolute.
  rect->SetSizeDelta({0, float(AdaptiveHeight(Screen::width()))});
  strip->AddComponent<Image>()->SetColor(Color(1, 1, 1));
  Panel(strip, "Logo", {0.02f, 0.12f}, {0.14f, 0.88f}, ad.accent);
  Label(strip, "Initial", {0.02f, 0.12f}, {0.14f, 0.88f}, std::string(1, ad.title[0]), 0.025f, ad.background,
        FontStyle::Bold);
  Label(strip, "Title", {0.16f, 0.5f}, {0.74f, 0.95f}, ad.title, 0.018f, ad.ink, FontStyle::Bold);
  Label(strip, "Tagline", {0.16f, 0.05f}, {0.74f, 0.5f}, ad.tagline, 0.011f, ad.ink);
  Panel(strip, "Action", {0.76f, 0.2f}, {0.98f, 0.8f}, ad.accent);
  Label(strip, "ActionLabel", {0.76f, 0.2f}, {0.98f, 0.8f}, ad.action, 0.013f, Color(1, 1, 1), FontStyle::Bold);
  auto* banner = root->AddComponent<AdBanner>();
  // Starts inactive and leaves the inset alone; Show changes both.
  root->SetActive(false);
  return banner;
}

void AdBanner::Show() {
  shown_ = true;
  gameObject()->SetActive(true);
  Screen::SetBottomInset(AdaptiveHeight(Screen::width()));
}

void AdBanner::Hide() {
  shown_ = false;
  gameObject()->SetActive(false);
  Screen::SetBottomInset(0);
}

// A strip destroyed while visible would leave its space reserved. A hidden one must not touch the
// inset, which may belong to another strip by then.
void AdBanner::OnDestroy() {
  if (shown_) Screen::SetBottomInset(0);
}

// The slot, not the name, decides whether a host exists. Returns null without a world and leaves
// the slot for a later try.
AdSdkHost* AdSdkHost::Ensure(Ref<AdSdkHost>& slot, const std::string& name) {
  if (AdSdkHost* h = slot.get()) return h;
  World* w = World::Current();
  if (!w) return nullptr;
  slot = w->CreateGameObject(name)->AddComponent<AdSdkHost>();
  return slot.get();
}

void MainThreadWork::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  work_.push_back(std::move(work));
}

bool MainThreadWork::Empty() const {
  std::lock_guard lock(mutex_);
  return work_.empty();
}

void MainThreadWork::Clear() {
  // Declared before the lock, so it is destroyed after the unlock: whatever the dropped work
  // captured may post again from its destructor without deadlocking.
  std::deque<std::function<void()>> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(work_);
}

// Runs work in the order posted, with the lock released during each item so that it can post more.
// Such additions run in this same call, so work that always reposts itself would keep it from
// returning.
void MainThreadWork::RunAll() {
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard lock(mutex_);
      if (work_.empty()) return;
      next = std::move(work_.front());
      work_.pop_front();
    }
    next();
  }
}

}  // namespace tickle::sdk
