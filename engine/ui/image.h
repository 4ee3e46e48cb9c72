// Image: a UI graphic that draws a sprite (an asset path), tinted by the graphic's colour, with
// an optional radial or linear fill.
#pragma once

#include <string>

#include "engine/io/registered.h"
#include "engine/ui/graphic.h"

namespace tickle {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };

  /// Sprite asset path ("Sprites/UI/button"); empty draws a plain rectangle in the colour.
  const std::string& sprite() const { return sprite_; }
  void SetSprite(const std::string& path) { sprite_ = path; }  // reuses the string's room
  void SetSprite(std::string&& path) { sprite_ = std::move(path); }
  /// Drawn instead of `sprite` while not empty (a button's pressed or disabled picture).
  const std::string& overrideSprite() const { return overrideSprite_; }
  void SetOverrideSprite(std::string path) { overrideSprite_ = std::move(path); }
  /// What is drawn: the override sprite if set, else the sprite.
  const std::string& activeSprite() const { return overrideSprite_.empty() ? sprite_ : overrideSprite_; }
  Type type() const { return type_; }
  void SetType(Type t) { type_ = t; }
  /// Portion drawn when the type is Filled, clamped into 0..1.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }

  const char* TypeName() const override { return "Image"; }

 private:
  TICKLE_REGISTERED(Image);
  std::string sprite_;
  std::string overrideSprite_;
  Type type_ = Type::Simple;
  float fillAmount_ = 1.0f;
  bool preserveAspect_ = false;
};

}  // namespace tickle
