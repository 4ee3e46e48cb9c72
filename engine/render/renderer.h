// Renderer: the common part of everything drawn in the world (sprites, particles, models): its own
// material (colour and alpha), visibility and draw order. Data only; a backend reads it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/io/registered.h"
#include "engine/render/material.h"

namespace tickle {

class Renderer : public Component {
 public:
  /// This renderer's own material instance, alive as long as the renderer. Tweens and fades hold
  /// it as Ref<Material>; changing it changes only this renderer.
  Material* material() { return &material_; }
  const Material* material() const { return &material_; }
  /// The tint, kept in the material: color() and material()->color() are one value.
  const Color& color() const { return material_.color(); }
  void SetColor(const Color& c) { material_.SetColor(c); }

  /// Drawn at all (independent of `enabled`, which only stops callbacks elsewhere).
  bool visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }

  /// Draw order: by sorting layer (named, "Default" first), then by sortingOrder, lower first.
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";

  const char* TypeName() const override { return "Renderer"; }

 private:
  TICKLE_REGISTERED(Renderer);
  Material material_;
  bool visible_ = true;
};

}  // namespace tickle
