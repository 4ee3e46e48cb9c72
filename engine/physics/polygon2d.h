// Private to the physics module: turning a collider outline into the small convex polygons that
// Box2D accepts (at most b2_maxPolygonVertices each, no sliver or near-duplicate vertices).
#pragma once

#include <box2d/box2d.h>

#include <vector>

namespace tickle {

/// True when Box2D can take `pts` as one convex polygon as they are.
bool IsUsablePolygon(const std::vector<b2Vec2>& pts);
/// Convex pieces covering a simple outline of either winding; empty when it has no area.
std::vector<std::vector<b2Vec2>> SplitConvex(std::vector<b2Vec2> outline);

}  // namespace tickle
