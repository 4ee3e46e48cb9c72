// A world with a screen of known size and helpers that build small UI trees.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/view/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace tickle {

// Supplies a 1080 x 1920 screen, a fresh world for each test, builders for canvases and
// rectangles, and tolerant vector comparisons. A derived fixture that overrides SetUp calls this
// one first, so the resolution is known before any canvas is made. The builders return raw
// pointers to objects that live in the fixture's world.
inline void ExpectNear2(Vector2 want, Vector2 got, float eps = 1e-3f) {
  EXPECT_NEAR(want.x, got.x, eps);
  EXPECT_NEAR(want.y, got.y, eps);
}
inline void ExpectNear3(const Vector3& want, const Vector3& got, float eps = 1e-3f) {
  EXPECT_NEAR(want.x, got.x, eps);
  EXPECT_NEAR(want.y, got.y, eps);
  EXPECT_NEAR(want.z, got.z, eps);
}

// Tests fill this by position, so reordering the fields would silently change their layouts.
// Omitted trailing fields keep these defaults, but an explicit {} for sizeDelta means zero, not
// 100 x 100.
struct RectLayout {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::SetResolution(1080, 1920); }

  Canvas* MakeCanvas(const char* name = "Canvas") {
    return world.CreateGameObject(name)->AddComponent<Canvas>();
  }
  RectTransform* MakeRect(const char* name, Transform* parent, const RectLayout& s = {}) {
    GameObject* go = world.CreateGameObject(name, parent);
    RectTransform* r = go->AddComponent<RectTransform>();
    r->SetAnchorMin(s.anchorMin);
    r->SetAnchorMax(s.anchorMax);
    r->SetPivot(s.pivot);
    r->SetSizeDelta(s.sizeDelta);
    r->SetAnchoredPosition(s.anchoredPosition);
    return r;
  }

  World world;
};

}  // namespace tickle
