// Transform hierarchy maths: world/local conversions, re-parenting, sibling order.
#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace tickle {
namespace {

// Builds small hierarchies and compares positions, scales, angles, child order and active state
// after each change, with vectors matched to a tolerance of 1e-4 because rotations leave rounding
// errors. Values are set as local or world ones and read back as the other kind, so both
// directions of the conversion are exercised.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_TRUE(NearlyEqual(a, b, 1e-4f)) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                        << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Transform, WorldValuesComposeThroughTheHierarchy) {
  World w;
  Transform* p = w.CreateGameObject("p")->transform();
  Transform* c = w.CreateGameObject("c", p)->transform();
  p->SetLocalPosition({1, 2, 3});
  p->SetLocalEulerAngles({0, 0, 90});
  p->SetLocalScale({2, 2, 2});
  c->SetLocalPosition({1, 0, 0});
  // Scale, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns to (0,2,0), and
  // adding (1,2,3) gives (1,4,3).
  ExpectNear(c->position(), {1, 4, 3});  // x axis of the parent points along world +y
  ExpectNear(c->lossyScale(), {2, 2, 2});
  ExpectNear(c->eulerAngles(), {0, 0, 90});
  c->SetPosition({0, 0, 0});
  // The same steps backwards: (0,0,0) minus (1,2,3) is (-1,-2,-3), turned back by 90 degrees
  // (-2,1,-3), halved (-1,0.5,-1.5).
  ExpectNear(c->localPosition(), {-1, 0.5f, -1.5f});
  ExpectNear(c->position(), {0, 0, 0});
  ExpectNear(p->InverseTransformPoint(p->TransformPoint({3, -1, 2})), {3, -1, 2});
}

TEST(Transform, EulerAnglesFollowZThenXThenYOrderAndReadBackIn0To360) {
  struct Case {
    Vector3 euler;
    Vector3 forwardOfRotated;
  };
  const Case cases[] = {
      {{0, 90, 0}, {1, 0, 0}},
      {{90, 0, 0}, {0, -1, 0}},
      {{0, 0, 90}, {0, 0, 1}},
      {{30, 45, 0}, {0.61237f, -0.5f, 0.61237f}},
  };
  for (const Case& k : cases) {
    Quaternion q = Quaternion::Euler(k.euler);
    ExpectNear(q * Vector3::Forward(), k.forwardOfRotated);
    // Compares the rotated axis and not the angles, since different Euler triples can describe the
    // same rotation.
    ExpectNear(Quaternion::Euler(q.EulerAngles()) * Vector3::Right(), q * Vector3::Right());
  }
  ExpectNear(Quaternion::Euler(0, -90, 0).EulerAngles(), {0, 270, 0});
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalValues) {
  World w;
  Transform* a = w.CreateGameObject("a")->transform();
  Transform* b = w.CreateGameObject("b")->transform();
  Transform* obj = w.CreateGameObject("o")->transform();
  a->SetPosition({10, 0, 0});
  a->SetLocalScale({2, 1, 1});
  obj->SetPosition({12, 3, 0});
  obj->SetParent(a, true);
  ExpectNear(obj->position(), {12, 3, 0});
  // World offset (2,3,0) from a, divided by a's scale (2,1,1), gives (1,3,0).
  ExpectNear(obj->localPosition(), {1, 3, 0});
  obj->SetParent(b, false);
  ExpectNear(obj->localPosition(), {1, 3, 0});
  // Keeping local values moves the object in the world: b sits unscaled at the origin, so world
  // and local agree.
  ExpectNear(obj->position(), {1, 3, 0});
  obj->SetParent(nullptr);
  EXPECT_EQ(obj->parent(), nullptr);
  // An object that loses its parent joins the end of the world's root list.
  EXPECT_EQ(w.roots().back().get(), obj->gameObject());
}

TEST(Transform, ReparentingUnderOwnDescendantIsRefused) {
  World w;
  Transform* a = w.CreateGameObject("a")->transform();
  Transform* b = w.CreateGameObject("b", a)->transform();
  a->SetParent(b);
  // Accepting this would close a loop between a and b; the refused call leaves both links as they
  // were.
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
}

TEST(Transform, ReparentingUnderAnInactiveParentDeactivates) {
  World w;
  GameObject* hidden = w.CreateGameObject("hidden");
  hidden->SetActive(false);
  GameObject* o = w.CreateGameObject("o");
  o->transform()->SetParent(hidden->transform());
  EXPECT_FALSE(o->activeInHierarchy());
  // The object was never switched off itself, so leaving the hidden parent is enough to make it
  // active again.
  o->transform()->SetParent(nullptr);
  EXPECT_TRUE(o->activeInHierarchy());
}

TEST(Transform, SiblingIndexMovesChildren) {
  World w;
  Transform* p = w.CreateGameObject("p")->transform();
  Transform* c0 = w.CreateGameObject("0", p)->transform();
  Transform* c1 = w.CreateGameObject("1", p)->transform();
  Transform* c2 = w.CreateGameObject("2", p)->transform();
  c0->SetAsLastSibling();
  // The order is now 1, 2, 0; moving c2 to the front below makes it 2, 1, 0.
  EXPECT_EQ(p->GetChild(0), c1);
  EXPECT_EQ(p->GetChild(2), c0);
  c2->SetSiblingIndex(0);
  EXPECT_EQ(c2->GetSiblingIndex(), 0);
  EXPECT_EQ(p->GetChild(1), c1);
  // An index past the last child gives null.
  EXPECT_EQ(p->GetChild(3), nullptr);
}

TEST(Transform, VersionMovesWhenAnAncestorMoves) {
  World w;
  Transform* p = w.CreateGameObject("p")->transform();
  Transform* c = w.CreateGameObject("c", p)->transform();
  uint64_t v = c->version();
  p->SetLocalPosition({0, 1, 0});
  // Checked before the child's position is read, so the parent's move alone must change the
  // version. Only a difference counts, not the size of the step.
  EXPECT_NE(c->version(), v);
  ExpectNear(c->position(), {0, 1, 0});
}

}  // namespace
}  // namespace tickle
