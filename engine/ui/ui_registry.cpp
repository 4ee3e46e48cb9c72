// The serialized fields of the UI components and the names of their enums, for templates.
#include "engine/io/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace tickle {

// Binds the names used in templates to members and enum values of the UI components. An enum table
// pairs strings with enumerators and stands ahead of the component that uses it. Component blocks
// then hand r a key with a member pointer, so a key is tied to the stored member itself and not to
// a setter. Image, RawImage and Text take in the shared Graphic fields through r.Base. Keys are
// separate strings: renaming a member leaves templates valid, while changing a key breaks those
// that use it.
TICKLE_ENUM(RenderMode, {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                         {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                         {"WorldSpace", RenderMode::WorldSpace}});
// The strings carry no class prefix, so a template says ScaleWithScreenSize although the C++
// enumerator is nested in CanvasScaler.
TICKLE_ENUM(CanvasScaler::ScaleMode,
            {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
             {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize}});
TICKLE_ENUM(CanvasScaler::ScreenMatchMode,
            {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
             {"Expand", CanvasScaler::ScreenMatchMode::Expand},
             {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});
TICKLE_ENUM(Image::Type, {{"Simple", Image::Type::Simple},
                          {"Sliced", Image::Type::Sliced},
                          {"Tiled", Image::Type::Tiled},
                          {"Filled", Image::Type::Filled}});
TICKLE_ENUM(TextAnchor, {{"UpperLeft", TextAnchor::UpperLeft},
                         {"UpperCenter", TextAnchor::UpperCenter},
                         {"UpperRight", TextAnchor::UpperRight},
                         {"MiddleLeft", TextAnchor::MiddleLeft},
                         {"MiddleCenter", TextAnchor::MiddleCenter},
                         {"MiddleRight", TextAnchor::MiddleRight},
                         {"LowerLeft", TextAnchor::LowerLeft},
                         {"LowerCenter", TextAnchor::LowerCenter},
                         {"LowerRight", TextAnchor::LowerRight}});
// The combined style has a name of its own, so a font style is a single string and not a list of
// flags.
TICKLE_ENUM(FontStyle, {{"Normal", FontStyle::Normal},
                        {"Bold", FontStyle::Bold},
                        {"Italic", FontStyle::Italic},
                        {"BoldAndItalic", FontStyle::BoldAndItalic}});
TICKLE_ENUM(ScrollRect::MovementType, {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                       {"Elastic", ScrollRect::MovementType::Elastic},
                                       {"Clamped", ScrollRect::MovementType::Clamped}});

// Layout values are written before the object first activates; its Awake lays it out. A rect
// without a parent rectangle keeps the transform's position and ignores anchoredPosition.
TICKLE_COMPONENT(RectTransform) {
  // Only the inputs of the layout are listed; the position and size that result from them have no
  // key.
  r.Field("anchorMin", &RectTransform::anchorMin_);
  r.Field("anchorMax", &RectTransform::anchorMax_);
  r.Field("pivot", &RectTransform::pivot_);
  r.Field("anchoredPosition", &RectTransform::anchoredPosition_);
  r.Field("sizeDelta", &RectTransform::sizeDelta_);
}

TICKLE_COMPONENT(Canvas) {
  r.Field("renderMode", &Canvas::renderMode_);
  r.Field("worldCamera", &Canvas::worldCamera_);
  r.Field("planeDistance", &Canvas::planeDistance_);
  // Also decides who gets a tap: among overlay canvases with orders 0 and 10, the raycaster
  // searches the one with 10 first.
  r.Field("sortingOrder", &Canvas::sortingOrder_);
  r.Field("scaleFactor", &Canvas::scaleFactor_);
}

TICKLE_COMPONENT(CanvasScaler) {
  r.Field("uiScaleMode", &CanvasScaler::uiScaleMode_);
  // Same key as in Canvas but a different member; keys belong to their component's block, so the
  // two do not clash.
  r.Field("scaleFactor", &CanvasScaler::scaleFactor_);
  r.Field("referenceResolution", &CanvasScaler::referenceResolution_);
  r.Field("screenMatchMode", &CanvasScaler::screenMatchMode_);
  r.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight_);
}

TICKLE_COMPONENT(CanvasGroup) {
  r.Field("alpha", &CanvasGroup::alpha_);
  r.Field("interactable", &CanvasGroup::interactable_);
  // Affects input as well as this object: graphics under a group that stops raycasts are left out
  // of hit tests.
  r.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
  r.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

// Holds what the drawable components share. A field added here reaches Image, RawImage and Text
// together, while Button, which does not name Graphic as its base, stays unaffected.
TICKLE_ABSTRACT_COMPONENT(Graphic) {
  r.Field("color", &Graphic::color_);
  // With this off, the hit test passes over the graphic and a tap goes to whatever lies beneath
  // it.
  r.Field("raycastTarget", &Graphic::raycastTarget_);
}

TICKLE_COMPONENT(Image) {
  // Brings in color and raycastTarget; without this line the Image block would list neither of
  // them.
  r.Base<Graphic>();
  r.Field("sprite", &Image::sprite_);
  r.Field("type", &Image::type_);
  r.Field("fillAmount", &Image::fillAmount_);
  r.Field("preserveAspect", &Image::preserveAspect_);
}

// Has just the shared Graphic fields; the picture it shows has no key here.
TICKLE_COMPONENT(RawImage) { r.Base<Graphic>(); }

TICKLE_COMPONENT(Text) {
  r.Base<Graphic>();
  r.Field("text", &Text::text_);
  r.Field("font", &Text::font_);
  r.Field("fontSize", &Text::fontSize_);
  r.Field("fontStyle", &Text::fontStyle_);
  r.Field("alignment", &Text::alignment_);
  r.Field("lineSpacing", &Text::lineSpacing_);
  r.Field("supportRichText", &Text::supportRichText_);
}

TICKLE_ENUM(Button::Transition, {{"None", Button::Transition::None},
                                  {"ColorTint", Button::Transition::ColorTint},
                                  {"SpriteSwap", Button::Transition::SpriteSwap}});

TICKLE_COMPONENT(Button) {
  // A button with this off can still be the topmost hit, but UiRaycaster neither presses nor
  // clicks it.
  r.Field("interactable", &Button::interactable_);
  // Refers to a graphic instead of inheriting from one, since the raycaster accepts a button on
  // the hit graphic or on an ancestor.
  r.Field("targetGraphic", &Button::targetGraphic_);
  r.Field("transition", &Button::transition);
  r.Field("normalColor", &Button::normalColor);
  r.Field("pressedColor", &Button::pressedColor);
  r.Field("disabledColor", &Button::disabledColor);
  r.Field("selectedColor", &Button::selectedColor);
  r.Field("pressedSprite", &Button::pressedSprite);
  r.Field("disabledSprite", &Button::disabledSprite);
}

TICKLE_COMPONENT(UiEventSystem) { r.Field("dragThreshold", &UiEventSystem::dragThreshold); }

TICKLE_COMPONENT(ScrollRect) {
  r.Field("content", &ScrollRect::content_);
  r.Field("viewport", &ScrollRect::viewport_);
  r.Field("horizontal", &ScrollRect::horizontal_);
  r.Field("vertical", &ScrollRect::vertical_);
  r.Field("movementType", &ScrollRect::movementType_);
}

}  // namespace tickle
