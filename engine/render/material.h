// Material: the colour (tint and alpha) a renderer draws with, plus the name of its texture.
// Each renderer owns its own material instance, so fading one object never fades another;
// tweens and game code hold it through Ref<Material>.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tickle {

class Material : public Object {
 public:
  Material() = default;
  explicit Material(Color c) : color_(c) {}
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float alpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

 private:
  Color color_ = Color::White();
  std::string name_;
};

}  // namespace tickle
