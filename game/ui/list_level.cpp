/*
 * Shows the levels as rows in a recycling scroller, with a cross-promotion cell as the footer.
 * EnsureData builds one Data entry per row plus the footer, and the scroller then asks ListLevel,
 * its delegate, for the count, sizes and views. A row hands each of its cells a level number, and
 * the cell takes its look from that level's state in GameController. Tapping an open cell closes
 * the list, opens the HUD and loads the level. opening_ mutes the visible-range trace while the
 * list positions itself.
 */
#include "game/ui/list_level.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/services/bridge.h"
#include "game/ui/cross_ads_event.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_ABSTRACT_COMPONENT(CellView) { r.Base<ScrollerCellView>(); }
TICKLE_COMPONENT(LevelRowCellView) {
  r.Base<CellView>();
  r.Field("rowCellViews", &LevelRowCellView::rowCellViews);
}
TICKLE_COMPONENT(CrossAdsCellView) {
  r.Base<CellView>();
  r.Field("crossAds", &CrossAdsCellView::crossAds);
}
TICKLE_COMPONENT(LevelCellView) {
  r.Field("container", &LevelCellView::container);
  r.Field("levelText", &LevelCellView::levelText);
  r.Field("bgImage", &LevelCellView::bgImage);
  r.Field("spritePass", &LevelCellView::spritePass);
  r.Field("spriteNotPass", &LevelCellView::spriteNotPass);
  r.Field("SpriteProcessing", &LevelCellView::SpriteProcessing);
  r.Field("lockObj", &LevelCellView::lockObj);
  r.Field("button", &LevelCellView::button);
}
TICKLE_COMPONENT(ListLevel) {
  r.Field("container", &ListLevel::container);
  r.Field("backButton", &ListLevel::backButton);
  r.Field("scroller", &ListLevel::scroller);
  r.Field("rowCellViewPrefab", &ListLevel::rowCellViewPrefab);
  r.Field("footerCellViewPrefab", &ListLevel::footerCellViewPrefab);
  r.Field("numberOfCellsPerRow", &ListLevel::numberOfCellsPerRow);
}

// ---------------------------------------------------------------------------------------------
// Cell views

void CrossAdsCellView::Start() {
  if (CrossAdsEvent* c = crossAds.get()) c->ShowCrossAds();
}

void CellView::SetData(const std::vector<std::unique_ptr<Data>>* data, int startingIndex) {
  // The view borrows the list's vector and does not own it, so the vector must outlive the view.
  _data = data;
  _startingIndex = startingIndex;
}

void LevelRowCellView::SetData(const std::vector<std::unique_ptr<Data>>* data, int startingIndex) {
  CellView::SetData(data, startingIndex);
  const int n = int(rowCellViews.size());
  const Data* item = data && size_t(startingIndex) < data->size() ? (*data)[size_t(startingIndex)].get() : nullptr;
  // Row 2 with three cells gets levels 7, 8 and 9. The multiplier is the number of cells in the
  // prefab, while ListLevel counts rows by numberOfCellsPerRow; the two must agree, or a narrower
  // prefab would leave the last levels out.
  for (int j = 0; j < n; ++j)
    if (LevelCellView* cell = rowCellViews[size_t(j)].get()) cell->SetData(item, startingIndex * n + j + 1);
}

void LevelCellView::Awake() {
  if (Button* b = button.get()) {
    Ref<LevelCellView> self(this);
    b->onClick().AddListener([self] {
      if (LevelCellView* cell = self.get()) cell->OnLevelButtonClick();
    });
  }
}

