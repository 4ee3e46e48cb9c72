// GamePlay: the screen over a running level: the level title, the item bar and its slots, and the
// buttons back to the level list, for a hint or a skip (each paid with a rewarded video) and to
// replay the level.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"

namespace tickle {

class Button;
class CollectItem;
class Image;
class Template;
class Text;
class Transform;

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
  /// The button back to the level list.
  Ref<Button> listButton;
  Ref<Button> hintButton, skipButton, replayButton;

  void Awake() override;

  /// Rebuilds the slots one frame later, one per item in list order.
  void LoadLevelItemCollects(const std::vector<Ref<CollectItem>>& items);
  /// The item's picture flies from where it was to its slot, which then shows it in colour.
  void OnItemCollected(CollectItem* item);
  void DestroyCollectItemPrefab();

  /// Shows the HUD over a running level: the UI state becomes Play.
  void OnOpen();
  /// Hides it: the UI state becomes None.
  void OnClose();
  /// The level-list button: only while a level plays undecided, behind the fade the level goes
  /// and the list opens at the current level (with its music and an interstitial request).
  void OnClickSelectLevel();
  /// A rewarded video, then a hint on the level (reloaded first when cells were swapped). A
  /// reward that arrives once the level is no longer the one playing, or a second one, does
  /// nothing.
  void OnClickWatchHintVideo();
  /// A rewarded video, then the level counts as finished and the next one loads at once; after
  /// the last level the level list opens at the top with level 1 as the current level.
  void OnClickSkipLevel();
  /// Behind the fade the level starts again. Ignored during a fade and under a popup.
  void OnClickReplayLevel();
};

}  // namespace tickle
