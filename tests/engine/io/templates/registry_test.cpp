// The component registry: names, factories, inherited field lists and the self-check.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/io/templates/fixtures.h"

namespace tickle::fixture {
namespace {

// Checks what the fixture registrations put into the registry: lookup by name and by C++ type,
// creation, the order and kinds of fields, and the self-check. The tests do no setup, so the
// registrations have to be in place before they run. FieldNames reduces a field list to its names,
// so that the order can be compared in one step.
std::vector<std::string> FieldNames(const RegisteredType& t) {
  std::vector<std::string> out;
  for (const FieldInfo& f : t.Fields()) out.push_back(f.name);
  return out;
}

TEST(ComponentRegistry, FindsTypesByNameAndCreatesConcreteOnes) {
  const ComponentType* trap = ComponentRegistry::Find("SpikeTrap");
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(trap->name(), "SpikeTrap");
  // Both lookups must give the same entry, not an equal copy.
  EXPECT_EQ(ComponentRegistry::Find(typeid(SpikeTrap)), trap);
  std::unique_ptr<Component> c = ComponentRegistry::Create("SpikeTrap");
  ASSERT_NE(c, nullptr);
  EXPECT_NE(dynamic_cast<SpikeTrap*>(c.get()), nullptr);
  // The argument is a Component reference, so the name has to come from the object's dynamic type.
  EXPECT_EQ(ComponentRegistry::RegisteredName(*c), "SpikeTrap");

  const ComponentType* shape = ComponentRegistry::Find("Shape");
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->isAbstract());
  // An abstract type can be found but not created; Create answers null for it, as for an unknown
  // name.
  EXPECT_EQ(ComponentRegistry::Create("Shape"), nullptr);
  EXPECT_EQ(ComponentRegistry::Create("NoSuchThing"), nullptr);

  auto names = ComponentRegistry::Names();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const char* n : {"Everything", "Probe", "Secret", "Shape", "SpikeTrap", "Trap"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST(ComponentRegistry, FieldListsPutRegisteredBasesFirst) {
  EXPECT_EQ(FieldNames(*ComponentRegistry::Find("SpikeTrap")),
            (std::vector<std::string>{"damage", "collectItem", "height"}));
  const ComponentType& everything = *ComponentRegistry::Find("Everything");
  // The first field Everything registers itself is `b`, so isTrigger in front shows that Shape's
  // list was put before it.
  EXPECT_EQ(everything.Fields().front().name, "isTrigger");
  struct Kind {
    const char* field;
    FieldKind kind;
    const char* typeName;
  };
  // Type names are the registry's own, not C++ spellings: a uint8_t reads `unsigned`, and a vector
  // of Step reads `list<Step>`.
  for (const Kind& k : std::vector<Kind>{
           {"b", FieldKind::Bool, "bool"},
           {"u8", FieldKind::Int, "unsigned"},
           {"d", FieldKind::Double, "double"},
           {"mood", FieldKind::Enum, "Mood"},
           {"q", FieldKind::Quaternion, "Quaternion"},
           {"tint", FieldKind::Struct, "Tint"},
           {"steps", FieldKind::List, "list<Step>"},
           {"trap", FieldKind::ComponentRef, "Ref<Trap>"},
           {"transformRef", FieldKind::TransformRef, "Ref<Transform>"},
           {"prefab", FieldKind::Asset, "Asset<Template>"},
       }) {
    const FieldInfo* f = everything.FindField(k.field);
    ASSERT_NE(f, nullptr) << k.field;
    EXPECT_EQ(f->kind, k.kind) << k.field;
    EXPECT_EQ(f->typeName(), k.typeName) << k.field;
  }
}

TEST(ComponentRegistry, StructsAndEnumsAreRegisteredAndTheCheckIsClean) {
  ASSERT_NE(ComponentRegistry::FindStruct(typeid(Step)), nullptr);
  const EnumType* mood = ComponentRegistry::FindEnum(typeid(Mood));
  ASSERT_NE(mood, nullptr);
  ASSERT_NE(mood->Find("Angry"), nullptr);
  // This is the enumerator's value, not its position in the list.
  EXPECT_EQ(*mood->Find("Angry"), 7);
  // Comparing with an empty list, not its size, makes a failure print the problems.
  EXPECT_EQ(ComponentRegistry::Check(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tickle::fixture