void LevelCellView::SetData(const Data*, int idCell) {
  // The last row may be only partly filled: with 10 levels in rows of three, cells 11 and 12 are
  // hidden.
  const bool shown = idCell <= SectionSettings::TotalLevel;
  if (GameObject* c = container.get()) c->SetActive(shown);
  // The button's object is the cell's: a hidden number is not tappable either.
  gameObject()->SetName(shown ? "LevelCell_" + std::to_string(idCell) : std::string("Hidden"));
  if (!shown) {
    if (Button* b = button.get()) b->SetInteractable(false);
    return;
  }
  ID = idCell;
  if (Text* t = levelText.get()) t->SetText(std::to_string(ID));
  // The scroller reuses views, so the lock left by an earlier level is cleared before this one's
  // state decides.
  if (GameObject* lock = lockObj.get()) lock->SetActive(false);
  LevelState state = LevelState::Lock;
  // IDs start at 1 and the records at 0, so level 7 reads levels[6]. Without a controller or a
  // record the level stays locked.
  if (GameController* gc = GameController::instance; gc && ID >= 1 && size_t(ID) <= gc->levels.size())
    state = gc->levels[size_t(ID - 1)].State();
  const std::string* face = &spriteNotPass;
  bool open = false;
  if (state == LevelState::Pass) {
    face = &spritePass;
    open = true;
  } else if (state == LevelState::Unlock) {
    face = &SpriteProcessing;
    open = true;
  } else if (GameObject* lock = lockObj.get()) {
    lock->SetActive(true);  // Lock, and the empty state of a record never written
  }
  if (Image* bg = bgImage.get(); bg && bg->sprite() != *face) bg->SetSprite(*face);
  if (Button* b = button.get()) b->SetInteractable(open);
}

void LevelCellView::OnLevelButtonClick() {
  // Copied first, so the load at the end does not depend on this cell once the list has closed.
  const int id = ID;
  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(sound->sellecLevel);
  Bridge::Instance().ShowInterstitialAd(false);
  UIController* ui = UIController::instance;
  if (ui && ui->listLevel) ui->listLevel->OnClose();
  // Opened before the level loads, because GamePlay::LoadLevelItemCollects does nothing while the
  // HUD is inactive.
  if (ui && ui->gamePlay) ui->gamePlay->OnOpen();
  if (SoundManager* sound = SoundManager::instance) sound->PlayBackgroundSound(sound->listMusicGamePlay);
  if (GameController* gc = GameController::instance) gc->LoadLevel(id);
}

// ---------------------------------------------------------------------------------------------
// The list

void ListLevel::Awake() {
  if (!instance) instance = this;
  // The value is a divisor in EnsureData and OnOpen, so zero must not get through.
  if (numberOfCellsPerRow < 1) {
    Log::Error("[ui] ListLevel: numberOfCellsPerRow " + std::to_string(numberOfCellsPerRow) + " is below 1; using 3");
    numberOfCellsPerRow = 3;
  }
  Ref<ListLevel> self(this);
  if (Button* b = backButton.get())
    b->onClick().AddListener([self] {
      if (ListLevel* list = self.get()) list->OnClickBackToMainMenu();
    });
  if (RecyclingScroller* s = scroller.get()) {
    s->onBeginDrag().AddListener([self] {
      if (ListLevel* list = self.get()) list->OnBeginDrag();
    });
    s->scrollerScrolled = [self](RecyclingScroller&) {
      // Scrolling caused by a reload or jump is not traced here; OnOpen reports the final range
      // once instead.
      if (ListLevel* list = self.get(); list && !list->opening_) list->TraceVisible(false);
    };
  }
}

void ListLevel::OnDestroy() {
  // A second list never took the slot in Awake, so its end must not clear the first one's entry.
  if (instance == this) instance = nullptr;
}

void ListLevel::Start() { EnsureData(); }

void ListLevel::EnsureData() {
  // Start and OnOpen both come here, in either order; whichever is first builds the data, and
  // later calls return at once.
  if (!_data.empty()) return;
  const int n = numberOfCellsPerRow;
  // Rounds up, so 10 levels in rows of three need (10 + 2) / 3 = 4 rows.
  const int rows = (SectionSettings::TotalLevel + n - 1) / n;
  _data.reserve(size_t(rows) + 1);
  for (int i = 1; i <= rows; ++i) _data.push_back(std::make_unique<RowData>(i));
  _data.push_back(std::make_unique<FooterData>());
  if (RecyclingScroller* s = scroller.get()) {
    // _data is complete and the delegate set before the reload, since the scroller's questions are
    // answered from both.
    s->SetDelegate(this);
    opening_ = true;
    s->ReloadData(0);
    opening_ = false;
  }
}

int ListLevel::GetNumberOfCells(RecyclingScroller&) { return int(_data.size()); }

float ListLevel::GetCellViewSize(RecyclingScroller&, int) { return kCellSize; }

