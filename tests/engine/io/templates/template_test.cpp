// Instantiation: nested templates and overrides, references across them, placement under a
// parent, and the Awake/OnEnable order inside Instantiate.
#include <gtest/gtest.h>

#include "engine/io/resources.h"
#include "tests/engine/io/templates/fixtures.h"

namespace tickle::fixture {
namespace {

using Journal = std::vector<std::string>;

// Puts one template, Prefabs/Cell, in place before each test body runs, and the tests nest it in
// other templates or load it directly. Its objects in depth-first order are Cell, Frame, Spikes
// and Key. Cell, Spikes, Key and the Trap component carry ids that references can use. Frame has
// none, so the tests reach it by its name path.
class TemplateInstances : public AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    // A cell: Frame/Spikes carries a trap whose item is the cell's own Key.
    Write("Prefabs/Cell.json", R"({"format_version": 1, "root": {
      "name": "Cell", "id": "cell", "transform": {"position": [0, 0, 5], "scale": [2, 2, 2]},
      "children": [
        {"name": "Frame", "children": [
          {"name": "Spikes", "id": "spikes", "components": [
            {"type": "Trap", "id": "trap", "fields": {"damage": 1, "collectItem": {"ref": "key"}}}]}]},
        {"name": "Key", "id": "key"}]}})");
  }
};

// Two instances of one Cell differ in their entries: c0 changes its placement, c1 changes objects
// inside it. Values are read from both, so an override that leaked into the shared template would
// show up on the other instance.
TEST_F(TemplateInstances, NestedInstancesTakeOverridesAndKeepTheRest) {
  auto level = Compile(R"({"format_version": 1, "root": {"name": "Level_1", "children": [
    {"name": "Board", "children": [
      {"template": "Prefabs/Cell", "id": "c0", "name": "Cell_0",
       "transform": {"position": [1, 0, 0]}},
      {"template": "Prefabs/Cell", "id": "c1", "name": "Cell_1",
       "overrides": {"Frame/Spikes": {"Trap": {"damage": 2}},
                     "Key": {"active": false, "transform": {"position": [0, 3, 0]}}},
       "components": [{"type": "Probe", "fields": {"label": "extra"}}],
       "children": [{"name": "Sign"}]}]}]}})");
  ASSERT_NE(level, nullptr);
  GameObject* root = level->Instantiate(*world_);
  Transform* board = root->transform()->Find("Board");
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->childCount(), 2);
  Transform* c0 = board->Find("Cell_0");
  Transform* c1 = board->Find("Cell_1");
  // Stops here if either name is missing, since the lines below dereference both pointers.
  ASSERT_TRUE(c0 && c1);
  // The instance entry's transform keys replace the nested root's; the others stay.
  EXPECT_EQ(c0->localPosition(), Vector3(1, 0, 0));
  // The entry for c0 gives a position and no scale, so (1, 0, 0) replaces (0, 0, 5) while the
  // cell's own scale of 2 remains.
  EXPECT_EQ(c0->localScale(), Vector3(2, 2, 2));
  // The entry for c1 has no transform at all, so its root stays where the cell puts it.
  EXPECT_EQ(c1->localPosition(), Vector3(0, 0, 5));

  Trap* trap0 = c0->Find("Frame/Spikes")->gameObject()->GetComponent<Trap>();
  Trap* trap1 = c1->Find("Frame/Spikes")->gameObject()->GetComponent<Trap>();
  // The damage of 2 is given for c1 alone, so c0 still has the 1 written in the cell.
  EXPECT_EQ(trap0->damage, 1);
  EXPECT_EQ(trap1->damage, 2);
  // Inner references stay inside their own instance.
  EXPECT_EQ(trap0->collectItem.get(), c0->Find("Key")->gameObject());
  // The damage override on c1 names one field of the Trap. The collectItem it leaves out keeps its
  // reference, now to c1's own Key.
  EXPECT_EQ(trap1->collectItem.get(), c1->Find("Key")->gameObject());
  EXPECT_FALSE(c1->Find("Key")->gameObject()->activeSelf());
  // The cell gives Key no transform, so this position can come from the override alone.
  EXPECT_EQ(c1->Find("Key")->localPosition(), Vector3(0, 3, 0));
  EXPECT_TRUE(c0->Find("Key")->gameObject()->activeSelf());
  // Components and children given on the instance entry come after the nested template's.
  EXPECT_NE(c1->gameObject()->GetComponent<Probe>(), nullptr);
  // Frame and Key from the cell fill indexes 0 and 1, which puts the added Sign at index 2.
  ASSERT_EQ(c1->childCount(), 3);
  EXPECT_EQ(c1->GetChild(2)->gameObject()->name(), "Sign");
}

