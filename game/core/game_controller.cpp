/*
 * Takes the play scene through its cycle: progress is read, a level is loaded, its result opens a
 * popup, and progress moves on. Awake has to come first, because it fills the records that
 * NextLevelData indexes. LoadLevel sets the state to Play; DoWin and DoLose set it to Menu, which
 * makes both return early. Advancing and loading are separate steps: NextLevelData changes and
 * stores currentLevelID, and NextLevel then loads that number.
 */
#include "game/core/game_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"
#include "engine/view/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/core/section_settings.h"
#include "game/core/utility.h"
#include "game/level/camera_viewport_handle.h"
#include "game/level/level.h"
#include "game/objects/image_capturing.h"
#include "game/services/bridge.h"
#include "game/ui/tutorial_popup.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_COMPONENT(GameController) {
  r.Field("levelParent", &GameController::levelParent);
  r.Field("effectComplete", &GameController::effectComplete);
  r.Field("canvasScaler", &GameController::canvasScaler);
  r.Field("imageCapturing", &GameController::imageCapturing);
  r.Field("unlockAllLevel", &GameController::unlockAllLevel);
}

Level* GameController::CurrentLevel() {
  return instance ? instance->currentLevel.get() : nullptr;
}

void GameController::Awake() {
  instance = this;
  world().input().SetMultiTouchEnabled(false);
  highestLevel_ = 1;
  // Probes for the next template, so level 1 is taken as present and the count stops at the first
  // gap: with levels 1, 2 and 4 in place the result is 2.
  while (highestLevel_ < SectionSettings::TotalLevel &&
         Resources::Exists(typeid(Template), LevelPath + std::to_string(highestLevel_ + 1)))
    ++highestLevel_;
  if (highestLevel_ < SectionSettings::TotalLevel)
    Log::Info("[game] levels 1 to " + std::to_string(highestLevel_) + " are present; level " +
              std::to_string(highestLevel_) + " is the last one");
  InitLevel();
  // Read after InitLevel, which stores a new current level when unlockAllLevel is set.
  currentLevelID = SectionSettings::CurrentLevel();
}

void GameController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GameController::InitLevel() {
  levels.clear();
  const int total = SectionSettings::TotalLevel;
  // This overwrites the stored progress, so the unlocked state remains in preferences after the
  // flag is turned off again.
  if (unlockAllLevel) {
    SectionSettings::SetLastLevel(total);
    SectionSettings::SetCurrentLevel(total);
  }
  levels.reserve(total);
  for (int i = 0; i < total; ++i) {
    // Ids start at 0 while level numbers start at 1: level n is levels[n - 1].
    LevelData data(i);
    if (unlockAllLevel) data.SetState(LevelState::Pass);
    levels.push_back(data);
  }
  // A record with nothing stored reads as Lock, so on a first run level 1 has to be opened here.
  if (SectionSettings::FirstOpen() && !unlockAllLevel) levels[0].SetState(LevelState::Unlock);
}

void GameController::Start() {
  currentLevelID = SectionSettings::CurrentLevel();
  const float a = CurrentScreenAspect();
  // Tall screens only: 1080 x 2400 gives 0.45, while 1080 x 2160 gives exactly 0.5 and keeps the
  // layout.
  if (a < 0.5f) {
    if (UIController* ui = UIController::instance) {
      if (GameObject* group = ui->layoutGroup.get()) {
        Vector3 p = group->transform()->localPosition();
        group->transform()->SetLocalPosition({p.x, p.y + 50, p.z});
      }
      if (GamePlay* hud = ui->gamePlay.get()) {
        if (Transform* slots = hud->collectItemParent.get()) {
          Vector3 p = slots->localPosition();
          slots->SetLocalPosition({p.x, p.y - 30, p.z});
        }
      }
    }
  }
  // From 0.5 to 0.56 the scaler keeps its current setting. A 9:16 screen falls in that band,
  // because 0.5625 is rounded to 0.56 before the comparison.
  if (CanvasScaler* scaler = canvasScaler.get()) {
    if (a < 0.5f) {
      scaler->SetMatchWidthOrHeight(0);
    } else if (a > 0.56f) {
      scaler->SetMatchWidthOrHeight(1);
    }
  }
}

