/*
 * Simulates ad loading, showing, rewards and closing without an SDK. The answers per format are
 * static, shared by the instances and read again at each show, so a change after LoadAds takes
 * effect at once. StartBackend supplies the unit names and starts the interval clock, and LoadAds
 * then unlocks the show methods. Full-screen formats open one page at a time through OpenPage,
 * Update grants the reward once a rewarded page has been up long enough, and CloseAd takes the
 * page down.
 */
#include "game/services/ads/dev_ad_backend.h"

#include <array>
#include <mutex>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace tickle::kestrel {

namespace {
constexpr std::array<const char*, 4> kFormats = {"interstitial", "rewarded", "banner", "appopen"};
std::mutex answersMutex;
// Indexed in the order of kFormats, so both arrays must change together.
std::array<DevAdAnswer, 4> answers = {DevAdAnswer::Ready, DevAdAnswer::Ready, DevAdAnswer::Ready, DevAdAnswer::Ready};

int FormatIndex(const std::string& format) {
  for (size_t i = 0; i < kFormats.size(); ++i)
    if (format == kFormats[i]) return int(i);
  return -1;
}
}  // namespace

void DevAdBackend::SetAnswer(const std::string& format, DevAdAnswer answer) {
  std::lock_guard lock(answersMutex);
  if (int i = FormatIndex(format); i >= 0) answers[size_t(i)] = answer;
}

DevAdAnswer DevAdBackend::Answer(const std::string& format) {
  std::lock_guard lock(answersMutex);
  int i = FormatIndex(format);
  // An unknown format answers Fail, whereas SetAnswer ignores it.
  return i >= 0 ? answers[size_t(i)] : DevAdAnswer::Fail;
}

void DevAdBackend::ResetAnswers() {
  std::lock_guard lock(answersMutex);
  answers.fill(DevAdAnswer::Ready);
}

void DevAdBackend::StartBackend(const AdUnits& units, bool appOpenWhenAdmob) {
  // Only the address is kept, so units must outlive this back-end.
  units_ = &units;
  appOpenWhenAdmob_ = appOpenWhenAdmob;
  // Counts start-up as the last ad, so the first interstitial waits too: with adDuration 30 and a
  // start at 2 s, an ordinary request is refused until 32 s.
  lastTimeShowAd = world().time();
  isInitialized = true;  // nothing to wait for: the development back-end has no SDK to start
}

void DevAdBackend::Record(const std::string& format, const char* action, const char* result) const {
  std::vector<TraceField> fields = {{"format", format}, {"backend", "dev"}, {"action", action},
                                    {"unit", units_ ? units_->AndroidUnit(format) : std::string()}};
  if (result) fields.emplace_back("result", result);
  Trace::Emit("ad", std::move(fields));
}

void DevAdBackend::LoadAds() {
  loaded_ = true;
  for (const char* format : {"interstitial", "rewarded", "appopen"}) {
    // This only decides which record is written; readiness is read again from Answer() when an ad
    // is shown.
    if (Answer(format) == DevAdAnswer::Fail) {
      Record(format, "fail", "no_fill");
    } else {
      Record(format, "load");
    }
  }
}

bool DevAdBackend::IsInterstitialAdReady() const { return loaded_ && Answer("interstitial") != DevAdAnswer::Fail; }
// NoReward still counts as ready: the page opens, but Update does not earn its reward.
bool DevAdBackend::IsRewardedAdReady() const { return loaded_ && Answer("rewarded") != DevAdAnswer::Fail; }

void DevAdBackend::ShowBannerAd() {
  Record("banner", "request");
  if (!loaded_ || Answer("banner") == DevAdAnswer::Fail) {
    Record("banner", "fail", "not_ready");
    return;
  }
  bannerShown_ = true;
  Record("banner", "show");
}

void DevAdBackend::HideBannerAd() {
  if (!bannerShown_) return;
  bannerShown_ = false;
  Record("banner", "close");
}

void DevAdBackend::ShowInterstitialAd(bool ignoreAdDuration) {
  Record("interstitial", "request");
  double elapsed = double(world().time()) - double(lastTimeShowAd);
  // With adDuration 30 and the last ad at 100 s, a request at 125 s stops here with just its
  // request record, while one at 130 s passes. ignoreAdDuration skips this test but not the ones
  // below.
  if (elapsed < double(adDuration) && !ignoreAdDuration) return;
  if (IsShowing()) return;
  if (!IsInterstitialAdReady()) {
    Log::Info("Interstitial ad is not ready yet.");
    Record("interstitial", "fail", "not_ready");
    return;
  }
  OpenPage("interstitial");
}

