// GamePlay: the screen over a running level (the level title and the item bar) and its item slots.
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
};

}  // namespace tickle