// Outside an instance, its inner ids are written as instance id, slash, inner id, so c0/key and
// c1/key are different objects although both cells use the id key. A Trap field accepts the
// component's id (c0/trap) or the id of the object that carries it (c0/spikes).
TEST_F(TemplateInstances, IdsOfNestedInstancesAreReachableThroughTheInstanceId) {
  auto level = Compile(R"({"format_version": 1, "root": {"name": "Level", "children": [
    {"template": "Prefabs/Cell", "id": "c0", "name": "Cell_0"},
    {"template": "Prefabs/Cell", "id": "c1", "name": "Cell_1",
     "overrides": {"Frame/Spikes": {"Trap": {"collectItem": {"ref": "sword"}}}}},
    {"name": "Sword", "id": "sword"},
    {"name": "Watcher", "components": [
      {"type": "Everything", "fields": {
        "object": {"ref": "c1"}, "trap": {"ref": "c0/spikes"},
        "traps": [{"ref": "c0/trap"}, {"ref": "c1/trap"}],
        "steps": [{"from": {"ref": "c0/key"}, "to": {"ref": "c1/cell"}}]}}]}]}})");
  ASSERT_NE(level, nullptr);
  GameObject* root = level->Instantiate(*world_);
  Transform* c0 = root->transform()->Find("Cell_0");
  Transform* c1 = root->transform()->Find("Cell_1");
  const Everything& e =
      *root->transform()->Find("Watcher")->gameObject()->GetComponent<Everything>();
  EXPECT_EQ(e.object.get(), c1->gameObject());
  // The reference was to the object Spikes, yet the field holds its Trap, so the component is
  // looked up from the field's type.
  EXPECT_EQ(e.trap.get(), c0->Find("Frame/Spikes")->gameObject()->GetComponent<Trap>());
  ASSERT_EQ(e.traps.size(), 2u);
  EXPECT_EQ(e.traps[1].get(), c1->Find("Frame/Spikes")->gameObject()->GetComponent<Trap>());
  ASSERT_EQ(e.steps.size(), 1u);
  EXPECT_EQ(e.steps[0].from.get(), c0->Find("Key")->gameObject());
  // The root of a nested template answers to two ids: the one on the instance entry, c1, and its
  // own id seen through it, c1/cell.
  EXPECT_EQ(e.steps[0].to.get(), c1->gameObject());
  // An override reference resolves in the outer file.
  EXPECT_EQ(e.traps[1]->collectItem->name(), "Sword");
  // The override was on c1, so the trap in c0 still points at the Key of its own cell.
  EXPECT_EQ(e.traps[0]->collectItem->name(), "Key");
  // Template objects lie in depth-first order with nested ones expanded in place. From c1 at
  // offset 0, Frame is 1, Spikes 2 and Key 3.
  EXPECT_EQ(level->FindObject("c1/key"), level->FindObject("c1") + 3);
}

