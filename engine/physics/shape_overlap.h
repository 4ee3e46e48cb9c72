// Private to the physics module: whether two of our Bullet shapes (box, sphere, capsule) overlap,
// without contact points. Triggers only need that answer, and the general convex pair test with
// penetration depth costs several times more for a body deep inside a trigger box.
#pragma once

#include <btBulletCollisionCommon.h>

namespace tickle {

/// True when the shapes at those world poses overlap or touch, the way Bullet's own narrow phase
/// sees them: a box against a box is a sharp box, a box against a round shape is the box's core
/// rounded by its collision margin. Shapes of other kinds never overlap.
bool ShapesOverlap(const btCollisionShape& a, const btTransform& poseA, const btCollisionShape& b,
                   const btTransform& poseB);

}  // namespace tickle
