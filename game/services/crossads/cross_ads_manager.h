// CrossAdsManager: the cross-promotion service. It parses the "ad_inhouse" value, keeps one
// preference record per slot ("CROSS_ADS_INFO0", ...) and the slot count ("CROSS_ADS_TOTAL"),
// downloads missing videos into the data directory as cache{id}.mp4 (timed routines on the main
// thread, at most four at a time, each written to a temporary file and renamed into place when
// complete), and shows the one panel inside whichever container asks: a random slot whose video
// is on disk pops in after the container's delay and plays in a loop; a tap opens its game.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/view/render_texture.h"
#include "game/services/action_queue.h"
#include "game/services/crossads/cross_ads_info.h"
#include "game/services/singleton_services.h"

namespace tickle {

class AsyncWebRequest;
class CanvasGroup;
class CrossAdsPrefab;
class GameObject;
class RectTransform;
class Text;
class VideoPlayer;

class CrossAdsManager : public SingletonServices<CrossAdsManager> {
 public:
  static constexpr const char* kFullName = "CrossAdsManager";
  static constexpr const char* kObjectName = "CrossAdsManager";
  static constexpr const char* CROSS_ADS_INFO = "CROSS_ADS_INFO";
  static constexpr const char* CROSS_ADS_TOTAL = "CROSS_ADS_TOTAL";
  /// Downloads running at once; the others wait their turn.
  static constexpr int kMaxDownloads = 4;
  /// Size of the video view's texture (portrait 9 : 16).
  static constexpr int kViewWidth = 360, kViewHeight = 640;
  static constexpr float kRevealSeconds = 0.35f;

  Ref<CrossAdsPrefab> crossAdsPrefab;
  Ref<VideoPlayer> videoPlayer;
  Ref<GameObject> viewFrame;
  Ref<GameObject> objCrossAds;
  Ref<CanvasGroup> viewFrameCanvasGroup;
  Ref<Text> textGameName;
  std::optional<CrossAdsInfo> input;
  /// The entries parsed this run, in the order of the remote value.
  std::vector<CrossAdsInfo> listCrossAdsInfo;
  std::shared_ptr<ActionQueue> ExecuteOnMainThread = ActionQueue::Make("CrossAdsManager.ExecuteOnMainThread");

  ~CrossAdsManager() override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;

  int CrossAdsTotal() const;
  void SetCrossAdsTotal(int total);

  /// Queues the parse of `item` (the "ad_inhouse" text) for the next frame.
  void InitCrossAds(const std::string& item);
  /// Moves the panel into `containter` and reveals a cached video `delay` seconds later.
  void ShowCrossAds(RectTransform* containter, float delay);
  void HideCrossAds();
  /// The tap: opens the shown game's link, or says "Connect Internet!" with no network.
  void LoadLinkGame();
  /// Picks a random parsed entry as `input`; it, or nullopt when none is set or its id is 0.
  std::optional<CrossAdsInfo> DownloadCrossAdsInfo();

  /// The cached video of a record: the data directory + "/cache{id}.mp4" (empty with no data
  /// directory).
  static std::filesystem::path GetCachePath(const CrossAdsInfo& info);
  /// Downloads started and not yet finished (tests and benchmarks).
  int downloadsRunning() const { return running_; }
  int downloadsWaiting() const { return waiting_; }
  RenderTexture* viewTexture() const { return view_.get(); }

 private:
  void Parse(const std::string& text);
  std::optional<CrossAdsInfo> LoadCrossAdsInfo(int index);
  void SaveCrossAdsInfo(const CrossAdsInfo& info, int index);
  Routine DownloadVideo(CrossAdsInfo crossAdsInfo, int index);
  std::shared_ptr<AsyncWebRequest> StartDownload(const CrossAdsInfo& info, int index);
  void FinishDownload(const CrossAdsInfo& info, int index, const AsyncWebRequest& request);
  void DownloadFailed(const CrossAdsInfo& info, int index, const std::string& why);
  void Reveal();

  std::unique_ptr<RenderTexture> view_;
  int running_ = 0;
  int waiting_ = 0;
  bool tracedMute_ = true;  // the soundtrack's mute as the trace last said it
  bool revealed_ = false;   // a video popped in and shows, until the next show or hide
};

}  // namespace tickle
