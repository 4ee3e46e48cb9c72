// Cost of UI hit tests, relayout on a screen change, and camera point mapping.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "engine/view/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_raycaster.h"

namespace tickle {
namespace {

// A screen of `panels` panels, each with a button image, an icon and a label: 4 rects a panel.
struct UiScene {
  explicit UiScene(int panels) {
    // The resolution is shared between benchmarks, and the relayout one can leave it at 2400 high,
    // so each scene sets it again.
    Screen::SetResolution(1080, 1920);
    canvas = world.CreateGameObject("Canvas")->AddComponent<Canvas>();
    canvas->gameObject()->AddComponent<CanvasScaler>();
    for (int i = 0; i < panels; ++i) {
      // Anchors from 0 to 1 with no extra size make every panel cover the whole canvas, so the
      // panels all overlap; only their buttons are spread out.
      RectTransform* panel = Rect("Panel", canvas->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
      // Ten columns 90 apart and rows 60 apart leave a gap of 10 around the 80x50 buttons. Panel
      // 23 is in column 3, row 2, at x = 270 - 405 = -135 and y = 120 - 600 = -480.
      RectTransform* button = Rect("Button", panel->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                   {float(i % 10) * 90 - 405, float(i / 10) * 60 - 600}, {80, 50});
      button->gameObject()->AddComponent<Image>();
      button->gameObject()->AddComponent<Button>();
      // Anchored to the button's left edge over its full height: 30 wide, as tall as the button.
      Rect("Icon", button->transform(), {0, 0}, {0, 1}, {20, 0}, {30, 0})
          ->gameObject()
          ->AddComponent<Image>();
      Rect("Label", button->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0})
          ->gameObject()
          ->AddComponent<Text>()
          ->SetRaycastTarget(false);
    }
  }
  RectTransform* Rect(const char* name, Transform* parent, Vector2 aMin, Vector2 aMax, Vector2 pos,
                      Vector2 size) {
    RectTransform* r = world.CreateGameObject(name, parent)->AddComponent<RectTransform>();
    r->SetAnchorMin(aMin);
    r->SetAnchorMax(aMax);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
    return r;
  }
  World world;
  Canvas* canvas = nullptr;
};

void BM_HitTest(benchmark::State& state) {
  UiScene scene(int(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    // The point moves 1 pixel across and 7 up per iteration, each wrapping at its own screen edge,
    // so the tests don't repeat one spot. At i = 1080, x is back at 0 and y is 7560 % 1920 = 1800.
    Vector2 p{float(i % 1080), float((i * 7) % 1920)};
    benchmark::DoNotOptimize(UiRaycaster::HitTest(scene.world, p));
    ++i;
  }
  // Two per panel, the button's image and the icon; the label is no raycast target and isn't
  // counted.
  state.counters["graphics"] = double(state.range(0) * 2);
}
BENCHMARK(BM_HitTest)->Arg(50)->Arg(200);

void BM_RelayoutOnScreenChange(benchmark::State& state) {
  UiScene scene(int(state.range(0)));
  bool tall = false;
  for (auto _ : state) {
    // Alternating the height makes each call a real change of size. No world frame runs here, so
    // only work done inside SetResolution is timed.
    tall = !tall;
    Screen::SetResolution(1080, tall ? 2400 : 1920);
  }
  state.counters["rects"] = double(state.range(0) * 4);
}
BENCHMARK(BM_RelayoutOnScreenChange)->Arg(50)->Arg(200);

void BM_CameraWorldToScreenToWorld(benchmark::State& state) {
  World world;
  Screen::SetResolution(1080, 1920);
  GameObject* go = world.CreateGameObject("Camera");
  go->transform()->SetPosition({0, 1, -10});
  go->transform()->SetEulerAngles({10, 5, 0});
  Camera* cam = go->AddComponent<Camera>();
  Vector3 p{0.5f, 0.25f, 3};
  for (auto _ : state) {
    // Each round trip starts from the previous result, so the iterations depend on each other and
    // can't be folded into one.
    Vector3 s = cam->WorldToScreenPoint(p);
    p = cam->ScreenToWorldPoint(s);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_CameraWorldToScreenToWorld);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
