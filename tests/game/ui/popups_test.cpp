// The win popup and the press animation inside the play scene: what a popup starts stays with the
// level it opened over, and a button acts once per press, when its swell is over.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/view/camera.h"
#include "engine/ui/button.h"
#include "game/level/camera_viewport_handle.h"
#include "game/ui/base_button.h"
#include "tests/game/core/game_fixture.h"

namespace tickle::test {
namespace {

class Popups : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Preferences::Main().SetInt("FirstOpenKey", 0);
    StartGame();
  }
  UIController& ui() { return *UIController::instance; }
};

TEST_F(Popups, NextTakenEarlyLeavesTheNextLevelUnzoomed) {
  CameraViewportHandle& cam = *CameraViewportHandle::instance;
  Camera& camera = *cam.MainCamera();
  for (float tapAfter : {0.15f, 0.3f, 0.9f}) {
    SCOPED_TRACE(tapAfter);
    gc().LoadLevel(3);
    ui().gamePlay->OnOpen();
    ui().winPopup->OnOpen();
    cam.ZoomAndMove({2, 1, 0});  // what the popup's own zoom does, a second long
    world->RunFor(tapAfter);
    ui().winPopup->OnClickNextLevel();
    world->RunFor(2.0);
    ASSERT_EQ(gc().currentLevelID, 4);
    EXPECT_FLOAT_EQ(camera.fieldOfView(), cam.originalFieldOfView);
    EXPECT_TRUE(NearlyEqual(cam.transform()->position(), cam.originalPos));
    EXPECT_EQ(ui().currentState, UIController::State::Play) << "the next level's HUD stays open";
    EXPECT_FALSE(ui().winPopup->isOpen);
  }
}

TEST_F(Popups, APressSwellsTheButtonAndActsOnceWhenItIsBack) {
  GameObject* go = world->CreateGameObject("Pressed");
  auto* button = go->AddComponent<Button>();
  auto* press = go->AddComponent<BaseButton>();
  go->transform()->SetLocalScale({2, 2, 1});
  int actions = 0;
  OnButtonClick(button, [&actions] { ++actions; });
  EXPECT_TRUE(button->Click());
  EXPECT_TRUE(button->Click());  // a second press during the swell is ignored
  world->RunFor(0.05);
  EXPECT_NEAR(go->transform()->localScale().x, 2.2f, 0.01f);
  EXPECT_EQ(actions, 0);
  world->RunFor(0.07);
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(press->isAnimRun());
  EXPECT_TRUE(NearlyEqual(go->transform()->localScale(), {2, 2, 1}));
  // A press cut short by the button hiding acts never and leaves the size as it was.
  button->Click();
  world->RunFor(0.03);
  go->SetActive(false);
  go->SetActive(true);
  world->RunFor(0.2);
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(NearlyEqual(go->transform()->localScale(), {2, 2, 1}));
}

}  // namespace
}  // namespace tickle::test
