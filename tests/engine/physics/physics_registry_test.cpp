// The physics components are known to templates by name, with their fields (bases included).
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"

namespace tickle {
namespace {

// Looks each type up by its string name, checks the listed fields on the descriptor it gets, then
// builds an instance through the same name. The check runs one way: a listed field that is renamed
// or dropped fails, while a registered field missing from the list goes unnoticed.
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
    // Fatal, because the next line dereferences t; it ends the whole test, so later rows do not
    // run.
    ASSERT_NE(t, nullptr);
    for (const char* f : row.fields) EXPECT_NE(t->FindField(f), nullptr) << f;
    auto c = ComponentRegistry::Create(row.type);
    ASSERT_NE(c, nullptr);
    // Closes the loop: the instance must report the same name it was created by. STREQ compares
    // the characters, not the pointers.
    EXPECT_STREQ(c->TypeName(), row.type);
  }
  EXPECT_EQ(ComponentRegistry::Create("Collider"), nullptr);  // abstract base
}

// Values the physics engines cannot take (they assert, or lose the shape to round-off) are load
// errors naming the field; the limits themselves load.
TEST(PhysicsRegistry, ValuesOutOfRangeAreRefusedAtLoad) {
  struct Row {
    const char* component;  // a component entry
    const char* line;       // its one error line after the object's name, or "" when it loads
  };
  // Expected lines are compared whole, so numbers must be spelled as the message prints them: 1e7
  // in the JSON comes back as 1e+07. 1e30 still fits a float and fails on the range, whereas 1e39
  // is beyond the largest float (about 3.4e38) and gets the other message. The last two rows sit
  // exactly on the limits, which shows that both ends are inclusive.
  const Row rows[] = {
      {R"({"type": "BoxCollider2D", "fields": {"offset": [100000, 0]}})",
       R"(component "BoxCollider2D" > field "offset": value 100000 is out of range (-100 to 100))"},
      {R"({"type": "CircleCollider2D", "fields": {"radius": 1e30}})",
       R"(component "CircleCollider2D" > field "radius": value 1e+30 is out of range (0 to 1000))"},
      {R"({"type": "PolygonCollider2D", "fields": {"points": [[0, 0], [1, 0], [0, -500]]}})",
       R"(component "PolygonCollider2D" > field "points": value -500 is out of range (-100 to 100))"},
      {R"({"type": "Rigidbody2D", "fields": {"mass": -1}})",
       R"(component "Rigidbody2D" > field "mass": value -1 is out of range (0 to 1000000))"},
      {R"({"type": "Rigidbody2D", "fields": {"gravityScale": 1e9}})",
       R"(component "Rigidbody2D" > field "gravityScale": value 1e+09 is out of range (-1000 to 1000))"},
      {R"({"type": "BoxCollider", "fields": {"size": [1, 1, 1e39]}})",
       R"(component "BoxCollider" > field "size": value 1e+39 does not fit a float)"},
      {R"({"type": "BoxCollider", "fields": {"center": [0, 0, 101]}})",
       R"(component "BoxCollider" > field "center": value 101 is out of range (-100 to 100))"},
      {R"({"type": "Rigidbody", "fields": {"mass": 1e7}})",
       R"(component "Rigidbody" > field "mass": value 1e+07 is out of range (0 to 1000000))"},
      {R"({"type": "CapsuleCollider", "fields": {"height": -2}})",
       R"(component "CapsuleCollider" > field "height": value -2 is out of range (0 to 1000))"},
      {R"({"type": "BoxCollider2D", "fields": {"offset": [-100, 100], "size": [1000, 0]}})", ""},
      {R"({"type": "Rigidbody", "fields": {"mass": 1000000, "drag": 0}})", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.component);
    // A new capture for each row, so the count of errors below belongs to this row's Compile
    // alone.
    LogCapture capture;
    // The row's component becomes the only entry of the array. The object name "Body" and the name
    // "body.json" passed here both return in the expected message.
    auto t = Template::Compile(std::string(R"({"format_version": 1, "root": {"name": "Body",
        "components": [)") + row.component +
                                   "]}}",
                               "", "body.json");
    if (*row.line == '\0') {
      EXPECT_NE(t, nullptr);
      continue;
    }
    EXPECT_EQ(t, nullptr);
    // One bad value must give exactly one error. Fatal, since the first captured line is read
    // next.
    ASSERT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_EQ(capture.Lines()[0].msg,
              std::string("[template] body.json: object \"Body\" > ") + row.line);
  }
}

// Colliders cost with the square of how many overlap: a template holds at most 256 of each kind
// (any type derived from Collider, or from Collider2D).
TEST(PhysicsRegistry, ATemplateHoldsAtMostTwoHundredFiftySixCollidersOfEachKind) {
  struct Row {
    std::vector<const char*> types;  // one object per type, repeated `copies` times
    size_t copies;
    const char* line;  // "" when it loads
  };
  // The limit is inclusive and counted per kind: 256 box and 256 circle objects load together
  // because one is 3D and the other 2D. Two 2D types share a count, so 129 copies of both make 258
  // and fail.
  const Row rows[] = {
      {{"BoxCollider2D"}, 256, ""},
      {{"BoxCollider", "CircleCollider2D"}, 256, ""},
      {{"BoxCollider2D", "CircleCollider2D"},
       129,
       "the template would hold more than 256 2D colliders (nested templates included)"},
      {{"SphereCollider"},
       257,
       "the template would hold more than 256 colliders (nested templates included)"},
  };
  for (const Row& row : rows) {
    std::string children;
    // Adds copies times types.size() child objects; the comma goes before every child but the
    // first, when the string is still empty.
    for (size_t i = 0; i < row.copies; ++i)
      for (const char* type : row.types)
        children += std::string(children.empty() ? "" : ",") + R"({"components": [{"type": ")" +
                    type + R"("}]})";
    SCOPED_TRACE(std::string(row.types[0]) + " x" + std::to_string(row.copies));
    LogCapture capture;
    auto t = Template::Compile(
        R"({"format_version": 1, "root": {"name": "L", "children": [)" + children + "]}}", "",
        "many.json");
    // Covers both outcomes at once: the result is null exactly when the row expects an error.
    EXPECT_EQ(t == nullptr, *row.line != '\0');
    if (*row.line == '\0') continue;
    ASSERT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_EQ(capture.Lines()[0].msg, std::string("[template] many.json: ") + row.line);
  }
}

}  // namespace
}  // namespace tickle
