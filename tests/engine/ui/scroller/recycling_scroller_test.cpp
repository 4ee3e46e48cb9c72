// The recycling list: which cells exist, where a jump lands, and how a drag, a fling, an end and
// the wheel move it.
#include "engine/ui/recycling_scroller.h"

#include "engine/core/log.h"
#include "tests/engine/ui/scroller/scroller_fixture.h"

namespace tickle {
namespace {

TEST_F(ScrollerTest, OnlyTheCellsInViewPlusOneExistAndTheyAreReused) {
  delegate->sizes = {100, 250, 80, 100, 300, 120, 100, 100, 400, 90, 100, 100, 60, 100, 220, 100, 100, 100};
  scroller->spacing = 10;
  scroller->paddingTop = 30;
  scroller->ReloadData(0);
  int most = 0;
  for (float p = 0; p <= scroller->ScrollSize(); p += 37) {
    scroller->SetScrollPosition(p);
    const auto& views = scroller->activeCellViews();
    ASSERT_FALSE(views.empty());
    const int first = scroller->StartVisibleIndex(), last = scroller->EndVisibleIndex();
    ASSERT_EQ(int(views.size()), last - first + 1) << "at " << p;
    for (size_t i = 0; i < views.size(); ++i) {
      ScrollerCellView* v = views[i].get();
      ASSERT_TRUE(v && v->active && v->gameObject()->activeSelf());
      EXPECT_EQ(v->dataIndex, first + int(i));
      // Each view sits where its cell starts, below the content's top.
      auto* rect = v->gameObject()->GetComponent<RectTransform>();
      EXPECT_FLOAT_EQ(rect->anchoredPosition().y, -scroller->CellStart(v->dataIndex));
      EXPECT_FLOAT_EQ(rect->rect().height, delegate->sizes[size_t(v->dataIndex)]);
    }
    most = std::max(most, int(views.size()));
  }
  EXPECT_LE(scroller->CreatedCellViewCount(), most + 1);
  // The cell starts: padding, then each cell and the spacing after it.
  EXPECT_FLOAT_EQ(scroller->CellStart(0), 30);
  EXPECT_FLOAT_EQ(scroller->CellStart(2), 30 + 100 + 10 + 250 + 10);
  EXPECT_FLOAT_EQ(scroller->ScrollSize(), 30 + 2520 + 17 * 10 - 1000);
}

TEST_F(ScrollerTest, AJumpPutsThePointOfTheCellAtThePointOfTheViewportWithinTheEnds) {
  scroller->ReloadData(0);  // 50 cells of 100: content 5000, scroll size 4000
  struct Case {
    int index;
    float scrollerOffset, cellOffset, position;
  };
  const Case cases[] = {
      {10, 0, 0, 1000},      // top of cell 10 at the top
      {10, 0.5f, 0.5f, 550},  // centred
      {10, 1, 1, 100},       // bottom of cell 10 at the bottom
      {1, 0.5f, 0.5f, 0},    // cannot centre near the top
      {49, 0, 0, 4000},      // nor near the bottom
      {99, 0, 0, 4000},      // past the end: the last cell
  };
  for (const Case& c : cases) {
    scroller->JumpToDataIndex(c.index, c.scrollerOffset, c.cellOffset);
    EXPECT_FLOAT_EQ(scroller->ScrollPosition(), c.position) << c.index << " " << c.scrollerOffset;
    EXPECT_FALSE(scroller->IsMoving());
  }
  // A tweened jump gets there over its time and then calls back.
  int done = 0;
  scroller->JumpToDataIndex(20, 0, 0, true, RecyclingScroller::TweenType::easeInOutQuad, 0.5f, [&] { ++done; });
  Frames(15);
  EXPECT_GT(scroller->ScrollPosition(), 2000);
  EXPECT_LT(scroller->ScrollPosition(), 4000);
  EXPECT_EQ(done, 0);
  Frames(20);
  EXPECT_FLOAT_EQ(scroller->ScrollPosition(), 2000);
  EXPECT_EQ(done, 1);
}

TEST_F(ScrollerTest, ADragFollowsTheFingerAFlingCoastsToAStopAndAnEndSpringsBack) {
  scroller->ReloadData(0);
  int begun = 0;
  scroller->onBeginDrag().AddListener([&] { ++begun; });
  Drag(300, 500, 10, false);
  EXPECT_EQ(begun, 1);
  EXPECT_NEAR(scroller->ScrollPosition(), 200, 1e-3f);  // the content moved up with the finger
  world.input().Release({540, 500});
  world.Frame();
  const float released = scroller->ScrollPosition();
  Frames(30);
  EXPECT_GT(scroller->ScrollPosition(), released + 100) << "coasting on";
  Frames(300);
  EXPECT_FALSE(scroller->IsMoving());
  const float rest = scroller->ScrollPosition();
  Frames(10);
  EXPECT_FLOAT_EQ(scroller->ScrollPosition(), rest);

  // Pulled down past the top: the list gives less than the finger moves, then comes back.
  scroller->SetScrollPosition(0);
  Drag(300, 100, 10, false);
  EXPECT_LT(scroller->ScrollPosition(), -20);
  EXPECT_GT(scroller->ScrollPosition(), -200);
  world.input().Release({540, 100});
  world.Frame();
  Frames(40);
  EXPECT_FLOAT_EQ(scroller->ScrollPosition(), 0);
  EXPECT_EQ(begun, 2);
}

TEST_F(ScrollerTest, TheWheelMovesByItsSensitivityWithinTheEnds) {
  scroller->ReloadData(0);
  world.input().Move({540, 500});
  world.input().Scroll({0, -2});  // towards the user: further down the list
  world.Frame();
  EXPECT_FLOAT_EQ(scroller->ScrollPosition(), 2 * scroller->scrollSensitivity);
  world.input().Scroll({0, 50});
  world.Frame();
  EXPECT_FLOAT_EQ(scroller->ScrollPosition(), 0);
  world.input().Move({540, 1500});  // off the list: nothing
  world.input().Scroll({0, -1});
  world.Frame();
  EXPECT_FLOAT_EQ(scroller->ScrollPosition(), 0);
}

TEST_F(ScrollerTest, AGoneDelegateOrABadCellTemplateShowsNothingAndSaysSo) {
  scroller->ReloadData(0);
  EXPECT_FALSE(scroller->activeCellViews().empty());
  world.DestroyImmediate(delegate->gameObject());
  scroller->ReloadData(0);
  EXPECT_TRUE(scroller->activeCellViews().empty());
  EXPECT_EQ(scroller->StartVisibleIndex(), -1);

  std::vector<std::string> errors;
  int sink = Log::AddSink([&](LogLevel level, std::string_view msg) {
    if (level == LogLevel::Error) errors.emplace_back(msg);
  });
  auto* other = world.CreateGameObject("Other")->AddComponent<TableDelegate>();
  other->sizes.assign(3, 100.0f);
  other->cell = Asset<Template>("Cells/Bare", Template::Compile(
      R"({"format_version": 1, "root": {"name": "Bare", "components": [{"type": "RectTransform"}]}})",
      "Cells/Bare", "inline"));
  scroller->SetDelegate(other);
  scroller->ReloadData(0);
  Log::RemoveSink(sink);
  EXPECT_TRUE(scroller->activeCellViews().empty());
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("[ui] cell template \"Cells/Bare\" has no ScrollerCellView"), std::string::npos);
}

}  // namespace
}  // namespace tickle
