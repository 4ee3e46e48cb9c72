// GameController: the game flow of the play scene. It owns the level records, loads one level
// at a time from "Levels/Level_" + number under `levelParent`, tears the previous one down,
// adapts the UI to the screen's aspect, and carries a decided level into its popup.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/level_data.h"

namespace tickle {

class CanvasScaler;
class EffectComplete;
class GameObject;
class ImageCapturing;
class Level;
class Template;
class Transform;

class GameController : public Component {
 public:
  enum class State { Menu = 0, Play = 1 };
  static constexpr const char* LevelPath = "Levels/Level_";
  static inline GameController* instance = nullptr;
  /// The loaded level of the one controller; null when there is no controller or no level.
  static Level* CurrentLevel();

  // Scene settings.
  Ref<Transform> levelParent;
  Ref<EffectComplete> effectComplete;
  Ref<CanvasScaler> canvasScaler;
  Ref<ImageCapturing> imageCapturing;
  bool unlockAllLevel = false;

  // Run-time state.
  State currentState = State::Menu;
  Ref<Level> currentLevel;
  Ref<GameObject> currentLevelRoot;
  int currentLevelID = 1;
  std::vector<LevelData> levels;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void InitLevel();
  /// Loads level `id` (clamped into 1..50), replacing the loaded one. When the template does not
  /// load, the old level is gone and no level is loaded (the template's error line says why).
  void LoadLevel(int id);
  void NextLevel() { LoadLevel(currentLevelID); }
  void ReloadLevel() { LoadLevel(currentLevelID); }
  /// Removes the loaded level at once (its destruction callbacks run before this returns) and
  /// lets go of its template and of every asset nothing else uses.
  void DestroyLevel();
  /// Records the current level as won or skipped and advances `currentLevelID`.
  void NextLevelData();
  void DoWin();
  void DoLose(bool byDefault);

  /// The main camera's aspect (width / height) rounded to 2 decimals.
  static float CurrentScreenAspect();
  static bool LargeScreen() { return CurrentScreenAspect() > 1.0f; }
  /// `value` rounded to `digits` decimals, exact halves to the even neighbour.
  static float Round(float value, int digits);

  void PlaySoundHint();
  void CapturePose2WhenWin();

 private:
  void DestroyLevelInstance();

  int loadedLevelId_ = 0;  // the number of the loaded instance (currentLevelID may have moved on)
  // The loaded level's template, held so that replaying the level reads and compiles nothing.
  std::shared_ptr<const Template> levelTemplate_;
};

}  // namespace tickle
