// SpriteRenderer: data only; everything it needs lives in the header and in Renderer.
#include "engine/render/sprite_renderer.h"