void DevAdBackend::ShowRewardedAd(std::function<void()> completed) {
  Record("rewarded", "request");
  if (IsShowing()) return;
  if (!IsRewardedAdReady()) {
    Log::Info("Rewarded ad is not ready yet.");
    Record("rewarded", "fail", "not_ready");
    return;
  }
  // Stored only after the checks, so a refused request cannot replace the callback of the page
  // that is open.
  completed_ = std::move(completed);
  rewardEarned_ = false;
  OpenPage("rewarded");
}

void DevAdBackend::ShowAppOpenAd() {
  // Only the back-end the facade has chosen shows app-open ads; the facade's flag is read by the
  // caller, which passes it through isUseAdmob in LoadAds.
  if (!loaded_ || IsShowing() || Answer("appopen") == DevAdAnswer::Fail) return;
  OpenPage("appopen");
}

void DevAdBackend::OpenPage(const std::string& format) {
  GameObject* root = world().CreateGameObject("Ad");
  auto* canvas = root->AddComponent<Canvas>();
  canvas->SetSortingOrder(1000);  // above every screen
  auto* back = root->AddComponent<Image>();
  back->SetColor(Color(0.05f, 0.05f, 0.08f, 1));
  GameObject* label = world().CreateGameObject("Label", root->transform());
  auto* labelRect = label->AddComponent<RectTransform>();
  labelRect->SetAnchorMin({0, 0.4f});
  labelRect->SetAnchorMax({1, 0.6f});
  labelRect->SetSizeDelta({0, 0});
  // The 5 s here is plain text, so a change to kRewardSeconds must be repeated in it.
  label->AddComponent<Text>()->SetText(format == "rewarded" ? "Test ad: watch 5 s for the reward" : "Test ad");

  GameObject* close = world().CreateGameObject("CloseAdButton", root->transform());
  auto* closeRect = close->AddComponent<RectTransform>();
  closeRect->SetAnchorMin({1, 1});
  closeRect->SetAnchorMax({1, 1});
  closeRect->SetPivot({1, 1});
  closeRect->SetSizeDelta({120, 120});
  closeRect->SetAnchoredPosition({-24, -24});
  auto* closeImage = close->AddComponent<Image>();
  closeImage->SetColor(Color(0.9f, 0.9f, 0.9f, 1));
  auto* button = close->AddComponent<Button>();
  button->SetTargetGraphic(closeImage);
  Ref<DevAdBackend> self(this);
  button->onClick().AddListener([self] {
    if (DevAdBackend* b = self.get()) b->CloseAd();
  });

  page_ = root;
  pageFormat_ = format;
  pageOpenedAt_ = world().time();
  if (movesIntervalOnShow_) lastTimeShowAd = world().time();
  Trace::Emit("screen", {{"name", "Ad"}, {"action", "open"}, {"format", format}});
  Record(format, "show");
}

void DevAdBackend::EarnReward() {
  // CloseAd clears pageFormat_, so nothing is earned once the page is closed, and rewardEarned_
  // limits a page to one reward.
  if (rewardEarned_ || pageFormat_ != "rewarded") return;
  rewardEarned_ = true;
  if (movesIntervalOnShow_) lastTimeShowAd = world().time();
  Record("rewarded", "reward", "earned");
  // Moved out and cleared before the call, so the callback may close the page without destroying
  // the function that is running.
  if (auto done = std::move(completed_)) {
    completed_ = nullptr;
    done();
  }
}

void DevAdBackend::CloseAd() {
  GameObject* page = page_.get();
  if (!page) return;
  std::string format = pageFormat_;
  // The page state is reset before Destroy, so IsShowing() is false at once and a second press
  // finds no page.
  page_.Reset();
  pageFormat_.clear();
  // Closing before the reward is earned drops the callback without running it.
  completed_ = nullptr;
  lastTimeShowAd = world().time();
  Trace::Emit("screen", {{"name", "Ad"}, {"action", "close"}, {"format", format}});
  if (format == "rewarded") {
    Record(format, "close", rewardEarned_ ? "earned" : "abandoned");
  } else {
    Record(format, "close");
  }
  Destroy(page);
}

void DevAdBackend::Update() {
  ExecuteOnMainThread->DrainAll();
  // The 1e-4 allowance absorbs rounding in the float clock: 4.99995 s counts as the full 5 s.
  if (page_ && pageFormat_ == "rewarded" && !rewardEarned_ && Answer("rewarded") != DevAdAnswer::NoReward &&
      world().time() - pageOpenedAt_ >= kRewardSeconds - 1e-4f)
    EarnReward();
}

}  // namespace tickle::kestrel
