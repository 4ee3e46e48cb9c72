// Outline splitting for 2D polygon colliders: a convex outline that fits is kept whole, any other
// simple outline is cut into triangles by ear clipping (outlines are small, O(n²) is fine).
#include "engine/physics/polygon2d.h"

#include <algorithm>
#include <cmath>

namespace tickle {

namespace {

float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float SignedArea(const std::vector<b2Vec2>& p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) a += b2Cross(p[i], p[(i + 1) % n]);
  return a * 0.5f;
}

bool IsConvexCcw(const std::vector<b2Vec2>& p) {
  for (size_t i = 0, n = p.size(); i < n; ++i)
    if (Cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) < 0) return false;
  return true;
}

bool InTriangle(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b, const b2Vec2& c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

bool IsUsablePolygon(const std::vector<b2Vec2>& pts) {
  if (pts.size() < 3 || pts.size() > size_t(b2_maxPolygonVertices)) return false;
  const float minDist2 = b2_linearSlop * b2_linearSlop;
  for (size_t i = 0; i < pts.size(); ++i)
    for (size_t j = i + 1; j < pts.size(); ++j)
      if (b2DistanceSquared(pts[i], pts[j]) < minDist2) return false;
  return std::fabs(SignedArea(pts)) > 10 * b2_epsilon;
}

std::vector<std::vector<b2Vec2>> SplitConvex(std::vector<b2Vec2> outline) {
  std::vector<std::vector<b2Vec2>> out;
  // Drop repeated points (including a closing copy of the first).
  std::vector<b2Vec2> p;
  for (const b2Vec2& v : outline)
    if (p.empty() || b2DistanceSquared(p.back(), v) > b2_linearSlop * b2_linearSlop) p.push_back(v);
  while (p.size() > 1 && b2DistanceSquared(p.front(), p.back()) <= b2_linearSlop * b2_linearSlop)
    p.pop_back();
  if (p.size() < 3) return out;
  float area = SignedArea(p);
  if (std::fabs(area) <= 10 * b2_epsilon) return out;
  if (area < 0) std::reverse(p.begin(), p.end());
  if (p.size() <= size_t(b2_maxPolygonVertices) && IsConvexCcw(p) && IsUsablePolygon(p)) {
    out.push_back(p);
    return out;
  }
  std::vector<b2Vec2> ring = p;
  size_t guard = ring.size() * ring.size() + 8;
  while (ring.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
      const b2Vec2 &a = ring[(i + n - 1) % n], &b = ring[i], &c = ring[(i + 1) % n];
      if (Cross(a, b, c) <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (size_t j = 0; j < n && empty; ++j) {
        if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
        if (InTriangle(ring[j], a, b, c)) empty = false;
      }
      if (!empty) continue;
      std::vector<b2Vec2> tri = {a, b, c};
      if (IsUsablePolygon(tri)) out.push_back(tri);
      ring.erase(ring.begin() + long(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple outline: keep what was cut so far
  }
  if (ring.size() == 3 && IsUsablePolygon(ring)) out.push_back(ring);
  return out;
}

}  // namespace tickle
