// ListLevel: the level selection screen, a recycling list of rows of level buttons with one
// footer row under them, and the cell views it is built from. Opening it jumps to the row of the
// level that matters (the furthest reached, the current one, or the top).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/asset.h"
#include "engine/ui/recycling_scroller.h"

namespace tickle {

class Button;
class CrossAdsEvent;
class GameObject;
class Image;
class Template;
class Text;

/// One item of the list.
struct Data {
  virtual ~Data() = default;
};
/// A row of level buttons; `idRow` counts from 1.
struct RowData : Data {
  explicit RowData(int id) : idRow(id) {}
  int idRow;
};
/// The footer row (the cross-promotion's place).
struct FooterData : Data {};

/// The list's common cell view: the shared item list and the index it starts at.
class CellView : public ScrollerCellView {
 public:
  virtual void SetData(const std::vector<std::unique_ptr<Data>>* data, int startingIndex);

 protected:
  const std::vector<std::unique_ptr<Data>>* _data = nullptr;
  int _startingIndex = 0;
};

/// One level button: number, face (passed, in progress, locked) and padlock.
class LevelCellView : public Component {
 public:
  int ID = 0;
  Ref<GameObject> container;
  Ref<Text> levelText;
  Ref<Image> bgImage;
  std::string spritePass;
  std::string spriteNotPass;
  std::string SpriteProcessing;
  Ref<GameObject> lockObj;
  Ref<Button> button;

  /// Shows level `idCell` (hidden above 50) with the state of its record; a recycled button is
  /// reset fully.
  void SetData(const Data* data, int idCell);
  /// Starts the level at once: its sound, an interstitial request, the list closes, the HUD
  /// opens, gameplay music, the level loads.
  void OnLevelButtonClick();
  void Awake() override;
};

class LevelRowCellView : public CellView {
 public:
  std::vector<Ref<LevelCellView>> rowCellViews;
  void SetData(const std::vector<std::unique_ptr<Data>>* data, int startingIndex) override;
};

/// The footer: the level list's cross-promotion container, filled when the cell first shows.
class CrossAdsCellView : public CellView {
 public:
  Ref<CrossAdsEvent> crossAds;
  void Start() override;
};

class ListLevel : public Component, public RecyclingScrollerDelegate {
 public:
  static inline ListLevel* instance = nullptr;
  static constexpr float kCellSize = 305;

  bool showing = false;

  /// Shows the list and jumps: to the furthest level reached (`firstOpen`), to the top
  /// (`scrollToFirst`), else to the current level; a row in the last three centres no longer
  /// and the list rests on its last level row, aligned to the bottom.
  void OnOpen(bool scrollToFirst, bool firstOpen);
  void OnClose();
  /// Behind the fade: the main menu, its music, the list closes.
  void OnClickBackToMainMenu();
  /// A drag of the list began: the page sound.
  void OnBeginDrag();

  int GetNumberOfCells(RecyclingScroller& scroller) override;
  float GetCellViewSize(RecyclingScroller& scroller, int dataIndex) override;
  ScrollerCellView* GetCellView(RecyclingScroller& scroller, int dataIndex, int cellIndex) override;

  RecyclingScroller* scrollerView() const { return scroller.get(); }
  const std::vector<std::unique_ptr<Data>>& data() const { return _data; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  TICKLE_REGISTERED(ListLevel);
  /// Builds the items and hands the scroller its delegate, once.
  void EnsureData();
  void TraceVisible(bool always);

  Ref<GameObject> container;
  Ref<Button> backButton;
  std::vector<std::unique_ptr<Data>> _data;
  Ref<RecyclingScroller> scroller;
  Asset<Template> rowCellViewPrefab;
  Asset<Template> footerCellViewPrefab;
  int numberOfCellsPerRow = 3;
  int tracedFirst_ = -2, tracedLast_ = -2;
  bool opening_ = false;  // the reload inside OnOpen is no scroll of its own
};

}  // namespace tickle
