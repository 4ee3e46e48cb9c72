// Button presses and the callback list behind onClick.
#include "engine/ui/button.h"

#include <string>

#include "engine/ui/canvas_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tickle {
namespace {

class ButtonTest : public UiTest {
 protected:
  // The base set-up runs first; then each test gets a new button on a canvas of its own.
  void SetUp() override {
    UiTest::SetUp();
    button = MakeRect("Button", MakeCanvas()->transform())->gameObject()->AddComponent<Button>();
  }
  // Not owned here: it dangles once a test destroys the button's object.
  Button* button = nullptr;
};

TEST_F(ButtonTest, ClickNeedsPressReleaseOverTheButtonWhileInteractable) {
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  EXPECT_FALSE(button->Release());  // release without press
  EXPECT_TRUE(button->Press());
  EXPECT_TRUE(button->isPressed());
  EXPECT_FALSE(button->Release(false));  // dragged off before release
  EXPECT_TRUE(button->Press());
  button->SetInteractable(false);  // switched off while held
  EXPECT_FALSE(button->Release());
  EXPECT_FALSE(button->Click());
  // Made interactable again, so that the next refusal comes from the inactive object alone.
  button->SetInteractable(true);
  button->gameObject()->SetActive(false);
  EXPECT_FALSE(button->Click());
  button->gameObject()->SetActive(true);
  EXPECT_TRUE(button->Click());
  // One call in total: none of the refused gestures above reached the listener.
  EXPECT_EQ(1, clicks);
}

// A click works through the listeners present when it began: "b" still runs although "a" removed
// it, and the added "n" does not. Destroying the button from "c" must not disturb the call in
// progress.
TEST_F(ButtonTest, ListenersRunInOrderAndMayChangeTheListOrDestroyTheButton) {
  std::string calls;
  // Declared ahead of the first listener, which captures it by reference and reads the id assigned
  // further down.
  int second = 0;
  button->onClick().AddListener([&] {
    calls += "a";
    button->onClick().RemoveListener(second);  // removed during the call: still runs this time
    button->onClick().AddListener([&] { calls += "n"; });
  });
  second = button->onClick().AddListener([&] { calls += "b"; });
  button->onClick().AddListener([&] {
    calls += "c";
    world.DestroyImmediate(button->gameObject());
  });
  EXPECT_TRUE(button->Click());
  EXPECT_EQ("abc", calls);
}

TEST_F(ButtonTest, RemoveAllListenersSilencesTheButton) {
  int clicks = 0;
  button->onClick().AddListener([&] { ++clicks; });
  button->onClick().RemoveAllListeners();
  EXPECT_EQ(0u, button->onClick().listenerCount());
  // The result says that the click was accepted, not that anyone was listening.
  EXPECT_TRUE(button->Click());
  EXPECT_EQ(0, clicks);
}

}  // namespace
}  // namespace tickle
