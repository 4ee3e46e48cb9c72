/*
 * Turns the remote list of promoted games into cached videos and plays one of them in a shared
 * panel. InitCrossAds queues the text, Update drains the queue into Parse, and Parse starts a
 * download routine for a slot whose record or file does not match. FinishDownload writes the file
 * and then the slot's record. ShowCrossAds picks from those records, so videos kept from an
 * earlier run can show before a new list arrives. `input` carries the pick to Reveal and
 * LoadLinkGame. Start has to bind the panel first; without it ShowCrossAds and HideCrossAds do no
 * panel work.
 */
#include "game/services/crossads/cross_ads_manager.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/io/registry.h"
#include "engine/io/resources.h"
#include "engine/net/async_web_request.h"
#include "engine/net/reachability.h"
#include "engine/platform/app_paths.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/video_player.h"
#include "engine/view/camera.h"
#include "engine/view/render_texture.h"
#include "engine/tween/dotween.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/ui_tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/services/crossads/cross_ads_prefab.h"

namespace tickle {

TICKLE_COMPONENT(CrossAdsManager) {}

namespace {
namespace fs = std::filesystem;

void TraceCrossAds(const char* action, std::vector<TraceField> fields = {}) {
  if (!Trace::Enabled()) return;
  fields.insert(fields.begin(), TraceField("action", action));
  Trace::Emit("crossads", std::move(fields));
}

// An empty path or a file system error counts as missing, since the error_code overload does not
// throw. A directory of that name gives false too.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

void Remove(const fs::path& p) {
  std::error_code ec;
  if (!p.empty()) fs::remove(p, ec);
}

// MP4 (and its QuickTime family) starts with a box whose type is "ftyp".
bool LooksLikeMp4(const std::string& body) { return body.size() >= 12 && body.compare(4, 4, "ftyp") == 0; }

// Writes `bytes` to a temporary file beside `path` and renames it into place, so `path` only
// ever holds a complete download. False with `error`.
bool WriteWhole(const fs::path& path, const std::string& bytes, std::string& error) {
  // The temporary file sits in the same directory, so the rename stays on one file system, as it
  // must to succeed. For cache7.mp4 it is cache7.mp4.part.
  fs::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    if (!out) {
      error = "cannot write " + part.string();
      Remove(part);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) {
    error = "cannot move " + part.string() + " into place: " + ec.message();
    Remove(part);
    return false;
  }
  return true;
}
}  // namespace

CrossAdsManager::~CrossAdsManager() = default;

void CrossAdsManager::Awake() { AwakeService(); }

void CrossAdsManager::OnApplicationQuit() { ExecuteOnMainThread->Close(); }

int CrossAdsManager::CrossAdsTotal() const { return Preferences::Main().GetInt(CROSS_ADS_TOTAL, 0); }
void CrossAdsManager::SetCrossAdsTotal(int total) { Preferences::Main().SetInt(CROSS_ADS_TOTAL, total); }

// Wires the video path: the player draws into view_, and the panel's RawImage shows that texture.
// Components already on the object are reused. Both early returns leave crossAdsPrefab unset,
// which ShowCrossAds and HideCrossAds test; parsing and downloads go on without the panel.
void CrossAdsManager::Start() {
  GameObject* self = gameObject();
  VideoPlayer* player = self->GetComponent<VideoPlayer>();
  if (!player) player = self->AddComponent<VideoPlayer>();
  videoPlayer = player;
  player->isLooping = true;
  player->audioOutputMode = VideoPlayer::AudioOutputMode::AudioSource;
  AudioSource* source = self->GetComponent<AudioSource>();
  if (!source) source = self->AddComponent<AudioSource>();
  source->mute = true;  // until the sound switch is read on the first frame
  player->audioSource = source;
  view_ = std::make_unique<RenderTexture>(kViewWidth, kViewHeight, 0);
  player->targetTexture = view_.get();

  GameObject* canvasObj = Resources::Instantiate("CrossAds/CrossAdsCanvas", transform());
  if (!canvasObj) {
    Log::Error("[crossads] the panel's canvas \"CrossAds/CrossAdsCanvas\" does not load; no cross-promotion this run");
    return;
  }
  if (Canvas* canvas = canvasObj->GetComponent<Canvas>()) canvas->SetWorldCamera(Camera::main());
  GameObject* panel = Resources::Instantiate("CrossAds/CrossAds", canvasObj->transform());
  CrossAdsPrefab* prefab = panel ? panel->GetComponent<CrossAdsPrefab>() : nullptr;
  if (!prefab) {
    Log::Error("[crossads] the panel \"CrossAds/CrossAds\" does not load or has no CrossAdsPrefab; no cross-promotion this run");
    return;
  }
  crossAdsPrefab = prefab;
  Log::Info("Init CrossAdsPrefab");
  viewFrame = prefab->viewFrame;
  textGameName = prefab->textGameName;
  objCrossAds = prefab->objCrossAds;
  if (GameObject* frame = viewFrame.get()) {
    viewFrameCanvasGroup = frame->GetComponent<CanvasGroup>();
    if (RawImage* video = frame->GetComponentInChildren<RawImage>(true)) video->texture = view_.get();
    frame->transform()->SetLocalScale({0, 0, 0});
  }
  if (CanvasGroup* g = viewFrameCanvasGroup.get()) g->SetAlpha(0);
  HideCrossAds();
}

void CrossAdsManager::Update() {
  ExecuteOnMainThread->DrainAll();
  // The video's soundtrack follows the sound switch from one frame to the next; with no sound
  // manager in the scene it stays silent.
  if (VideoPlayer* player = videoPlayer.get()) {
    if (AudioSource* source = player->audioSource.get()) {
      if (SoundManager* sound = SoundManager::instance)
        sound->MixVideoSound(*source);
      else
        source->mute = true;
      if (revealed_ && source->mute != tracedMute_) {
        tracedMute_ = source->mute;
        TraceCrossAds("sound", {{"muted", tracedMute_}});
      }
    }
  }
}

void CrossAdsManager::InitCrossAds(const std::string& item) {
  Log::Info("Init Cross Ads");
  // The queued work holds a Ref, not `this`, and checks it when it runs, because the manager may
  // be gone by then. `item` is copied since the caller's string need not live that long.
  Ref<CrossAdsManager> self(this);
  ExecuteOnMainThread->Enqueue([self, item] {
    if (CrossAdsManager* m = self.get()) m->Parse(item);
  });
}

// Appends to what earlier calls parsed, so the cap covers the whole run: with 5 games listed, room
// is 11, and at 16 it is 0. Slot numbers are positions in the combined list, so the games already
// there keep theirs.
void CrossAdsManager::Parse(const std::string& text) {
  if (text.empty()) return;
  size_t room = listCrossAdsInfo.size() < CrossAdsWire::kMaxEntries ? CrossAdsWire::kMaxEntries - listCrossAdsInfo.size() : 0;
  CrossAdsParse parsed = CrossAdsWire::Parse(text, room);
  listCrossAdsInfo.insert(listCrossAdsInfo.end(), parsed.entries.begin(), parsed.entries.end());
  if (parsed.dropped > 0)
    Log::Warning("[crossads] \"ad_inhouse\" lists more games than the " + std::to_string(CrossAdsWire::kMaxEntries) +
                 " the panel takes; " + std::to_string(parsed.dropped) + " entries are left out");
  // Stops before the total or a slot is touched. Entries ahead of the bad piece have already
  // joined listCrossAdsInfo, where DownloadCrossAdsInfo can pick them.
  if (!parsed.error.empty()) {
    Log::Error("[crossads] \"ad_inhouse\" does not parse: " + parsed.error +
               "; no video is downloaded and the stored games stay as they were");
    TraceCrossAds("parse", {{"entries", int(listCrossAdsInfo.size())}, {"result", "error"}});
    return;
  }
  TraceCrossAds("parse", {{"entries", int(listCrossAdsInfo.size())}, {"result", "ok"}});
  if (listCrossAdsInfo.empty()) return;
  // Counts slots, not finished videos; ShowCrossAds skips those whose file is still missing.
  SetCrossAdsTotal(int(listCrossAdsInfo.size()));
  for (size_t i = 0; i < listCrossAdsInfo.size(); ++i) {
    const CrossAdsInfo& e = listCrossAdsInfo[i];
    fs::path p = GetCachePath(e);
    std::optional<CrossAdsInfo> stored = LoadCrossAdsInfo(int(i));
    // The slot is current when its record has the same id and the file is on disk. Name and
    // addresses are not compared, so a new video for a game needs a new id.
    if (stored && stored->id == e.id && Exists(p)) continue;
    if (Exists(p)) Remove(p);
    StartRoutine(DownloadVideo(e, int(i)));
  }
}

std::optional<CrossAdsInfo> CrossAdsManager::LoadCrossAdsInfo(int index) {
  std::string text = Preferences::Main().GetString(CROSS_ADS_INFO + std::to_string(index), "");
  if (text.empty()) return std::nullopt;
  std::optional<CrossAdsInfo> info = CrossAdsInfo::FromJson(text);
  if (!info) Log::Error("Can't load Cross Ads Info");
  return info;
}

void CrossAdsManager::SaveCrossAdsInfo(const CrossAdsInfo& info, int index) {
  Preferences::Main().SetString(CROSS_ADS_INFO + std::to_string(index), info.ToJson());
  Preferences::Main().Save();
}

fs::path CrossAdsManager::GetCachePath(const CrossAdsInfo& info) {
  fs::path dir = AppPaths::PersistentDataPath();
  if (dir.empty()) return {};
  return dir / ("cache" + std::to_string(info.id) + ".mp4");
}

namespace {
// Counts a download while it waits or runs; also right when its routine is dropped.
struct Counted {
  // Points at a counter inside the manager, so the manager has to outlive the routine that holds
  // this. Copying is off because a copy would count down twice for one count up.
  int* count;
  explicit Counted(int* c) : count(c) { ++*count; }
  Counted(const Counted&) = delete;
  ~Counted() { --*count; }
};
}  // namespace

// The routine keeps only values across its waits; the work around them is plain functions.
Routine CrossAdsManager::DownloadVideo(CrossAdsInfo crossAdsInfo, int index) {
  if (crossAdsInfo.videoUrl.empty()) co_return;
  {
    // waiting_ drops at the end of this block and running_ rises right after it, with no
    // suspension between, so a free place is taken before another routine can test for it. With
    // six videos to fetch, four run and two wait.
    Counted waiting(&waiting_);
    if (running_ >= kMaxDownloads) co_await WaitUntil([this] { return running_ < kMaxDownloads; });
  }
  Counted running(&running_);
  std::shared_ptr<AsyncWebRequest> request = StartDownload(crossAdsInfo, index);
  if (!request) co_return;
  // The wait captures a plain pointer: GCC destroys the temporaries of a co_await expression
  // twice, which a captured shared_ptr would not survive. `request` keeps the request alive.
  const AsyncWebRequest* pending = request.get();
  co_await WaitUntil([pending] { return pending->isDone(); });
  FinishDownload(crossAdsInfo, index, *request);
}

std::shared_ptr<AsyncWebRequest> CrossAdsManager::StartDownload(const CrossAdsInfo& info, int index) {
  Log::Info("Downloading..." + info.videoUrl);
  TraceCrossAds("download", {{"slot", index}, {"id", int64_t(info.id)}, {"result", "start"}});
  if (GetCachePath(info).empty()) {
    DownloadFailed(info, index, "there is no data directory to keep the video in");
    return nullptr;
  }
  return AsyncWebRequest::Get(info.videoUrl, AsyncWebRequest::DownloadOptions(Resources::Root()));
}

// Leaves the slot's record alone and does not retry; a later Parse that finds no file starts the
// download again.
void CrossAdsManager::DownloadFailed(const CrossAdsInfo& info, int index, const std::string& why) {
  Log::Warning("Download Error: " + why);
  TraceCrossAds("download", {{"slot", index}, {"id", int64_t(info.id)}, {"result", "error"}, {"error", why}});
}

void CrossAdsManager::FinishDownload(const CrossAdsInfo& info, int index, const AsyncWebRequest& request) {
  if (request.isNetworkError() || request.isHttpError()) {
    DownloadFailed(info, index, request.error() + " (" + info.videoUrl + ")");
    return;
  }
  const std::string& body = request.response().body;
  // A successful answer can still be a web page, such as a network's sign-in form, so the content
  // is checked before anything on disk changes.
  if (!LooksLikeMp4(body)) {
    DownloadFailed(info, index, "the answer from " + info.videoUrl + " is not an MP4 video");
    return;
  }
  fs::path path = GetCachePath(info);
  Remove(path);
  std::string error;
  if (!WriteWhole(path, body, error)) {
    DownloadFailed(info, index, error);
    return;
  }
  // Saved after the file is in place. If the run ends between the two, a slot without a matching
  // record is downloaded again at the next Parse.
  SaveCrossAdsInfo(info, index);
  Log::Info("Completed Download!");
  TraceCrossAds("download", {{"slot", index}, {"id", int64_t(info.id)}, {"result", "done"}});
}

// Brings the container to the front even when there is no panel to put in it. Otherwise it resets
// the panel to its hidden state, picks a video and leaves the start to Reveal.
void CrossAdsManager::ShowCrossAds(RectTransform* containter, float delay) {
  if (containter) containter->transform()->SetAsLastSibling();
  CrossAdsPrefab* prefab = crossAdsPrefab.get();
  GameObject* frame = viewFrame.get();
  if (!prefab || !frame || !containter) return;
  revealed_ = false;
  Ref<CrossAdsManager> self(this);
  prefab->OnClickCross = [self] {
    if (CrossAdsManager* m = self.get()) m->LoadLinkGame();
  };
  Transform* panel = prefab->transform();
  panel->SetParent(containter->transform(), false);
  panel->SetLocalPosition({0, 0, 0});
  panel->SetLocalEulerAngles({0, 0, 0});
  // An earlier Reveal may have left the frame at full size and opacity; both go back to zero so
  // the next one animates again.
  frame->transform()->SetLocalScale({0, 0, 0});
  if (CanvasGroup* g = viewFrameCanvasGroup.get()) g->SetAlpha(0);
  frame->transform()->SetLocalPosition({0, 0, 0});
  prefab->gameObject()->SetActive(true);

  std::vector<CrossAdsInfo> candidates;
  // Reads the stored slots, not listCrossAdsInfo. The cap bounds the loop whatever number the
  // preference holds. With a total of 3 and slot 1 still downloading, the candidates are slots 0
  // and 2.
  for (int i = 0, n = CrossAdsTotal(); i < n && i < int(CrossAdsWire::kMaxEntries); ++i) {
    std::optional<CrossAdsInfo> info = LoadCrossAdsInfo(i);
    if (info && Exists(GetCachePath(*info))) candidates.push_back(std::move(*info));
  }
  if (candidates.empty()) {
    TraceCrossAds("show", {{"container", containter->gameObject()->name()}, {"id", ""}});
    return;
  }
  input = candidates[size_t(world().random().Range(0, int(candidates.size())))];
  fs::path path = GetCachePath(*input);
  TraceCrossAds("show", {{"container", containter->gameObject()->name()}, {"id", std::to_string(input->id)}});
  if (!Exists(path)) return;
  if (VideoPlayer* player = videoPlayer.get()) {
    player->Stop();
    player->url = path.string();
  }
  // HideCrossAds does not cancel this call, so Reveal can run on a hidden panel and tests for
  // that.
  DOVirtual::DelayedCall(delay, [self] {
    if (CrossAdsManager* m = self.get()) m->Reveal();
  }, false);
}

void CrossAdsManager::Reveal() {
  if (GameObject* content = objCrossAds.get()) {
    content->SetActive(true);
    content->transform()->SetLocalScale({1, 1, 1});
  }
  GameObject* frame = viewFrame.get();
  CrossAdsPrefab* prefab = crossAdsPrefab.get();
  if (frame && prefab) {
    frame->SetActive(true);
    DOScale(frame->transform(), Vector3{1, 1, 1}, kRevealSeconds).SetEase(prefab->curveIn);
    if (CanvasGroup* g = viewFrameCanvasGroup.get()) DOFade(g, 1, kRevealSeconds).SetEase(Ease::InQuad);
  }
  // A panel hidden within the delay reveals under its inactive root; it plays only when shown.
  bool shown = prefab && prefab->gameObject()->activeInHierarchy();
  VideoPlayer* player = videoPlayer.get();
  if (player && shown) player->Play();
  // Also replaces the "Connect Internet!" text that an offline tap may have left.
  if (Text* label = textGameName.get()) label->SetText(input ? input->gameName : std::string());
  AudioSource* source = player ? player->audioSource.get() : nullptr;
  tracedMute_ = !source || source->mute;
  revealed_ = shown;
  TraceCrossAds("reveal", {{"id", input ? std::to_string(input->id) : std::string()}, {"shown", shown}, {"muted", tracedMute_}});
}

void CrossAdsManager::HideCrossAds() {
  CrossAdsPrefab* prefab = crossAdsPrefab.get();
  if (!prefab) return;
  // Read before the panel is switched off, so a second call in a row adds no trace.
  bool wasShown = prefab->gameObject()->activeSelf();
  revealed_ = false;
  prefab->gameObject()->SetActive(false);
  if (GameObject* frame = viewFrame.get()) frame->SetActive(false);
  if (GameObject* content = objCrossAds.get()) content->SetActive(false);
  if (VideoPlayer* player = videoPlayer.get()) player->Stop();
  if (wasShown) TraceCrossAds("hide");
}

void CrossAdsManager::LoadLinkGame() {
  // Nothing is picked until a show finds a video or DownloadCrossAdsInfo runs, and a tap before
  // that does nothing.
  if (!input) return;
  if (NetworkReachability::IsReachable()) {
    UrlOpener::Open(input->gameUrl);
    TraceCrossAds("tap", {{"id", std::to_string(input->id)}, {"result", "open"}});
  } else {
    if (Text* label = textGameName.get()) label->SetText("Connect Internet!");
    TraceCrossAds("tap", {{"id", std::to_string(input->id)}, {"result", "offline"}});
  }
}

// Starts no download. With an empty list it falls back to the game last picked by ShowCrossAds, if
// there is one. An id of 0, the default of CrossAdsInfo, counts as no game, though `input` keeps
// it.
std::optional<CrossAdsInfo> CrossAdsManager::DownloadCrossAdsInfo() {
  if (!listCrossAdsInfo.empty())
    input = listCrossAdsInfo[size_t(world().random().Range(0, int(listCrossAdsInfo.size())))];
  if (input && input->id != 0) return input;
  return std::nullopt;
}

}  // namespace tickle
