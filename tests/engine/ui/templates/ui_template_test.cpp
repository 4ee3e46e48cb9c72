// UI and camera components loaded from a template: fields, references and the first layout.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"
#include "engine/view/camera.h"
#include "engine/view/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_raycaster.h"

namespace tickle {
namespace {

// Compiles one JSON scene, instantiates it into a world and checks that fields, references and
// layout come out as written. The scene has a camera, a canvas drawn by that camera, a button with
// a label, and a scroll list. References go by id, and an id may sit on an object or on a single
// component. The test reads the layout straight after instantiation without running a frame, then
// taps the button at its computed screen point to show that the loaded tree also takes input.
constexpr const char* kScene = R"({
  "format_version": 1,
  "root": { "name": "Scene", "children": [
    { "name": "Main Camera", "id": "cam", "tag": "MainCamera",
      "transform": { "position": [0, 0, -10] },
      "components": [ { "type": "Camera", "fields": { "fieldOfView": 50, "farClipPlane": 200,
                                                      "backgroundColor": "#000000FF" } } ] },
    { "name": "UI", "components": [
        { "type": "RectTransform" },
        { "type": "Canvas", "fields": { "renderMode": "ScreenSpaceCamera", "worldCamera": {"ref": "cam"},
                                        "planeDistance": 20, "sortingOrder": 3 } },
        { "type": "CanvasScaler", "fields": { "matchWidthOrHeight": 1 } },
        { "type": "CanvasGroup", "fields": { "alpha": 0.5 } } ],
      "children": [
        { "name": "Play", "components": [
            { "type": "RectTransform", "fields": { "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                "pivot": [0.5, 0], "anchoredPosition": [0, 100], "sizeDelta": [300, 120] } },
            { "type": "Image", "id": "playImage", "fields": { "sprite": "Sprites/UI/play",
                "color": [1, 0, 0, 1], "type": "Filled", "fillAmount": 0.5 } },
            { "type": "Button", "fields": { "targetGraphic": {"ref": "playImage"} } } ],
          "children": [
            { "name": "Label", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1],
                                                       "sizeDelta": [0, 0] } },
                { "type": "Text", "fields": { "text": "PLAY", "fontSize": 48,
                    "alignment": "MiddleCenter", "fontStyle": "Bold", "raycastTarget": false } } ] } ] },
        { "name": "List", "components": [
            { "type": "RectTransform" },
            { "type": "ScrollRect", "fields": { "content": {"ref": "content"}, "horizontal": false,
                                                "movementType": "Clamped" } } ],
          "children": [ { "name": "Content", "id": "content", "components": [ { "type": "RectTransform" } ] } ] }
      ] } ] } })";

// This test does not use the UI fixture, so it sets its own resolution and owns its world. The
// resolution has to be set before the scene is instantiated, because the canvas scale is worked
// out from it.
TEST(UiTemplate, RegisteredFieldsLoadAndTheTreeIsLaidOutOnActivation) {
  EXPECT_TRUE(ComponentRegistry::Check().empty());
  Screen::SetResolution(1080, 2400);
  // Capturing starts before the compile so that a failed compile can print its first log line in
  // the assertion below.
  LogCapture log;
  auto tpl = Template::Compile(kScene, "Scenes/UiTest", "ui_template_test");
  ASSERT_TRUE(tpl) << (log.Lines().empty() ? "" : log.Lines().front().msg);
  World world;
  GameObject* scene = tpl->Instantiate(world);

  // The scene's camera is the one tagged MainCamera, and the lookup goes through the static
  // accessor rather than the tree.
  Camera* cam = Camera::main();
  ASSERT_NE(nullptr, cam);
  EXPECT_FLOAT_EQ(50, cam->fieldOfView());
  EXPECT_FLOAT_EQ(200, cam->farClipPlane());
  // The colour is written as hex with alpha last, so "#000000FF" is opaque black.
  EXPECT_EQ(Color(0, 0, 0, 1), cam->backgroundColor());

  Canvas* canvas = scene->transform()->Find("UI")->gameObject()->GetComponent<Canvas>();
  // The id "cam" is on the camera's object, yet the field receives that object's Camera component.
  EXPECT_EQ(cam, canvas->worldCamera());
  EXPECT_EQ(3, canvas->sortingOrder());
  // A match of 1 takes the height ratio alone; the width would have given a different scale.
  EXPECT_FLOAT_EQ(1.25f, canvas->scaleFactor());  // 2400 / 1920, matching the height
  EXPECT_FLOAT_EQ(0.5f, canvas->gameObject()->GetComponent<CanvasGroup>()->alpha());

  GameObject* play = scene->transform()->Find("UI/Play")->gameObject();
  Image* image = play->GetComponent<Image>();
  EXPECT_EQ("Sprites/UI/play", image->sprite());
  EXPECT_EQ(Image::Type::Filled, image->type());
  EXPECT_FLOAT_EQ(0.5f, image->fillAmount());
  // Here the id is on the Image component itself, so the reference names it directly.
  EXPECT_EQ(image, play->GetComponent<Button>()->targetGraphic());
  Text* label = play->transform()->Find("Label")->gameObject()->GetComponent<Text>();
  EXPECT_EQ("PLAY", label->text());
  EXPECT_EQ(48, label->fontSize());
  EXPECT_EQ(TextAnchor::MiddleCenter, label->alignment());
  EXPECT_EQ(FontStyle::Bold, label->fontStyle());
  EXPECT_FALSE(label->raycastTarget());
  // Anchors at 0 and 1 with a zero sizeDelta take the parent's width, so the label gets the
  // button's 300 units.
  EXPECT_FLOAT_EQ(300, label->rectTransform()->rect().width);  // stretched over the button

  // The button sits 100 units above the bottom edge, centred: 125 pixels up at scale 1.25.
  Vector2 centre = UiRaycaster::ScreenPointOf(*play->GetComponent<RectTransform>());
  // At scale 1.25 the 1080 pixel width is 864 canvas units, whose middle, 432, is pixel 540 again.
  EXPECT_NEAR(540, centre.x, 0.05f);
  // The pivot is on the bottom edge, so the centre is the 100 unit offset plus half of the 120
  // height: 160 units, or 200 pixels.
  EXPECT_NEAR(1.25f * (100 + 60), centre.y, 0.05f);
  int clicks = 0;
  play->GetComponent<Button>()->onClick().AddListener([&] { ++clicks; });
  // The label covers the same area and is drawn later, but its raycastTarget is false, so the tap
  // reaches the image beneath it and the button on the same object clicks.
  EXPECT_EQ(image, UiRaycaster::Tap(world, centre).graphic);
  EXPECT_EQ(1, clicks);

  ScrollRect* list = scene->transform()->Find("UI/List")->gameObject()->GetComponent<ScrollRect>();
  // As with the camera, an id on an object resolves to the component type the field holds, here
  // its RectTransform.
  EXPECT_EQ(
      scene->transform()->Find("UI/List/Content")->gameObject()->GetComponent<RectTransform>(),
      list->content());
  EXPECT_FALSE(list->horizontal());
  EXPECT_EQ(ScrollRect::MovementType::Clamped, list->movementType());
}

}  // namespace
}  // namespace tickle
