// Scroll view normalized position read from, and applied to, the content rectangle.
#include "engine/ui/scroll_rect.h"

#include "engine/core/transform.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tickle {
namespace {

class ScrollRectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A 400 x 600 view over content 1000 wide and 2000 tall, pinned at the top-left.
    RectTransform* view = MakeRect("Scroll", MakeCanvas()->transform(),
                                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {400, 600}});
    content =
        MakeRect("Content", view->transform(), {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {1000, 2000}});
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->SetContent(content);
  }
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollRectTest, PositionReadsFromTheContentBounds) {
  // Top-left content in view: x at its start (0), y at its top (1).
  ExpectNear2({0, 1}, scroll->normalizedPosition());
  content->SetAnchoredPosition({-600, 1400});  // scrolled to the right and bottom edges
  ExpectNear2({1, 0}, scroll->normalizedPosition());
}

TEST_F(ScrollRectTest, SettingThePositionMovesTheContent) {
  struct Case {
    Vector2 position, anchored;
  } cases[] = {{{0, 1}, {0, 0}},
               {{1, 0}, {-600, 1400}},
               {{0.5f, 0.5f}, {-300, 700}},
               {{0.25f, 0.75f}, {-150, 350}}};
  for (const Case& c : cases) {
    scroll->SetNormalizedPosition(c.position);
    ExpectNear2(c.anchored, content->anchoredPosition());
    ExpectNear2(c.position, scroll->normalizedPosition());
  }
  scroll->SetVerticalNormalizedPosition(1);
  ExpectNear2({-150, 0}, content->anchoredPosition());
}

TEST_F(ScrollRectTest, ContentNoLargerThanTheViewAndMissingContent) {
  content->SetSizeDelta({400, 600});
  content->SetAnchoredPosition({0, 0});
  ExpectNear2({0, 0}, scroll->normalizedPosition());
  content->SetAnchoredPosition({-5, -5});  // starts left of and below the view's edges
  ExpectNear2({1, 1}, scroll->normalizedPosition());
  scroll->SetNormalizedPosition({0.3f, 0.3f});  // same size: edges are aligned
  ExpectNear2({0, 0}, content->anchoredPosition());
  scroll->SetContent(nullptr);
  ExpectNear2({0, 0}, scroll->normalizedPosition());
  scroll->SetNormalizedPosition({1, 1});
}

}  // namespace
}  // namespace tickle
