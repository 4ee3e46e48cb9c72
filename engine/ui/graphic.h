// Graphic: the drawable part of a UI element (colour, whether it catches pointer rays) that
// images and texts share. Graphics are drawn and hit-tested in tree order, later ones on top.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/registered.h"

namespace tickle {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  /// Tint multiplied into what is drawn; alpha 0..1 (CanvasGroup alphas multiply in on top).
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  /// A second tint, multiplied in when drawn: a button's state look (pressed, disabled) lives
  /// here so that fades and colour tweens of `color` never fight it. White by default.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }

  /// Whether UiRaycaster can hit this graphic (a transparent graphic still catches rays).
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  /// The RectTransform on the same object, or null.
  RectTransform* rectTransform() const;
  /// The nearest Canvas on this object or an ancestor, or null.
  Canvas* canvas() const;

  const char* TypeName() const override { return "Graphic"; }

 private:
  TICKLE_REGISTERED(Graphic);
  Color color_ = Color::White();
  Color tint_ = Color::White();
  bool raycastTarget_ = true;
};

}  // namespace tickle