ScrollerCellView* ListLevel::GetCellView(RecyclingScroller& s, int, int cellIndex) {
  const int c = cellIndex, n = numberOfCellsPerRow;
  const Data* item = size_t(c) < _data.size() ? _data[size_t(c)].get() : nullptr;
  // The entry's type picks the prefab; whatever is not a RowData, an index out of range included,
  // gets the footer.
  if (dynamic_cast<const RowData*>(item)) {
    auto* view = dynamic_cast<CellView*>(s.GetCellView(rowCellViewPrefab));
    if (!view) return nullptr;
    // The name counts from 0: row 2 of three cells is "Cell 6 to 8", though it shows levels 7 to
    // 9.
    view->gameObject()->SetName("Cell " + std::to_string(c * n) + " to " + std::to_string(n + c * n - 1));
    view->SetData(&_data, c);
    return view;
  }
  // The footer is given no data; CrossAdsCellView asks for the panel itself in its Start.
  ScrollerCellView* view = s.GetCellView(footerCellViewPrefab);
  if (view) view->gameObject()->SetName("[Cross Ads]");
  return view;
}

void ListLevel::OnOpen(bool scrollToFirst, bool firstOpen) {
  EnsureData();
  GameObject* box = container.get();
  if (box) {
    box->SetActive(true);
    box->transform()->SetLocalPosition({0, 0, 0});
  }
  UIController* ui = UIController::instance;
  if (ui) ui->currentState = UIController::State::None;
  if (ui && ui->gamePlay) ui->gamePlay->OnClose();
  if (!showing) TraceScreen("ListLevel", true);
  showing = true;

  RecyclingScroller* s = scroller.get();
  if (!s) return;
  opening_ = true;
  s->ReloadData(0);
  const int n = numberOfCellsPerRow;
  // Index of the last level row, which leaves out the footer behind it: 3 for 10 levels in rows of
  // three.
  const int last = (SectionSettings::TotalLevel - 1) / n;
  int r = 0;
  float o = 0.5f;
  if (firstOpen || !scrollToFirst) {
    // firstOpen wins over scrollToFirst and goes to LastLevel; otherwise the current level is
    // used, or level 1 without a controller.
    const int level = firstOpen ? SectionSettings::LastLevel()
                                : (GameController::instance ? GameController::instance->currentLevelID : 1);
    r = (std::clamp(level, 1, SectionSettings::TotalLevel) - 1) / n;
    // Close to the end the list goes to the last row instead. With 30 levels in rows of three,
    // last is 9: level 19 (row 6) is jumped to itself, while level 22 (row 7) gives row 9 with
    // offset 1.
    if (last - r > 2) {
      o = 0.5f;
    } else {
      r = last;
      o = 1;
    }
  }
  s->JumpToDataIndex(r, o, o, true, RecyclingScroller::TweenType::immediate, 0, {},
                     RecyclingScroller::LoopJumpDirection::Closest);
  opening_ = false;
  // Forced, so each opening leaves an entry even if the same rows were visible last time.
  TraceVisible(true);
}

void ListLevel::OnClose() {
  // Closing a list that is not showing is allowed and leaves no trace.
  const bool was = showing;
  showing = false;
  if (GameObject* box = container.get()) box->SetActive(false);
  if (was) TraceScreen("ListLevel", false);
}

void ListLevel::OnClickBackToMainMenu() {
  UIController* ui = UIController::instance;
  if (!ui) return;
  Ref<ListLevel> self(this);
  // The callback runs later, so it fetches the controllers again and reaches the list through a
  // Ref.
  ui->StartFadeScreen(Callback<>([self] {
    if (UIController* ui = UIController::instance) ui->BackToMain();
    if (SoundManager* sound = SoundManager::instance) sound->PlayBackgroundSound(sound->listMusicMainMenu);
    if (ListLevel* list = self.get()) list->OnClose();
  }));
}

void ListLevel::OnBeginDrag() {
  if (SoundManager* sound = SoundManager::instance) sound->PlayNextPageLevel();
}

void ListLevel::TraceVisible(bool always) {
  RecyclingScroller* s = scroller.get();
  if (!s) return;
  const int first = s->StartVisibleIndex(), last = s->EndVisibleIndex();
  // Scrolling within the same rows adds no entry; only a changed first or last index does.
  if (!always && first == tracedFirst_ && last == tracedLast_) return;
  tracedFirst_ = first;
  tracedLast_ = last;
  if (Trace::Enabled()) Trace::Emit("list", {{"first", first}, {"last", last}});
}

}  // namespace tickle