// Two levels of nesting use two kinds of path. Overrides follow object names, as in
// Cell_0/Frame/Spikes, while references follow ids, as in r/cell0/trap, and skip objects such as
// Frame that have none.
TEST_F(TemplateInstances, TemplatesNestDeeperWithPathsOfIds) {
  Write("Prefabs/Row.json", R"({"format_version": 1, "root": {"name": "Row", "children": [
    {"template": "Prefabs/Cell", "id": "cell0", "name": "Cell_0"}]}})");
  auto level = Compile(R"({"format_version": 1, "root": {"name": "Level", "children": [
    {"template": "Prefabs/Row", "id": "r", "overrides": {
      "": {"active": false}, "Cell_0/Frame/Spikes": {"Trap": {"damage": 9}}}},
    {"name": "User", "components": [{"type": "Everything", "fields": {
      "trap": {"ref": "r/cell0/trap"}, "object": {"ref": "r/cell0/key"}}}]}]}})");
  ASSERT_NE(level, nullptr);
  GameObject* root = level->Instantiate(*world_);
  // The instance entry gives no name, so the object keeps the name Row from its template.
  Transform* row = root->transform()->Find("Row");
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->gameObject()->activeSelf());
  const Everything& e = *root->transform()->Find("User")->gameObject()->GetComponent<Everything>();
  EXPECT_EQ(e.trap.get(), row->Find("Cell_0/Frame/Spikes")->gameObject()->GetComponent<Trap>());
  EXPECT_EQ(e.trap->damage, 9);
  EXPECT_EQ(e.object.get(), row->Find("Cell_0/Key")->gameObject());
  // The trap's reference was written inside Cell as key, and the outer file reached the same
  // object as r/cell0/key. Both have to end at one Key.
  EXPECT_EQ(e.trap->collectItem.get(), e.object.get());
}

// Covers four ways to instantiate under a parent that is moved by 10 in x and scaled by 3, so
// local and world placement give clearly different numbers.
TEST_F(TemplateInstances, ParentKeepsTheTemplatePlacementAsLocal) {
  auto cell = Resources::LoadTemplate("Prefabs/Cell");
  ASSERT_NE(cell, nullptr);
  GameObject* parent = world_->CreateGameObject("Parent");
  parent->transform()->SetLocalPosition({10, 0, 0});
  parent->transform()->SetLocalScale({3, 3, 3});

  // The template's placement is taken as local, so in the world this instance lands at (10, 0,
  // 15): 10 + 3 * 0 in x and 3 * 5 in z.
  GameObject* local = cell->Instantiate(parent->transform());
  EXPECT_EQ(local->parent(), parent);
  EXPECT_EQ(local->transform()->localPosition(), Vector3(0, 0, 5));
  EXPECT_EQ(local->transform()->localScale(), Vector3(2, 2, 2));

  // With true the template's placement is taken as world placement. To stay at (0, 0, 5), the
  // local position has to become about (-3.33, 0, 1.67).
  GameObject* kept = cell->Instantiate(parent->transform(), true);
  EXPECT_EQ(kept->parent(), parent);
  EXPECT_NEAR(kept->transform()->position().z, 5, 1e-5);
  EXPECT_NEAR(kept->transform()->position().x, 0, 1e-5);

  // An explicit position and rotation are in world space even with a parent. Here the local
  // position works out as (-3, 0.67, 1), from (1 - 10) / 3, 2 / 3 and 3 / 3.
  GameObject* placed = cell->Instantiate(*world_, Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0),
                                         parent->transform());
  EXPECT_EQ(placed->parent(), parent);
  Vector3 p = placed->transform()->position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_NEAR(Quaternion::Angle(placed->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 0,
              1e-2);
  // Scale is not part of the given placement, so the template's 2 stays local and the parent's 3
  // multiplies it.
  EXPECT_EQ(placed->transform()->localScale(), Vector3(2, 2, 2));

  GameObject* viaResources = Resources::Instantiate("Prefabs/Cell", parent->transform());
  ASSERT_NE(viaResources, nullptr);
  EXPECT_EQ(viaResources->name(), "Cell");
  EXPECT_EQ(parent->transform()->childCount(), 4);
}

