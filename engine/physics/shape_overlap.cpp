// Overlap tests for the shapes our colliders make. A sphere is a point and a capsule a segment,
// each swept by its radius; a box against them is its core (half extents less the margin) swept
// by the margin, as Bullet's convex pair test sees it; two boxes are compared as sharp boxes by
// their separating axes, as Bullet's box-box test does.
#include "engine/physics/shape_overlap.h"

#include <algorithm>
#include <cmath>

namespace tickle {

namespace {

// A segment p-q (p == q for a point) swept by a radius.
struct Swept {
  btVector3 p, q;
  btScalar radius;
};

bool AsSwept(const btCollisionShape& s, const btTransform& pose, Swept& out) {
  switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      out = {pose.getOrigin(), pose.getOrigin(), static_cast<const btSphereShape&>(s).getRadius()};
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto& c = static_cast<const btCapsuleShape&>(s);
      btVector3 half(0, 0, 0);
      half[c.getUpAxis()] = c.getHalfHeight();
      out = {pose(-half), pose(half), c.getRadius()};
      return true;
    }
    default:
      return false;
  }
}

// Squared distance between segments p1-q1 and p2-q2 (either may be a point).
btScalar SegmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                 const btVector3& q2) {
  constexpr btScalar kTiny = btScalar(1e-12);
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  btScalar s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) {
    return r.dot(r);
  } else if (a <= kTiny) {
    t = std::clamp(f / e, btScalar(0), btScalar(1));
  } else {
    const btScalar c = d1.dot(r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, btScalar(0), btScalar(1));
    } else {
      const btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > 0 ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  const btVector3 between = (p1 + d1 * s) - (p2 + d2 * t);
  return between.dot(between);
}

// Squared distance from the point p + v t to the box [-h, h].
btScalar PointBoxDistance2(const btVector3& p, const btVector3& v, btScalar t, const btVector3& h) {
  btScalar sum = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar x = p[i] + v[i] * t;
    const btScalar out = x > h[i] ? x - h[i] : x < -h[i] ? -h[i] - x : 0;
    sum += out * out;
  }
  return sum;
}

// Squared distance from the segment p + v t, t in [0, 1], to the box [-h, h]. Between the
// parameters where the segment crosses a face plane, each axis is inside its slab or beyond one
// face throughout, so the squared distance is one quadratic there; its minimum on each such
// piece is exact, and the smallest of them is the answer.
btScalar SegmentBoxDistance2(const btVector3& p, const btVector3& v, const btVector3& h) {
  btScalar cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (v[i] == 0) continue;
    for (btScalar face : {-h[i], h[i]}) {
      const btScalar t = (face - p[i]) / v[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // at most eight: insertion order
    for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
  btScalar best = std::min(PointBoxDistance2(p, v, 0, h), PointBoxDistance2(p, v, 1, h));
  for (int k = 0; k + 1 < n; ++k) {
    const btScalar t0 = cuts[k], t1 = cuts[k + 1];
    if (!(t1 > t0)) continue;
    const btScalar mid = (t0 + t1) / 2;
    // On this piece: distance² = a t² + 2 b t + c.
    btScalar a = 0, b = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar x = p[i] + v[i] * mid;
      if (x > h[i] || x < -h[i]) {
        const btScalar face = x > h[i] ? h[i] : -h[i];
        a += v[i] * v[i];
        b += v[i] * (p[i] - face);
      }
    }
    if (a > 0) best = std::min(best, PointBoxDistance2(p, v, std::clamp(-b / a, t0, t1), h));
  }
  return best;
}

// Separating axis test of two boxes given by their poses and half extents: the three face
// normals of each and the nine edge-edge cross products.
bool BoxesOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb,
                  const btVector3& hb) {
  // Absolute values get a small bias so that near-parallel edges give no false separation.
  constexpr btScalar kBias = btScalar(1e-6);
  const btMatrix3x3& ra = ta.getBasis();
  const btMatrix3x3& rb = tb.getBasis();
  btScalar r[3][3], absR[3][3];
  btVector3 axisA[3], axisB[3];
  for (int i = 0; i < 3; ++i) {
    axisA[i] = ra.getColumn(i);
    axisB[i] = rb.getColumn(i);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = axisA[i].dot(axisB[j]);
      absR[i][j] = std::fabs(r[i][j]) + kBias;
    }
  const btVector3 d = tb.getOrigin() - ta.getOrigin();
  const btScalar t[3] = {d.dot(axisA[0]), d.dot(axisA[1]), d.dot(axisA[2])};
  for (int i = 0; i < 3; ++i) {
    const btScalar rB = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
    if (std::fabs(t[i]) > ha[i] + rB) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const btScalar rA = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
    const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > rA + hb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar rA = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
      const btScalar rB = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
      const btScalar tij = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(tij) > rA + rB) return false;
    }
  }
  return true;
}

bool BoxSweptOverlap(const btBoxShape& box, const btTransform& pose, const Swept& s) {
  const btVector3 p = pose.invXform(s.p);
  const btVector3 q = pose.invXform(s.q);
  const btScalar reach = s.radius + box.getMargin();
  return SegmentBoxDistance2(p, q - p, box.getHalfExtentsWithoutMargin()) <= reach * reach;
}

}  // namespace

bool ShapesOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                   const btTransform& poseB) {
  const bool boxA = a.getShapeType() == BOX_SHAPE_PROXYTYPE;
  const bool boxB = b.getShapeType() == BOX_SHAPE_PROXYTYPE;
  Swept sa, sb;
  if (boxA && boxB)
    return BoxesOverlap(poseA, static_cast<const btBoxShape&>(a).getHalfExtentsWithMargin(), poseB,
                        static_cast<const btBoxShape&>(b).getHalfExtentsWithMargin());
  if (boxA)
    return AsSwept(b, poseB, sb) && BoxSweptOverlap(static_cast<const btBoxShape&>(a), poseA, sb);
  if (boxB)
    return AsSwept(a, poseA, sa) && BoxSweptOverlap(static_cast<const btBoxShape&>(b), poseB, sa);
  if (!AsSwept(a, poseA, sa) || !AsSwept(b, poseB, sb)) return false;
  const btScalar reach = sa.radius + sb.radius;
  return SegmentSegmentDistance2(sa.p, sa.q, sb.p, sb.q) <= reach * reach;
}

}  // namespace tickle
