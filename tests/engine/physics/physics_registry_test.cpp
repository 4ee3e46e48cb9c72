// The physics components are known to templates by name, with their fields (bases included).
#include <gtest/gtest.h>

#include "engine/io/registry.h"

namespace tickle {
namespace {

TEST(PhysicsRegistry, ComponentsAndFieldsAreRegistered) {
  struct Row {
    const char* type;
    std::vector<const char*> fields;
  };
  const Row rows[] = {
      {"Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints"}},
      {"BoxCollider", {"isTrigger", "center", "size"}},
      {"SphereCollider", {"isTrigger", "center", "radius"}},
      {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
      {"Rigidbody2D", {"bodyType", "simulated", "gravityScale", "mass", "constraints"}},
      {"BoxCollider2D", {"isTrigger", "offset", "size"}},
      {"CircleCollider2D", {"isTrigger", "offset", "radius"}},
      {"PolygonCollider2D", {"isTrigger", "offset", "points"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    const ComponentType* t = ComponentRegistry::Find(row.type);
    ASSERT_NE(t, nullptr);
    for (const char* f : row.fields) EXPECT_NE(t->FindField(f), nullptr) << f;
    auto c = ComponentRegistry::Create(row.type);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->TypeName(), row.type);
  }
  EXPECT_EQ(ComponentRegistry::Create("Collider"), nullptr);  // abstract base
}

}  // namespace
}  // namespace tickle
