/*
 * Runs the HUD over a level: a row of item slots and four buttons. A routine rebuilds the slots,
 * and a collected item's picture flies to the slot that holds the same item. Hint and skip act
 * through a rewarded ad, replay and the level list behind a screen fade; those callbacks run
 * later, so they look the controllers up again and hold levels and components by Ref. OnOpen and
 * OnClose also write the shared UI state that the button checks read.
 */
#include "game/ui/game_play.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"
#include "engine/view/camera.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/core/utility.h"
#include "game/level/collect_item.h"
#include "game/level/level.h"
#include "game/services/bridge.h"
#include "game/ui/base_button.h"
#include "game/ui/list_level.h"
#include "game/ui/ui_controller.h"

namespace tickle {

TICKLE_COMPONENT(GamePlay) {
  r.Field("levelName", &GamePlay::levelName);
  r.Field("collectItemParent", &GamePlay::collectItemParent);
  r.Field("collectItemPrefab", &GamePlay::collectItemPrefab);
  r.Field("listButton", &GamePlay::listButton);
  r.Field("hintButton", &GamePlay::hintButton);
  r.Field("skipButton", &GamePlay::skipButton);
  r.Field("replayButton", &GamePlay::replayButton);
}
TICKLE_COMPONENT(CollectItemView) { r.Field("image", &CollectItemView::image); }

void GamePlay::Awake() {
  OnButtonClick(listButton.get(), this, &GamePlay::OnClickSelectLevel);
  OnButtonClick(hintButton.get(), this, &GamePlay::OnClickWatchHintVideo);
  OnButtonClick(skipButton.get(), this, &GamePlay::OnClickSkipLevel);
  OnButtonClick(replayButton.get(), this, &GamePlay::OnClickReplayLevel);
}

void GamePlay::OnOpen() {
  UIController* ui = UIController::instance;
  // Both the object and the UI state must say open; otherwise this counts as a fresh opening and
  // is traced.
  const bool wasOpen = gameObject()->activeSelf() && ui && ui->currentState == UIController::State::Play;
  gameObject()->SetActive(true);
  if (ui) ui->currentState = UIController::State::Play;
  if (!wasOpen) TraceScreen("GamePlay", true);
}

void CollectItemView::Init(CollectItem* it) {
  item = it;
  if (Image* img = image.get(); img && it) img->SetSprite(it->itemShade);
}

void CollectItemView::Collect() {
  Image* img = image.get();
  CollectItem* it = item.get();
  // If the item is gone, the slot keeps the sprite it has and only the tint turns white, which
  // shows a sprite in its own colours.
  if (!img) return;
  if (it) img->SetSprite(it->itemSprite);
  img->SetColor(Color::White());
}

void GamePlay::DestroyCollectItemPrefab() {
  // Destroyed at once, so none of the listed slots is still under the parent when BuildSlots makes
  // the new ones. A slot that has already gone is skipped.
  for (auto it = collectItemsView.rbegin(); it != collectItemsView.rend(); ++it)
    if (CollectItemView* v = it->get()) world().DestroyImmediate(v->gameObject());
  collectItemsView.clear();
}

namespace {
Routine BuildSlots(GamePlay* hud, std::vector<Ref<CollectItem>> items) {
  Ref<GamePlay> ref(hud);
  hud->DestroyCollectItemPrefab();
  co_await NextFrame();
  // The HUD may have been destroyed during the frame's wait, so from here on only the pointer
  // fetched from the Ref is used.
  GamePlay* h = ref.get();
  if (!h) co_return;
  // Used to centre the row: with three items the slots lie at x = -160, 0 and 160, with two at -80
  // and 80.
  const float n = float(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    CollectItem* item = items[i].get();
    GameObject* slot = Instantiate(h->collectItemPrefab, h->collectItemParent.get());
    CollectItemView* view = slot ? slot->GetComponent<CollectItemView>() : nullptr;
    if (!view) continue;
    // The bar's layout: slots side by side, centred on their parent.
    if (RectTransform* rect = slot->GetComponent<RectTransform>())
      rect->SetAnchoredPosition({(float(i) - (n - 1) / 2) * 160.0f, 0});
    view->Init(item);
    h->collectItemsView.push_back(view);
  }
}
}  // namespace

void GamePlay::LoadLevelItemCollects(const std::vector<Ref<CollectItem>>& items) {
  // A hidden HUD, or one under a hidden parent, ignores the call and keeps its old slots, so it
  // has to be open before the bar can be rebuilt.
  if (!gameObject()->activeInHierarchy()) return;
  StartRoutine(BuildSlots(this, items));
}

void GamePlay::OnItemCollected(CollectItem* item) {
  if (!item) return;
  CollectItemView* slot = nullptr;
  // Matched by item and not by index, because BuildSlots leaves out an item whose slot could not
  // be made and later positions then shift.
  for (auto& v : collectItemsView)
    if (v && v->item.get() == item) {
      slot = v.get();
      break;
    }
  // Nothing flies when no slot holds the item, for instance in the frame between clearing the bar
  // and filling it.
  if (!slot) return;
  GameObject* fly = world().CreateGameObject("ItemFly", transform());
  Canvas* canvas = UIController::instance ? UIController::instance->gameObject()->GetComponent<Canvas>() : nullptr;
  Vector3 start = Utility::WorldToCanvasPosition(canvas, gameObject()->GetComponent<RectTransform>(),
                                                 Camera::main(), item->transform()->position());
  auto* rect = fly->AddComponent<RectTransform>();
  fly->transform()->SetPosition(start);
  fly->transform()->SetLocalScale({1, 1, 1});
  auto* image = fly->AddComponent<Image>();
  image->SetSprite(item->itemSprite);
  image->SetPreserveAspect(true);
  rect->SetSizeDelta(rect->sizeDelta() * item->ItemFlyScale);
  Vector3 end = slot->transform()->position();
  const float d = std::hypot(end.x - start.x, end.y - start.y);
  Ref<GameObject> flyRef(fly);
  Ref<CollectItemView> slotRef(slot);
  // The duration grows with the distance (10 units take 1 second), which together with the linear
  // ease gives each picture the same speed. Both ends are held by Ref, since the bar may be
  // rebuilt during the flight.
  DOMove(fly->transform(), end, 0.1f * d).SetEase(Ease::Linear).OnComplete([flyRef, slotRef] {
    // The picture has landed: it goes away rather than piling up on the HUD level after level.
    if (GameObject* f = flyRef.get()) {
      f->SetActive(false);
      Destroy(f);
    }
    if (CollectItemView* s = slotRef.get()) s->Collect();
  });
}

void GamePlay::OnClose() {
  // Set even when the HUD is already hidden; only the trace below depends on a real change.
  if (UIController* ui = UIController::instance) ui->currentState = UIController::State::None;
  if (!gameObject()->activeSelf()) return;
  gameObject()->SetActive(false);
  TraceScreen("GamePlay", false);
}

namespace {
// Null counts as undecided, so a caller that needs a level must test the pointer itself, as
// RewardStillFor does.
bool Decided(const Level* level) { return level && (level->isWin || level->isLose); }

// The level-list and hint buttons work only while a level plays undecided.
bool PlayingUndecided() {
  UIController* ui = UIController::instance;
  return ui && ui->currentState == UIController::State::Play && !Decided(GameController::CurrentLevel());
}

// Whether a reward earned for `clicked` may still act: that level is the one playing, undecided,
// and no screen change is under way.
bool RewardStillFor(const Ref<Level>& clicked, const char* what) {
  Level* level = clicked.get();
  UIController* ui = UIController::instance;
  if (level && level == GameController::CurrentLevel() && !Decided(level) && ui &&
      ui->currentState == UIController::State::Play && !ui->IsFading())
    return true;
  Log::Info(std::string("[ui] a ") + what + " reward arrived after its level had gone; nothing done");
  return false;
}
}  // namespace

void GamePlay::OnClickWatchHintVideo() {
  if (!PlayingUndecided()) return;
  // Remembered at the click, because another level may be loaded by the time the reward arrives.
  Ref<Level> clicked(GameController::CurrentLevel());
  Bridge::Instance().ShowRewardedAd([clicked] {
    if (!RewardStillFor(clicked, "hint")) return;
    UIController* ui = UIController::instance;
    GameObject* hint = ui->hintObj.get();
    // The button hides with the first reward: a second one for the same level shows nothing more.
    if (hint && !hint->activeSelf()) return;
    if (hint) hint->SetActive(false);
    GameController* gc = GameController::instance;
    if (!gc) return;
    // Loading may replace the level, so clicked is not used past this point and the next line asks
    // for the current one.
    if (clicked->Swaped()) gc->LoadLevel(gc->currentLevelID);
    if (Level* level = GameController::CurrentLevel()) level->ShowHint();
    gc->PlaySoundHint();
    Bridge::Instance().SendEventShowHint(gc->currentLevelID);
  });
}

void GamePlay::OnClickSkipLevel() {
  GameController* gc = GameController::instance;
  if (!gc || gc->currentState != GameController::State::Play || Decided(GameController::CurrentLevel())) return;
  // Worked out at the click, while currentLevelID still names the level to be skipped.
  const bool last = gc->IsLastLevel(gc->currentLevelID);
  Ref<Level> clicked(GameController::CurrentLevel());
  Bridge::Instance().ShowRewardedAd([clicked, last] {
    GameController* gc = GameController::instance;
    if (!gc || !RewardStillFor(clicked, "skip")) return;
    // Runs for the last level too, before the two cases part.
    gc->NextLevelData();
    if (!last) {
      gc->NextLevel();
      return;
    }
    // There is no level after the last, so the running one is removed, the controller and the
    // section settings both go back to 1, and the list opens at its first row. ListLevel::OnOpen
    // closes the HUD on the way.
    gc->currentLevelID = 1;
    gc->DestroyLevel();
    SectionSettings::SetCurrentLevel(1);
    if (UIController* ui = UIController::instance)
      if (ListLevel* list = ui->listLevel.get()) list->OnOpen(true, false);
  });
}

void GamePlay::OnClickReplayLevel() {
  UIController* ui = UIController::instance;
  // Only a fade or an open popup blocks a replay; unlike the other three buttons it does not ask
  // whether the level is decided.
  if (!ui || ui->IsFading() || ui->IsPopupOpen()) return;
  ui->StartFadeScreen(Callback<>([] {
    if (GameController* gc = GameController::instance) gc->LoadLevel(gc->currentLevelID);
  }));
}

void GamePlay::OnClickSelectLevel() {
  UIController* ui = UIController::instance;
  // The order matters: PlayingUndecided also proves ui is not null before it is used.
  if (!PlayingUndecided() || ui->IsFading()) return;
  Ref<GamePlay> self(this);
  ui->StartFadeScreen(Callback<>([self] {
    UIController* ui = UIController::instance;
    if (!ui) return;
    if (GameObject* hint = ui->hintObj.get()) hint->SetActive(false);
    if (SoundManager* sound = SoundManager::instance) sound->PlayBackgroundSound(sound->listMusicSelectLevel);
    if (GameController* gc = GameController::instance) gc->DestroyLevel();
    Bridge::Instance().ShowInterstitialAd(false);
    // With both flags false the list scrolls to the row of currentLevelID.
    if (ListLevel* list = ui->listLevel.get()) list->OnOpen(false, false);
    // The list's OnOpen has already closed the HUD if the UIController knows it; a repeated call
    // only sets the state to None again.
    if (GamePlay* hud = self.get()) hud->OnClose();
  }));
}

}  // namespace tickle
