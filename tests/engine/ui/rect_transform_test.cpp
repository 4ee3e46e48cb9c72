// RectTransform layout: anchors, pivot, offsets, and following parent and transform changes.
#include "engine/ui/rect_transform.h"

#include "engine/core/transform.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tickle {
namespace {

class RectTransformTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A 400 x 300 parent with its pivot at the bottom-left quarter point, at world (1000, 500).
    parent = MakeRect("Parent", nullptr, {{0, 0}, {0, 0}, {0.25f, 0.5f}, {1000, 500}, {400, 300}});
  }
  RectTransform* parent = nullptr;
};

TEST_F(RectTransformTest, AnchorsAndPivotPlaceTheRectInItsParent) {
  // Parent rect in its local space: x -100..300, y -150..150.
  struct Case {
    const char* what;
    RectLayout layout;
    Rect rect;         // expected local rect
    Vector2 position;  // expected local position (pivot in parent space)
  } cases[] = {
      {"centred point anchors",
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 20}},
       {-25, -10, 50, 20},
       {100, 0}},
      {"bottom-left anchored, pivot corner",
       {{0, 0}, {0, 0}, {0, 0}, {10, 5}, {50, 20}},
       {0, 0, 50, 20},
       {-90, -145}},
      {"top-right anchored, pivot top-right",
       {{1, 1}, {1, 1}, {1, 1}, {-10, -5}, {50, 20}},
       {-50, -20, 50, 20},
       {290, 145}},
      {"full stretch with margins",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}},
       {-190, -130, 380, 260},
       {100, 0}},
      {"horizontal stretch along the top",
       {{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 60}},
       {-200, -60, 400, 60},
       {100, 140}},
      {"stretch with pivot off centre",
       {{0, 0}, {1, 1}, {0, 0}, {5, 5}, {-10, -10}},
       {0, 0, 390, 290},
       {-95, -145}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RectTransform* r = MakeRect("Child", parent->transform(), c.layout);
    Rect got = r->rect();
    EXPECT_NEAR(c.rect.x, got.x, 1e-3f);
    EXPECT_NEAR(c.rect.y, got.y, 1e-3f);
    EXPECT_NEAR(c.rect.width, got.width, 1e-3f);
    EXPECT_NEAR(c.rect.height, got.height, 1e-3f);
    Vector3 local = r->transform()->localPosition();
    ExpectNear2(c.position, {local.x, local.y});
    ExpectNear2(c.layout.anchoredPosition, r->anchoredPosition());
    world.DestroyImmediate(r->gameObject());
  }
}

TEST_F(RectTransformTest, WorldCornersFollowTheTransformChain) {
  parent->transform()->SetLocalScale({2, 2, 1});
  RectTransform* r =
      MakeRect("Child", parent->transform(), {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 20}});
  Vector3 corners[4];
  r->GetWorldCorners(corners);
  // Child pivot at parent-local (-100, -150) -> world 1000 + 2 * -100, 500 + 2 * -150.
  ExpectNear3({800, 200, 0}, corners[0]);
  ExpectNear3({800, 240, 0}, corners[1]);
  ExpectNear3({900, 240, 0}, corners[2]);
  ExpectNear3({900, 200, 0}, corners[3]);
}

TEST_F(RectTransformTest, ParentResizeRelaysOutDescendants) {
  RectTransform* stretched =
      MakeRect("Stretched", parent->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  RectTransform* corner =
      MakeRect("Corner", stretched->transform(), {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
  corner->gameObject()->SetActive(false);  // inactive objects are laid out too
  parent->SetSizeDelta({800, 300});
  EXPECT_FLOAT_EQ(800, stretched->rect().width);
  // Stretched pivot: parent-local x = -200 + 800 * 0.5 = 200; corner at stretched's right edge.
  EXPECT_NEAR(200, stretched->transform()->localPosition().x, 1e-3f);
  EXPECT_NEAR(400, corner->transform()->localPosition().x, 1e-3f);
  EXPECT_NEAR(150, corner->transform()->localPosition().y, 1e-3f);
}

TEST_F(RectTransformTest, MovingTheTransformDirectlyIsKeptAcrossLayouts) {
  RectTransform* r =
      MakeRect("Child", parent->transform(), {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-20, 30}, {40, 40}});
  Vector3 p = r->transform()->localPosition();
  r->transform()->SetLocalPosition(p + Vector3{5, -7, 3});  // as a tween would
  ExpectNear2({-15, 23}, r->anchoredPosition());
  parent->SetSizeDelta({600, 300});  // right edge moves from x 300 to x 450
  ExpectNear2({-15, 23}, r->anchoredPosition());
  ExpectNear3({435, -127, 3}, r->transform()->localPosition());
}

TEST_F(RectTransformTest, OffsetsMoveEdgesAndKeepTheOthers) {
  RectTransform* r =
      MakeRect("Child", parent->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  r->SetOffsetMin({10, 20});
  r->SetOffsetMax({-30, -40});
  ExpectNear2({10, 20}, r->offsetMin());
  ExpectNear2({-30, -40}, r->offsetMax());
  Rect got = r->rect();
  EXPECT_NEAR(360, got.width, 1e-3f);
  EXPECT_NEAR(240, got.height, 1e-3f);
  Vector3 corners[4];
  r->GetLocalCorners(corners);
  // Bottom-left corner, in the parent's space, sits 10 and 20 inside the parent's corner.
  Vector3 bl = r->transform()->localPosition() + corners[0];
  ExpectNear2({-90, -130}, {bl.x, bl.y});

  r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
  EXPECT_NEAR(100, r->rect().width, 1e-3f);
  EXPECT_NEAR(-300, r->sizeDelta().x, 1e-3f);
}

TEST_F(RectTransformTest, WithoutParentRectTheSizeIsTheSizeDelta) {
  GameObject* plain = world.CreateGameObject("Plain");
  RectTransform* r =
      MakeRect("Child", plain->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {7, 8}, {30, 40}});
  EXPECT_EQ(nullptr, r->parentRect());
  EXPECT_FLOAT_EQ(30, r->rect().width);
  ExpectNear3({7, 8, 0}, r->transform()->localPosition());
  // Its anchored position is the transform's own: layout never moves it.
  r->transform()->SetLocalPosition({20, 30, 4});
  r->SetSizeDelta({60, 40});
  ExpectNear3({20, 30, 4}, r->transform()->localPosition());
  ExpectNear2({20, 30}, r->anchoredPosition());
  r->SetOffsetMin(r->offsetMin() - Vector2{10, 0});  // grow leftwards by 10, right edge stays
  EXPECT_FLOAT_EQ(70, r->rect().width);
  ExpectNear2({15, 30}, r->anchoredPosition());
}

}  // namespace
}  // namespace tickle
