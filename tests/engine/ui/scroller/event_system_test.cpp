// The pointer through the event system: a click needs press and release on the same button, a
// press that turns into a drag clicks nothing, a cover takes the press, and buttons look their
// state.
#include "engine/ui/event_system.h"

#include "engine/ui/button.h"
#include "tests/engine/ui/scroller/scroller_fixture.h"

namespace tickle {
namespace {

class EventSystemTest : public ScrollerTest {
 protected:
  void SetUp() override {
    ScrollerTest::SetUp();
    scroller->ReloadData(0);
    // A button in the first cell of the list, and one above the list.
    cellButton = scroller->activeCellViews()[0]->gameObject()->AddComponent<Button>();
    cellButton->onClick().AddListener([this] { ++cellClicks; });
    Canvas* canvas = world.FindObjectOfType<Canvas>();
    RectTransform* r = MakeRect("Top", canvas->transform(), {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -100}, {400, 200}});
    topImage = r->gameObject()->AddComponent<Image>();
    topButton = r->gameObject()->AddComponent<Button>();
    topButton->onClick().AddListener([this] { ++topClicks; });
  }
  void Tap(Vector2 p) {
    world.input().Press(p);
    world.Frame();
    world.input().Release(p);
    world.Frame();
  }
  static constexpr Vector2 kTop{540, 1720};   // the top button
  static constexpr Vector2 kCell{540, 950};   // the first cell
  Button* cellButton = nullptr;
  Button* topButton = nullptr;
  Image* topImage = nullptr;
  int cellClicks = 0, topClicks = 0;
};

TEST_F(EventSystemTest, AClickIsAPressAndAReleaseOnTheSameButton) {
  Tap(kTop);
  Tap(kCell);
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(cellClicks, 1);
  // Pressed on one button, released on the other: neither clicks.
  world.input().Press(kTop);
  world.Frame();
  world.input().Release(kCell);
  world.Frame();
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(cellClicks, 1);
}

TEST_F(EventSystemTest, APressThatBecomesADragClicksNothing) {
  Drag(kCell.y, kCell.y + 6, 2);  // a wobble under the threshold is still a tap
  EXPECT_EQ(cellClicks, 1);
  Drag(kCell.y, kCell.y + 60, 6);
  EXPECT_EQ(cellClicks, 1);
  // The list followed the finger the whole way (and coasts on a little after the release).
  EXPECT_GE(scroller->ScrollPosition(), 60);
  EXPECT_LT(scroller->ScrollPosition(), 80);
  EXPECT_FALSE(cellButton->isPressed());
}

TEST_F(EventSystemTest, ACoverOnTopTakesThePress) {
  Canvas* canvas = world.FindObjectOfType<Canvas>();
  RectTransform* cover = MakeRect("Fade", canvas->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  cover->gameObject()->AddComponent<Image>()->SetColor({0, 0, 0, 0});  // see-through still blocks
  Tap(kTop);
  Drag(kCell.y, kCell.y + 200, 6);
  EXPECT_EQ(topClicks, 0);
  EXPECT_FLOAT_EQ(scroller->ScrollPosition(), 0);
  cover->gameObject()->SetActive(false);
  Tap(kTop);
  EXPECT_EQ(topClicks, 1);
}

TEST_F(EventSystemTest, TheKeyboardChoosesAmongReachableButtonsInReadingOrderAndClicks) {
  UiEventSystem* es = UiEventSystem::current;
  ASSERT_NE(es, nullptr);
  EXPECT_FALSE(es->SubmitSelected());
  EXPECT_EQ(es->SelectNext(1), topButton);
  EXPECT_EQ(topImage->tint(), topButton->selectedColor);
  EXPECT_EQ(es->SelectNext(1), cellButton);
  EXPECT_FALSE(topButton->isSelected());
  EXPECT_EQ(es->SelectNext(1), topButton);  // round again
  EXPECT_EQ(es->SelectNext(-1), cellButton);
  EXPECT_TRUE(es->SubmitSelected());
  EXPECT_EQ(cellClicks, 1);
  // A disabled button and a covered screen are passed over; a press hands control back.
  cellButton->SetInteractable(false);
  EXPECT_EQ(es->SelectNext(1), topButton);
  EXPECT_EQ(es->SelectNext(1), topButton);
  Canvas* canvas = world.FindObjectOfType<Canvas>();
  MakeRect("Fade", canvas->transform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})->gameObject()->AddComponent<Image>();
  EXPECT_FALSE(es->SubmitSelected());
  EXPECT_EQ(es->SelectNext(1), nullptr);
  EXPECT_EQ(topClicks, 0);
}

TEST_F(EventSystemTest, AButtonLooksNormalPressedOrDisabled) {
  EXPECT_EQ(topImage->tint(), topButton->normalColor);
  world.input().Press(kTop);
  world.Frame();
  EXPECT_EQ(topButton->lookState(), Button::LookState::Pressed);
  EXPECT_EQ(topImage->tint(), topButton->pressedColor);
  world.input().Release(kTop);
  world.Frame();
  EXPECT_EQ(topImage->tint(), topButton->normalColor);
  topButton->SetInteractable(false);
  EXPECT_EQ(topImage->tint(), topButton->disabledColor);
  // A picture swap changes what is drawn, never the image's own sprite.
  topImage->SetSprite("Sprites/on");
  topButton->transition = Button::Transition::SpriteSwap;
  topButton->disabledSprite = "Sprites/off";
  topButton->UpdateLook();
  EXPECT_EQ(topImage->activeSprite(), "Sprites/off");
  topButton->SetInteractable(true);
  EXPECT_EQ(topImage->activeSprite(), "Sprites/on");
  EXPECT_EQ(topImage->sprite(), "Sprites/on");
}

}  // namespace
}  // namespace tickle
