// The UI root and the screens the level flow talks to. For now these are the least versions
// that do what the game flow relies on and show in the trace (screen open/close); the full
// screens (menu, level list, HUD slots, popups with their buttons) replace them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"

namespace tickle {

class GameObject;
class Text;
class Transform;

/// Writes a "screen" trace record.
void TraceScreen(const std::string& name, bool open);

class CollectItem;
class Image;
class Template;

/// One slot of the HUD's item bar: the item's silhouette until it is collected, then its picture.
class CollectItemView : public Component {
 public:
  Ref<CollectItem> item;
  Ref<Image> image;

  void Init(CollectItem* item);
  void Collect();
};

class GamePlay : public Component {
 public:
  Ref<Text> levelName;
  Ref<Transform> collectItemParent;
  Asset<Template> collectItemPrefab;
  std::vector<Ref<CollectItemView>> collectItemsView;

  /// Rebuilds the slots one frame later, one per item in list order.
  void LoadLevelItemCollects(const std::vector<Ref<CollectItem>>& items);
  /// The item's picture flies from where it was to its slot, which then shows it in colour.
  void OnItemCollected(CollectItem* item);
  void DestroyCollectItemPrefab();

  /// Shows the HUD over a running level: the UI state becomes Play.
  void OnOpen();
  void OnClose();
};

/// Until the popups get their buttons: a panel that opens over the level and, at the next press,
/// closes and moves on (the win popup to the next level, the lose popup to a replay).
class WinPopup : public Component {
 public:
  Ref<GameObject> panel;
  bool isOpen = false;

  /// Records the progress of the won level (GameController::NextLevelData) and opens.
  void OnOpen();
  void OnClose();
  void Update() override;

 private:
  int64_t opened_ = -1;
};

class LosePopup : public Component {
 public:
  Ref<GameObject> panel;
  bool isOpen = false;

  void OnOpen();
  void OnClose();
  void Update() override;

 private:
  int64_t opened_ = -1;
};

class UIController : public Component {
 public:
  enum class State { None = 0, Play = 1 };
  static inline UIController* instance = nullptr;

  State currentState = State::None;
  Ref<GameObject> hintObj;
  Ref<GameObject> skipObj;
  Ref<GameObject> layoutGroup;
  Ref<GamePlay> gamePlay;
  Ref<WinPopup> winPopup;
  Ref<LosePopup> losePopup;

  void Awake() override;
  /// Chooses the first screen: straight into the current level on the very first launch, the
  /// main menu otherwise.
  void Start() override;
  void OnDestroy() override;

  bool IsPopupOpen() const;
};

/// The win particle effect.
class EffectComplete : public Component {
 public:
  void PlayEffect();
};

}  // namespace tickle