// Pins the whole sequence of callbacks, with no frame run in between: everything in the journal
// happened before Instantiate returned.
TEST_F(TemplateInstances, AwakeAndOnEnableRunPerComponentInTreeOrderInsideInstantiate) {
  // The first Probe refers to Late, which comes last in the tree. Its Awake can report target=Late
  // only if references are linked before the first Awake runs.
  auto t = Compile(R"({"format_version": 1, "root": {"name": "Root", "components": [
      {"type": "Probe", "fields": {"label": "r1", "target": {"ref": "late"}}},
      {"type": "Probe", "fields": {"label": "r2"}}],
    "children": [
      {"name": "A", "components": [{"type": "Probe", "fields": {"label": "a"}}],
       "children": [{"name": "A1", "components": [{"type": "Probe", "fields": {"label": "a1"}}]}]},
      {"name": "Late", "id": "late", "components": [
        {"type": "Probe", "enabled": false, "fields": {"label": "off"}}]}]}})");
  ASSERT_NE(t, nullptr);
  GameObject* parent = world_->CreateGameObject("Holder");
  // The journal is shared by all Probes, so it is emptied right before the call under test.
  Probe::Journal().clear();
  t->Instantiate(parent->transform());
  // Awake and OnEnable come in pairs, one component after another, parents before children. Holder
  // already shows as the parent in the first line, so attaching precedes Awake. The disabled Probe
  // gets its Awake but no OnEnable.
  EXPECT_EQ(Probe::Journal(), (Journal{
                                  "Awake r1 target=Late parent=Holder",
                                  "OnEnable r1",
                                  "Awake r2 target=none parent=Holder",
                                  "OnEnable r2",
                                  "Awake a target=none parent=Root",
                                  "OnEnable a",
                                  "Awake a1 target=none parent=A",
                                  "OnEnable a1",
                                  "Awake off target=none parent=Root",
                              }));
}

TEST_F(TemplateInstances, InactiveRootWaitsForActivation) {
  auto t = Compile(R"({"format_version": 1, "root": {"name": "Root", "active": false,
    "components": [{"type": "Probe", "fields": {"label": "root"}}],
    "children": [
      {"name": "Off", "active": false, "components": [{"type": "Probe", "fields": {"label": "off"}}]},
      {"name": "On", "components": [{"type": "Probe", "fields": {"label": "on"}}]}]}})");
  ASSERT_NE(t, nullptr);
  // The root's active flag can be read from the template before anything is instantiated.
  EXPECT_FALSE(t->rootActive());
  GameObject* root = t->Instantiate(*world_);
  EXPECT_FALSE(root->activeSelf());
  // On keeps its own flag set although its parent is inactive. That is why activating the root is
  // enough to wake it.
  EXPECT_TRUE(root->transform()->Find("On")->gameObject()->activeSelf());
  EXPECT_TRUE(Probe::Journal().empty());
  root->SetActive(true);
  // The delayed callbacks run inside SetActive in the same paired order. Off has its own flag
  // cleared, so it stays silent even under an active root.
  EXPECT_EQ(Probe::Journal(), (Journal{"Awake root target=none parent=-", "OnEnable root",
                                       "Awake on target=none parent=Root", "OnEnable on"}));
}

TEST_F(TemplateInstances, NamesTagsAndLayersAreApplied) {
  // The empty child entry shows the defaults: it takes the name GameObject and does not inherit
  // the parent's tag.
  auto t = Compile(R"({"format_version": 1, "root": {"name": "Root", "tag": "Player", "layer": 5,
    "transform": {"rotation": [0, 0, 90]}, "children": [{}]}})");
  ASSERT_NE(t, nullptr);
  GameObject* root = t->Instantiate(*world_);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), 5);
  EXPECT_NEAR(Quaternion::Angle(root->transform()->localRotation(), Quaternion::Euler(0, 0, 90)), 0,
              1e-2);
  ASSERT_EQ(root->transform()->childCount(), 1);
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "GameObject");
  EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->tag(), "Untagged");
}

}  // namespace
}  // namespace tickle::fixture
