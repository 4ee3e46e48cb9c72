// Outline splitting for 2D polygon colliders.
#include "engine/physics/polygon2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tickle {
namespace {

// Feeds a table of outlines to SplitConvex and checks the count, total area and usability of the
// convex pieces that come back. The area helper adds b2Cross over neighbouring corners, wrapping
// from last to first; that sum is twice the signed area, so a clockwise piece fails the sign check
// instead of quietly cancelling another.
float Area(const std::vector<std::vector<b2Vec2>>& pieces) {
  float total = 0;
  for (auto& p : pieces) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += b2Cross(p[i], p[(i + 1) % p.size()]);
    EXPECT_GT(a, 0) << "pieces are counter-clockwise";
    EXPECT_LE(p.size(), size_t(b2_maxPolygonVertices));
    total += a * 0.5f;
  }
  return total;
}

TEST(Polygon2D, SplitsOutlinesIntoUsableConvexPieces) {
  struct Case {
    const char* name;
    std::vector<b2Vec2> outline;
    size_t pieces;  // 0 = do not check the count
    float area;
  };
  const Case cases[] = {
      {"square ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 1.0f},
      {"square cw", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, 1.0f},
      {"closed with repeat", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1, 1.0f},
      {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 0, 3.0f},
      {"decagon", {}, 0, 0},  // filled below
      {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 0, 0.0f},
      {"two points", {{0, 0}, {1, 1}}, 0, 0.0f},
  };
  for (const Case& c0 : cases) {
    Case c = c0;
    // Ten corners exceed Box2D's default limit of eight per polygon, so one piece cannot hold
    // them. Ten triangles of 0.5 * sin(36 degrees) give about 2.94.
    if (std::string(c.name) == "decagon") {
      for (int i = 0; i < 10; ++i)
        c.outline.push_back({std::cos(i * 0.6283185f), std::sin(i * 0.6283185f)});
      c.area = 10 * 0.5f * std::sin(0.6283185f);
    }
    SCOPED_TRACE(c.name);
    auto pieces = SplitConvex(c.outline);
    if (c.pieces) {
      EXPECT_EQ(pieces.size(), c.pieces);
    }
    // An expected area of 0 means no piece at all may come back.
    if (c.area == 0) {
      EXPECT_TRUE(pieces.empty());
    } else {
      EXPECT_NEAR(Area(pieces), c.area, 1e-4f);
    }
    for (auto& p : pieces) EXPECT_TRUE(IsUsablePolygon(p));
  }
}

}  // namespace
}  // namespace tickle
