// SpriteRenderer: a flat picture (an SVG/PNG asset under Sprites/) drawn at its object's transform,
// tinted by its material colour. Data only; the render backend draws it.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/render/renderer.h"

namespace tickle {

class SpriteRenderer : public Renderer {
 public:
  /// Asset path of the picture without extension, e.g. "Sprites/ogre_body"; empty draws nothing.
  std::string sprite;
  /// Mirrors the picture about its local y (flipX) or x (flipY) axis, without touching the
  /// transform (colliders and children are not mirrored).
  bool flipX = false;
  bool flipY = false;
  /// Size of the drawn rectangle in local units, centred on the object's position.
  Vector2 size{1, 1};

  const char* TypeName() const override { return "SpriteRenderer"; }
};

}  // namespace tickle
