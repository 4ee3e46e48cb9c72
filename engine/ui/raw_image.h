// RawImage: a UI graphic that draws a RenderTexture (a video's frames), tinted by the graphic's
// colour. Nothing is drawn while the texture is missing or still empty.
#pragma once

#include "engine/core/object.h"
#include "engine/io/registered.h"
#include "engine/ui/graphic.h"

namespace tickle {

class RenderTexture;

class RawImage : public Graphic {
 public:
  Ref<RenderTexture> texture;
  const char* TypeName() const override { return "RawImage"; }

 private:
  TICKLE_REGISTERED(RawImage);
};

}  // namespace tickle
