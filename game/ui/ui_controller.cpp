#include "game/ui/ui_controller.h"

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/ui/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/view/camera.h"
#include "engine/io/template.h"
#include "engine/tween/shortcuts.h"
#include "game/level/collect_item.h"
#include <cmath>
#include "game/audio/sound_manager.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/core/utility.h"
#include "game/level/camera_viewport_handle.h"
#include "game/level/charactor.h"
#include "game/level/level.h"

namespace tickle {

TICKLE_COMPONENT(GamePlay) {
  r.Field("levelName", &GamePlay::levelName);
  r.Field("collectItemParent", &GamePlay::collectItemParent);
  r.Field("collectItemPrefab", &GamePlay::collectItemPrefab);
}
TICKLE_COMPONENT(CollectItemView) { r.Field("image", &CollectItemView::image); }
TICKLE_COMPONENT(WinPopup) { r.Field("panel", &WinPopup::panel); }
TICKLE_COMPONENT(LosePopup) { r.Field("panel", &LosePopup::panel); }
TICKLE_COMPONENT(EffectComplete) {}
TICKLE_COMPONENT(UIController) {
  r.Field("hintObj", &UIController::hintObj);
  r.Field("skipObj", &UIController::skipObj);
  r.Field("layoutGroup", &UIController::layoutGroup);
  r.Field("gamePlay", &UIController::gamePlay);
  r.Field("winPopup", &UIController::winPopup);
  r.Field("losePopup", &UIController::losePopup);
}

void TraceScreen(const std::string& name, bool open) {
  Trace::Emit("screen", {{"name", name}, {"action", open ? "open" : "close"}});
}

void GamePlay::OnOpen() {
  if (UIController* ui = UIController::instance) ui->currentState = UIController::State::Play;
  TraceScreen("GamePlay", true);
}

void CollectItemView::Init(CollectItem* it) {
  item = it;
  if (Image* img = image.get(); img && it) img->SetSprite(it->itemShade);
}

void CollectItemView::Collect() {
  Image* img = image.get();
  CollectItem* it = item.get();
  if (!img) return;
  if (it) img->SetSprite(it->itemSprite);
  img->SetColor(Color::White());
}

void GamePlay::DestroyCollectItemPrefab() {
  for (auto it = collectItemsView.rbegin(); it != collectItemsView.rend(); ++it)
    if (CollectItemView* v = it->get()) world().DestroyImmediate(v->gameObject());
  collectItemsView.clear();
}

namespace {
Routine BuildSlots(GamePlay* hud, std::vector<Ref<CollectItem>> items) {
  Ref<GamePlay> ref(hud);
  hud->DestroyCollectItemPrefab();
  co_await NextFrame();
  GamePlay* h = ref.get();
  if (!h) co_return;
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
  if (!gameObject()->activeInHierarchy()) return;
  StartRoutine(BuildSlots(this, items));
}

void GamePlay::OnItemCollected(CollectItem* item) {
  if (!item) return;
  CollectItemView* slot = nullptr;
  for (auto& v : collectItemsView)
    if (v && v->item.get() == item) {
      slot = v.get();
      break;
    }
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
  if (UIController* ui = UIController::instance) ui->currentState = UIController::State::None;
  TraceScreen("GamePlay", false);
}

namespace {
// A popup zooms the camera in on the character a moment after it opens.
void ZoomOnCharactorSoon(Component* popup) {
  Utility::Delay(popup, [] {
    Level* level = GameController::CurrentLevel();
    Charactor* hero = level ? level->charactor.get() : nullptr;
    if (hero && CameraViewportHandle::instance)
      CameraViewportHandle::instance->ZoomAndMove(hero->transform()->position());
  }, 0.2f);
}
}  // namespace

void WinPopup::OnOpen() {
  isOpen = true;
  opened_ = world().frameCount();
  if (GameObject* p = panel.get()) p->SetActive(true);
  ZoomOnCharactorSoon(this);
  if (GameController* gc = GameController::instance) gc->NextLevelData();
  TraceScreen("WinPopup", true);
}

void WinPopup::Update() {
  if (!isOpen || world().frameCount() == opened_ || !world().input().GetMouseButtonDown()) return;
  OnClose();
  if (GameController* gc = GameController::instance) gc->NextLevel();
}

void WinPopup::OnClose() {
  isOpen = false;
  if (GameObject* p = panel.get()) p->SetActive(false);
  TraceScreen("WinPopup", false);
}

void LosePopup::OnOpen() {
  isOpen = true;
  opened_ = world().frameCount();
  if (GameObject* p = panel.get()) p->SetActive(true);
  ZoomOnCharactorSoon(this);
  if (SoundManager* sound = SoundManager::instance) sound->PlayLose();
  TraceScreen("LosePopup", true);
}

void LosePopup::Update() {
  if (!isOpen || world().frameCount() == opened_ || !world().input().GetMouseButtonDown()) return;
  OnClose();
  if (GameController* gc = GameController::instance) gc->ReloadLevel();
}

void LosePopup::OnClose() {
  isOpen = false;
  if (GameObject* p = panel.get()) p->SetActive(false);
  TraceScreen("LosePopup", false);
}

void UIController::Awake() {
  instance = this;
  world().SetTargetFrameRate(60);
}

void UIController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void UIController::Start() {
  GameController* gc = GameController::instance;
  if (SectionSettings::FirstOpen()) {
    SectionSettings::SetFirstOpen(false);
    if (gamePlay) gamePlay->OnOpen();
    if (SoundManager* sound = SoundManager::instance) sound->PlayBackgroundSound(sound->listMusicGamePlay);
    if (gc) gc->LoadLevel(gc->currentLevelID);
  } else {
    TraceScreen("MainMenu", true);
    if (SoundManager* sound = SoundManager::instance)
      sound->PlayBackgroundSound(gc && gc->currentLevelID == SectionSettings::TotalLevel
                                     ? sound->listMusicSelectLevel
                                     : sound->listMusicMainMenu);
  }
}

bool UIController::IsPopupOpen() const {
  return (winPopup && winPopup->isOpen) || (losePopup && losePopup->isOpen);
}

void EffectComplete::PlayEffect() { Trace::Emit("screen", {{"name", "EffectComplete"}, {"action", "open"}}); }

}  // namespace tickle
