// Every field kind read from a template and applied to an instance, as a table of cases.
#include <gtest/gtest.h>

#include <functional>

#include "engine/io/resources.h"
#include "tests/engine/io/templates/fixtures.h"

namespace tickle::fixture {
namespace {

// Compiles templates that set component fields, instantiates them in the test's world and checks
// the values on the live component. Build wraps a JSON object of fields into a document that also
// holds objects to refer to, and returns null if it does not compile. The table test builds one
// instance per row and destroys it before the next; the other tests cover omitted fields, a
// private field and two instances of one template.
class TemplateFields : public AssetsTest {
 protected:
  // Root (Everything "e" with `fields`), children Item (Trap t1, SpikeTrap t2) and Empty.
  GameObject* Build(const std::string& fields) {
    // The order of Item's components matters: a Ref<Trap> pointed at `item` is expected to find
    // the first Trap, recognised by damage 4, while the SpikeTrap after it keeps the default of 1.
    std::string doc = OneObject(R"([{"type": "Everything", "id": "e", "fields": )" + fields + "}]",
                                R"([{"name": "Item", "id": "item", "components": [
               {"type": "Trap", "id": "t1", "fields": {"damage": 4}},
               {"type": "SpikeTrap", "id": "t2"}]},
            {"name": "Empty", "id": "empty"}])");
    auto t = Compile(doc);
    return t ? t->Instantiate(*world_) : nullptr;
  }
};

struct Case {
  const char* fields;
  std::function<bool(const Everything&, GameObject*)> check;
};

TEST_F(TemplateFields, EveryKindRoundTrips) {
  // The row that names Prefabs/Thing needs this file by the time its document is compiled.
  Write("Prefabs/Thing.json", R"({"format_version": 1, "root": {"name": "Thing"}})");
  auto item = [](GameObject* root) { return root->transform()->Find("Item")->gameObject(); };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it survives only if read as an
  // integer. 3.0 is accepted for an int because it is whole, and 255 is the top of `u8`. The last
  // pair of `#FF000080` is alpha: 0x80 is 128, giving 128/255. The colour with three numbers gets
  // alpha 1. The escaped letter in the string row must arrive as the UTF-8 bytes C3 A9.
  const std::vector<Case> cases = {
      {R"({"b": true})", [](auto& e, auto*) { return e.b; }},
      {R"({"i": -5})", [](auto& e, auto*) { return e.i == -5; }},
      {R"({"i": 3.0})", [](auto& e, auto*) { return e.i == 3; }},
      {R"({"u8": 255})", [](auto& e, auto*) { return e.u8 == 255; }},
      {R"({"i64": 9007199254740993})", [](auto& e, auto*) { return e.i64 == 9007199254740993; }},
      {R"({"f": 1.5})", [](auto& e, auto*) { return e.f == 1.5f; }},
      {R"({"d": 0.1})", [](auto& e, auto*) { return e.d == 0.1; }},
      {R"({"s": "h\u00e9 \"x\""})", [](auto& e, auto*) { return e.s == "h\xc3\xa9 \"x\""; }},
      {R"({"mood": "Angry"})", [](auto& e, auto*) { return e.mood == Mood::Angry; }},
      // Flag combinations (rigidbody constraints) or their values together.
      {R"({"mood": "Calm|Angry"})", [](auto& e, auto*) { return int(e.mood) == (3 | 7); }},
      {R"({"mood": ["Calm", "Angry"]})", [](auto& e, auto*) { return int(e.mood) == (3 | 7); }},
      {R"({"v2": [1, 2]})", [](auto& e, auto*) { return e.v2 == Vector2(1, 2); }},
      {R"({"v3": [1, 2, 3]})", [](auto& e, auto*) { return e.v3 == Vector3(1, 2, 3); }},
      {R"({"q": [0, 90, 0]})", [](auto& e, auto*) { return e.q == Quaternion::Euler(0, 90, 0); }},
      {R"({"color": [1, 0, 0.5]})", [](auto& e, auto*) { return e.color == Color(1, 0, 0.5f, 1); }},
      {R"({"color": "#FF000080"})",
       [](auto& e, auto*) { return e.color == Color(1, 0, 0, 128 / 255.0f); }},
      {R"({"tint": {"weight": 2}})",
       [](auto& e, auto*) { return e.tint.weight == 2 && e.tint.color == Color::White(); }},
      {R"({"ints": [1, 2, 3]})",
       [](auto& e, auto*) {
         return e.ints == std::vector<int>{1, 2, 3};
       }},
      {R"({"flags": [true, false, true]})",
       [](auto& e, auto*) {
         // std::vector<bool> packs its elements and hands out proxies instead of bool references,
         // so it needs a row of its own beside the other lists.
         return e.flags == std::vector<bool>{true, false, true};
       }},
      {R"({"strings": ["a", ""]})",
       [](auto& e, auto*) {
         return e.strings == std::vector<std::string>{"a", ""};
       }},
      {R"({"moods": ["Angry", "Calm"]})",
       [](auto& e, auto*) {
         return e.moods == std::vector<Mood>{Mood::Angry, Mood::Calm};
       }},
      {R"({"points": [[1, 2, 3], [0, 0, -1]]})",
       [](auto& e, auto*) { return e.points.size() == 2 && e.points[1] == Vector3(0, 0, -1); }},
      {R"({"tints": [{"color": "#00FF00"}, {}]})",
       [](auto& e, auto*) {
         // The second element is an empty object; it still takes its place in the list, with
         // Tint's default weight of 1.
         return e.tints.size() == 2 && e.tints[0].color == Color(0, 1, 0, 1) &&
                e.tints[1].weight == 1;
       }},
      {R"({"isTrigger": true})", [](auto& e, auto*) { return e.isTrigger; }},
      {R"({"object": {"ref": "item"}})",
       [item](auto& e, auto* root) { return e.object.get() == item(root); }},
      {R"({"object": {"ref": "t1"}})",
       [item](auto& e, auto* root) { return e.object.get() == item(root); }},
      {R"({"object": null})", [](auto& e, auto*) { return !e.object.WasSet(); }},
      {R"({"transformRef": {"ref": "item"}})",
       [item](auto& e, auto* root) { return e.transformRef.get() == item(root)->transform(); }},
      {R"({"trap": {"ref": "t2"}})",
       [item](auto& e, auto* root) {
         // `root` is `auto` here, which makes the expression dependent, so GetComponent<SpikeTrap>
         // needs the `template` keyword to parse. The row also puts a derived component into a
         // Ref<Trap>.
         return e.trap.get() == item(root)->template GetComponent<SpikeTrap>();
       }},
      {R"({"trap": {"ref": "item"}})",
       [](auto& e, auto*) { return e.trap && e.trap->damage == 4; }},
      {R"({"traps": [{"ref": "t2"}, {"ref": "t1"}, null]})",
       [](auto& e, auto*) {
         // Order is kept and null takes up a slot: index 2 exists but is unset.
         return e.traps.size() == 3 && dynamic_cast<SpikeTrap*>(e.traps[0].get()) &&
                e.traps[1]->damage == 4 && !e.traps[2].WasSet();
       }},
      {R"({"steps": [{"from": {"ref": "item"}, "to": {"ref": "empty"}, "waitFrames": 2}]})",
       [](auto& e, auto*) {
         return e.steps.size() == 1 && e.steps[0].from->name() == "Item" &&
                e.steps[0].to->name() == "Empty" && e.steps[0].waitFrames == 2;
       }},
      {R"({"prefab": "Prefabs/Thing"})",
       [](auto& e, auto*) {
         return e.prefab.path() == "Prefabs/Thing" && e.prefab && e.prefab->name() == "Thing";
       }},
      {R"({"prefab": null})", [](auto& e, auto*) { return e.prefab.empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    GameObject* root = Build(c.fields);
    ASSERT_NE(root, nullptr);
    const Everything* e = root->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(c.check(*e, root));
    // Empties the world for the next row, so instances do not pile up.
    world_->DestroyImmediate(root);
  }
}

