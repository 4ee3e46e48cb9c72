// A screen-sized overlay canvas holding a recycling list of plain cells whose heights a table
// gives, and helpers that drive the pointer through the event system.
#pragma once

#include <memory>
#include <vector>

#include "engine/io/template.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/recycling_scroller.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tickle {

/// Cells 0..sizes.size()-1, each a view made from one template.
class TableDelegate : public Component, public RecyclingScrollerDelegate {
 public:
  std::vector<float> sizes;
  Asset<Template> cell;
  int asked = 0;  // views handed out
  int GetNumberOfCells(RecyclingScroller&) override { return int(sizes.size()); }
  float GetCellViewSize(RecyclingScroller&, int i) override { return sizes[size_t(i)]; }
  ScrollerCellView* GetCellView(RecyclingScroller& s, int, int) override {
    ++asked;
    return s.GetCellView(cell);
  }
};

class ScrollerTest : public UiTest {
 protected:
  static constexpr const char* kCell = R"({"format_version": 1, "root": {"name": "Cell",
      "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "ScrollerCellView"}]}})";

  void SetUp() override {
    UiTest::SetUp();
    world.SetFixedClock(true);
    Canvas* canvas = MakeCanvas();
    canvas->gameObject()->AddComponent<UiEventSystem>();
    // The list fills the lower 1000 pixels of the screen's width.
    RectTransform* view = MakeRect("List", canvas->transform(),
                                   {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 1000}});
    view->gameObject()->AddComponent<Image>();
    scroller = view->gameObject()->AddComponent<RecyclingScroller>();
    delegate = world.CreateGameObject("Delegate")->AddComponent<TableDelegate>();
    delegate->cell = Asset<Template>("Cells/Plain", Template::Compile(kCell, "Cells/Plain", "inline cell"));
    delegate->sizes.assign(50, 100.0f);
    scroller->SetDelegate(delegate);
  }

  /// Presses at (540, y0), moves to y1 in `steps` frames and releases; screen y grows upwards.
  void Drag(float y0, float y1, int steps, bool release = true) {
    world.input().Press({540, y0});
    world.Frame();
    for (int i = 1; i <= steps; ++i) {
      world.input().Move({540, y0 + (y1 - y0) * float(i) / float(steps)});
      world.Frame();
    }
    if (!release) return;
    world.input().Release({540, y1});
    world.Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame();
  }

  RecyclingScroller* scroller = nullptr;
  TableDelegate* delegate = nullptr;
};

}  // namespace tickle