void GameController::LoadLevel(int id) {
  id = std::clamp(id, 1, SectionSettings::TotalLevel);
  UIController* ui = UIController::instance;
  if (ui && ui->gamePlay) {
    if (Text* title = ui->gamePlay->levelName.get()) title->SetText("Level " + std::to_string(id));
  }
  // Stands even if the load below fails; DoWin and DoLose then stop at the missing level.
  currentState = State::Play;
  const std::string path = LevelPath + std::to_string(id);
  // The old level goes first, but what it used is unloaded only once the new level exists, so
  // a replay (or a next level sharing prefabs and sprites) finds them still loaded.
  DestroyLevelInstance();

  std::shared_ptr<const Template> levelTemplate = Resources::LoadTemplate(path);
  GameObject* root = levelTemplate ? levelTemplate->Instantiate(levelParent.get()) : nullptr;
  Level* level = root ? root->GetComponent<Level>() : nullptr;
  if (root && !level) {
    Log::Error("[game] level template \"" + path + "\" has no Level component at its root");
    world().DestroyImmediate(root);
    root = nullptr;
  }
  levelTemplate_ = root ? std::move(levelTemplate) : nullptr;
  // After a failure this local still holds the template, and the reference would keep it in use
  // during UnloadUnused.
  levelTemplate.reset();
  Resources::UnloadUnused();
  if (!root) return;  // the template's error line says why; no level is loaded
  currentLevelRoot = root;
  currentLevel = level;
  currentLevelID = id;
  loadedLevelId_ = id;
  Trace::Emit("level", {{"action", "load"}, {"id", id}});
  if (TutorialPopup* tutorial = TutorialPopup::instance) tutorial->OnLevelLoaded(*level, levelTemplate_);

  if (ui) {
    if (id == 1 || id == 2) {
      if (GameObject* hint = ui->hintObj.get()) hint->SetActive(false);
      // Only for this very instance: a level loaded (or reloaded) meanwhile gets no free hint.
      Ref<Level> scheduledFor(level);
      Utility::Delay(this, [this, scheduledFor] {
        Level* l = scheduledFor.get();
        if (l && currentLevel.get() == l) l->ShowHint();
      }, 0.25f);
    } else if (GameObject* hint = ui->hintObj.get()) {
      hint->SetActive(true);
    }
  }
  if (CameraViewportHandle* cam = CameraViewportHandle::instance) cam->ResetToOriginal();
  if (ui) {
    if (GameObject* skip = ui->skipObj.get()) skip->SetActive(true);
  }
  Bridge::Instance().SendEventLoadLevel(currentLevelID);
}

void GameController::DestroyLevel() {
  DestroyLevelInstance();
  levelTemplate_.reset();
  Resources::UnloadUnused();
}

// Leaves levelTemplate_ held for a replay. The trace uses loadedLevelId_ because NextLevelData may
// already have moved currentLevelID to 8 while the instance of level 7 still stands.
void GameController::DestroyLevelInstance() {
  if (GameObject* root = currentLevelRoot.get()) {
    Trace::Emit("level", {{"action", "destroy"}, {"id", loadedLevelId_}});
    world().DestroyImmediate(root);
  }
  currentLevel.Reset();
  currentLevelRoot.Reset();
}

// Progress grows only when the furthest level is finished. With level 5 current and furthest,
// levels[4] becomes Pass, levels[5] goes from Lock to Unlock, and both stored numbers become 6.
// With level 3 replayed and 5 furthest, only the current level moves, to 4. On the last present
// level both numbers stay.
void GameController::NextLevelData() {
  const int total = highestLevel_;
  const int cur = currentLevelID;
  if (cur == SectionSettings::LastLevel()) {
    if (cur >= 1 && cur <= total) levels[size_t(cur - 1)].SetState(LevelState::Pass);
    // Used as an index, cur is already the next level. Only Lock is raised below, which matters on
    // the last level, where j points back at the record just set to Pass.
    const int j = std::clamp(cur, 0, total - 1);
    if (levels[size_t(j)].State() == LevelState::Lock) levels[size_t(j)].SetState(LevelState::Unlock);
    SectionSettings::SetLastLevel(std::clamp(SectionSettings::LastLevel() + 1, 0, total));
  }
  currentLevelID = std::clamp(cur + 1, 0, total);
  SectionSettings::SetCurrentLevel(currentLevelID);
}

void GameController::DoWin() {
  if (!currentLevel || currentState == State::Menu) return;
  // Set before Win is called, so a second DoWin during the delay returns at once.
  currentState = State::Menu;
  Utility::Delay(this, [this] {
    if (EffectComplete* fx = effectComplete.get()) fx->PlayEffect();
    if (SoundManager* sound = SoundManager::instance) sound->PlayWin();
  }, 1.0f);
  currentLevel->Win(Callback<>([this] {
    UIController* ui = UIController::instance;
    if (ui && ui->winPopup) ui->winPopup->OnOpen();
    // Levels 1 to 3 show no ad; the number is read when the callback runs, not when the level was
    // decided.
    if (currentLevelID > 3) Bridge::Instance().ShowInterstitialAd(false);
  }));
}

void GameController::DoLose(bool byDefault) {
  Level* level = currentLevel.get();
  if (!level || currentState == State::Menu || level->isWin || level->isLose) return;
  level->Lose(Callback<>([this] {
    UIController* ui = UIController::instance;
    if (ui && ui->losePopup) ui->losePopup->OnOpen();
    if (currentLevelID > 3) Bridge::Instance().ShowInterstitialAd(false);
  }), byDefault);
  currentState = State::Menu;
}

float GameController::CurrentScreenAspect() {
  Camera* cam = Camera::main();
  return Round(cam ? cam->aspect() : 9.0f / 16.0f, 2);
}

float GameController::Round(float value, int digits) {
  const double scale = std::pow(10.0, digits);
  // Rounds the float value as written (0.125 stays an exact half), halves to even.
  return float(std::nearbyint(double(value) * scale) / scale);
}

void GameController::PlaySoundHint() {
  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(sound->hintButton);
}

void GameController::CapturePose2WhenWin() {
  if (ImageCapturing* cap = imageCapturing.get()) cap->CaptureWholeScreen();
}

}  // namespace tickle