TEST_F(TemplateFields, FieldsNotGivenKeepTheirDefaults) {
  GameObject* root = Build(R"({"i": 2})");
  ASSERT_NE(root, nullptr);
  const Everything& e = *root->GetComponent<Everything>();
  EXPECT_EQ(e.i, 2);
  // Calm is 3 and the default weight is 1, so a component merely filled with zeros would fail
  // here.
  EXPECT_EQ(e.mood, Mood::Calm);
  EXPECT_EQ(e.tint.weight, 1);
  EXPECT_TRUE(e.ints.empty());
  EXPECT_FALSE(e.trap.WasSet());
}

TEST_F(TemplateFields, PrivateFieldsOfBefriendedTypesAreSet) {
  // 42 differs from the default of 0, so reading it back shows that the template wrote the private
  // member.
  auto t = Compile(OneObject(R"([{"type": "Secret", "fields": {"code": 42}}])"));
  ASSERT_NE(t, nullptr);
  GameObject* root = t->Instantiate(*world_);
  EXPECT_EQ(root->GetComponent<Secret>()->code(), 42);
}

TEST_F(TemplateFields, EachInstanceGetsItsOwnReferences) {
  auto t = Compile(OneObject(R"([{"type": "Everything", "fields": {"object": {"ref": "item"}}}])",
                             R"([{"name": "Item", "id": "item"}])"));
  ASSERT_NE(t, nullptr);
  // Both instances come from one compiled template. If the reference were resolved once for the
  // template instead of per instance, the Item seen from `b` would have `a` as its parent.
  GameObject* a = t->Instantiate(*world_);
  GameObject* b = t->Instantiate(*world_);
  EXPECT_EQ(a->GetComponent<Everything>()->object->parent(), a);
  EXPECT_EQ(b->GetComponent<Everything>()->object->parent(), b);
}

}  // namespace
}  // namespace tickle::fixture
