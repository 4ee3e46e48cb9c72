// Renderer: data only; the material it owns carries its colour.
#include "engine/render/renderer.h"
