// The placement and follower behaviours: what each does when its object becomes active.
#include "game/objects/followers.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/io/template.h"
#include "game/core/game_controller.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/level.h"

namespace tickle {
namespace {

// Checks placement and follower components in a bare World, mostly by reading transforms straight
// after activation. Fields are filled while the object is inactive, then SetActive(true) sets the
// behaviour off; only the tween and the per-frame bone follower need the world to run. ParentCell
// adds a minimal controller, level and board for the one component that looks up the current
// level. The last test loads the same components from a JSON template, where the order of objects
// and components decides the result.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Followers : public ::testing::Test {
 protected:
  Followers() { world.SetFixedClock(true); }

  // The position is in world space and is set after parenting. A child made at (2, 1, 1) under a
  // parent at (1, 1, 1) therefore gets the local position (1, 0, 0).
  GameObject* Make(const char* name, Vector3 position = {}, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent);
    go->transform()->SetPosition(position);
    return go;
  }
  /// An inactive object carrying T, so fields are set before the first OnEnable.
  template <class T>
  T* MakeInactiveWith(const char* name, Vector3 position = {}, Transform* parent = nullptr) {
    GameObject* go = Make(name, position, parent);
    // Has to come before AddComponent: on an active object the component would be enabled at once,
    // with its fields still empty.
    go->SetActive(false);
    return go->AddComponent<T>();
  }
  // Activation is a change of state, so an object that is already active must go off first for
  // OnEnable to run again.
  static void Reactivate(Component* c) {
    c->gameObject()->SetActive(false);
    c->gameObject()->SetActive(true);
  }

  World world;
};

TEST_F(Followers, FollowObjMovesTheParentSoSiblingsComeAlong) {
  GameObject* target = Make("target", {4, 5, 0});
  GameObject* group = Make("group", {1, 1, 1});
  GameObject* sibling = Make("sibling", {2, 1, 1}, group->transform());
  auto* follow = MakeInactiveWith<FollowObj>("self", {1, 2, 1}, group->transform());
  follow->followeObj = target->transform();
  follow->gameObject()->SetActive(true);

  // The group moves by (3, 4, -1) to land on the target, and both children shift by the same
  // amount: the sibling from (2, 1, 1) to (5, 5, 0), the component's own object from (1, 2, 1) to
  // (4, 6, 0). The follower itself thus ends beside the target, at its old offset from the group.
  ExpectNear(group->transform()->position(), {4, 5, 0});
  ExpectNear(sibling->transform()->position(), {5, 5, 0});
  ExpectNear(follow->transform()->position(), {4, 6, 0});
}

// Without a parent there is nothing to move, and the object is not moved in the parent's place.
TEST_F(Followers, FollowObjOnARootObjectLeavesItWhereItIs) {
  GameObject* target = Make("target", {4, 5, 0});
  auto* follow = MakeInactiveWith<FollowObj>("self", {1, 2, 3});
  follow->followeObj = target->transform();
  follow->gameObject()->SetActive(true);
  ExpectNear(follow->transform()->position(), {1, 2, 3});
}

TEST_F(Followers, ScaleRulesMultiplyBySignOfTheFollowedScale) {
  struct Case {
    // Only the sign of the followed x counts, not its size: own 2 beside -3 gives -2, not -6. Zero
    // counts as positive, so own -2 beside 0 stays -2 and is neither flipped nor flattened to 0.
    float own, followed, expected;
  } cases[] = {{2, 3, 2}, {2, -3, -2}, {-2, -1, 2}, {-2, 0, -2}, {2, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "own " << c.own << ", followed " << c.followed);
    GameObject* target = Make("target", {7, 8, 9});
    target->transform()->SetLocalScale({c.followed, 1, 1});

    auto* scale = MakeInactiveWith<FollowScale>("scale", {1, 2, 3});
    scale->transform()->SetLocalScale({c.own, 4, 5});
    scale->followScaleObj = target->transform();
    scale->gameObject()->SetActive(true);
    // The y and z scales of 4 and 5 differ from the target's 1, so copying them would show here.
    ExpectNear(scale->transform()->localScale(), {c.expected, 4, 5});
    ExpectNear(scale->transform()->position(), {1, 2, 3});

    // FollowXAxis applies the same sign rule and also takes the target's world x, keeping its own
    // y and z: (1, 2, 3) becomes (7, 2, 3).
    auto* axis = MakeInactiveWith<FollowXAxis>("axis", {1, 2, 3});
    axis->transform()->SetLocalScale({c.own, 4, 5});
    axis->followObj = target->transform();
    axis->gameObject()->SetActive(true);
    ExpectNear(axis->transform()->localScale(), {c.expected, 4, 5});
    ExpectNear(axis->transform()->position(), {7, 2, 3});
  }
}

// The sign is multiplied into the current scale, not into a remembered original. Beside a target
// with x scale -1, 1.5 becomes -1.5 on the first activation and 1.5 again on the second.
TEST_F(Followers, FollowScaleTwiceBesideALeftFacingObjectEndsWhereItStarted) {
  GameObject* target = Make("target");
  target->transform()->SetLocalScale({-1, 1, 1});
  auto* scale = MakeInactiveWith<FollowScale>("scale");
  scale->transform()->SetLocalScale({1.5f, 1, 1});
  scale->followScaleObj = target->transform();
  scale->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(scale->transform()->localScale().x, -1.5f);
  Reactivate(scale);
  EXPECT_FLOAT_EQ(scale->transform()->localScale().x, 1.5f);
}

TEST_F(Followers, ObjectFollowerFollowsOnlyAnActiveObject) {
  GameObject* target = Make("target", {3, -2, 0});
  auto* follower = MakeInactiveWith<ObjectFollower>("self", {1, 1, 1});
  follower->followeObj = target->transform();

  // The target's state matters at the moment the follower is activated, which is why the follower
  // is cycled again once the target is on.
  target->SetActive(false);
  follower->gameObject()->SetActive(true);
  ExpectNear(follower->transform()->position(), {1, 1, 1});

  target->SetActive(true);
  Reactivate(follower);
  ExpectNear(follower->transform()->position(), {3, -2, 0});
}

TEST_F(Followers, SetZIndexSetsOnlyTheLocalZOfItsObject) {
  GameObject* parent = Make("parent", {0, 0, 10});
  // World z 13 under a parent at z 10 is local z 3. The offset keeps local and world values apart:
  // the expected local -1.5 is 8.5 in world space.
  GameObject* obj = Make("obj", {1, 2, 13}, parent->transform());
  auto* z = MakeInactiveWith<SetZIndexOnEnable>("self", {5, 5, 5});
  z->obj = obj->transform();
  z->zIndex = -1.5f;
  z->gameObject()->SetActive(true);
  ExpectNear(obj->transform()->localPosition(), {1, 2, -1.5f});
  ExpectNear(z->transform()->position(), {5, 5, 5});
}

TEST_F(Followers, MoveToPosTweensWithInQuadFromWhereverTheObjectIs) {
  GameObject* target = Make("target", {4, 0, 0});
  auto* move = MakeInactiveWith<MoveToPosOnEnable>("self");
  move->pos = target->transform();
  move->time = 1;
  move->gameObject()->SetActive(true);
  target->transform()->SetPosition({100, 0, 0});  // the end point was read at activation

  world.RunFor(0.5);
  // InQuad has covered 0.5 squared, a quarter of the 4 units, at half time. It moves at 4 units a
  // second there, so the 0.15 tolerance allows for about 0.04 s of frame rounding.
  EXPECT_NEAR(move->transform()->position().x, 4 * 0.25f, 0.15f);
  // The total of 1.1 s runs past the 1 s tween, so the exact end point can be compared.
  world.RunFor(0.6);
  ExpectNear(move->transform()->position(), {4, 0, 0});

  // Again from here, now towards where the target stands.
  Reactivate(move);
  world.RunFor(1.1);
  ExpectNear(move->transform()->position(), {100, 0, 0});
}

TEST_F(Followers, MoveToPosReactivatedMidwayReplacesTheRunningMove) {
  GameObject* first = Make("first", {10, 0, 0});
  auto* move = MakeInactiveWith<MoveToPosOnEnable>("self");
  move->pos = first->transform();
  move->time = 1;
  move->gameObject()->SetActive(true);
  // Halfway through, the object is near x 2.5. The replacing move starts from there and gets its
  // own full second, hence the 1.1 s run after it.
  world.RunFor(0.5);
  first->transform()->SetPosition({0, 10, 0});
  Reactivate(move);
  world.RunFor(1.1);
  ExpectNear(move->transform()->position(), {0, 10, 0});
}

TEST_F(Followers, BoneFollowerFollowsEveryFrameButKeepsItsRotationAndScale) {
  GameObject* bone = Make("bone", {1, 2, 3});
  auto* follower = MakeInactiveWith<BoneFollowerFBXSkeleton>("self");
  follower->transform()->SetLocalScale({2, 2, 2});
  follower->transform()->SetRotation(Quaternion::Euler(0, 0, 30));
  // The bone's 90 degrees differ from the follower's 30, so a copied rotation would show.
  bone->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
  follower->followBone = bone->transform();
  follower->gameObject()->SetActive(true);
  ExpectNear(follower->transform()->position(), {1, 2, 3});

  bone->transform()->SetPosition({-4, 0, 1});
  // One frame is enough to catch up, with no new activation; activation alone had already placed
  // it on the bone.
  world.Frame();
  ExpectNear(follower->transform()->position(), {-4, 0, 1});
  ExpectNear(follower->transform()->localScale(), {2, 2, 2});
  EXPECT_NEAR(follower->transform()->eulerAngles().z, 30, 1e-3f);
}

TEST_F(Followers, EmptyFieldsDoNothing) {
  // FollowObj moves its parent, so this one needs a parent for the check to mean anything: a root
  // object would stay put even with the field set. If the group moved, the child's world position
  // would change with it.
  auto* a = MakeInactiveWith<FollowObj>("a", {1, 1, 1}, Make("p", {2, 2, 2})->transform());
  auto* b = MakeInactiveWith<FollowScale>("b", {1, 1, 1});
  auto* c = MakeInactiveWith<FollowXAxis>("c", {1, 1, 1});
  auto* d = MakeInactiveWith<ObjectFollower>("d", {1, 1, 1});
  auto* e = MakeInactiveWith<MoveToPosOnEnable>("e", {1, 1, 1});
  auto* f = MakeInactiveWith<SetZIndexOnEnable>("f", {1, 1, 1});
  auto* g = MakeInactiveWith<BoneFollowerFBXSkeleton>("g", {1, 1, 1});
  // This component has no field to fill here; what it lacks is a current level, which the plain
  // fixture does not provide.
  auto* h = MakeInactiveWith<SetParentCellOnEnable>("h", {1, 1, 1});
  for (Component* comp : std::initializer_list<Component*>{a, b, c, d, e, f, g, h})
    comp->gameObject()->SetActive(true);
  // Gives the tween and the per-frame follower some frames in which they could act.
  world.RunFor(0.1);
  for (Component* comp : std::initializer_list<Component*>{a, b, c, d, e, f, g, h}) {
    ExpectNear(comp->transform()->position(), {1, 1, 1});
    ExpectNear(comp->transform()->localScale(), {1, 1, 1});
  }
  EXPECT_EQ(h->transform()->parent(), nullptr);
}

// The current level is reached through GameController::instance; a bare controller and level
// on inactive objects stand in for a loaded level (only the board is read).
class ParentCell : public Followers {
 protected:
  ParentCell() {
    GameObject* gcObject = Make("GameController");
    // Goes inactive before the component is added, so the controller's activation code does not
    // run; the level below is built the same way.
    gcObject->SetActive(false);
    controller = gcObject->AddComponent<GameController>();
    GameObject* levelObject = Make("Level");
    levelObject->SetActive(false);
    level = levelObject->AddComponent<Level>();
    board = Make("Board")->AddComponent<Board>();
    // Cells 3 units apart put the borders between nearest cells at x 1.5 and 4.5.
    for (float x : {0.0f, 3.0f, 6.0f}) {
      Cell* cell = Make("Cell", {x, 0, 0}, board->transform())->AddComponent<Cell>();
      // Gives each cell a child already, so that being last differs from being first.
      Make("Scenery", {x, 0, 0}, cell->transform());
      board->cells.emplace_back(cell);
    }
    level->board = board;
    controller->currentLevel = level;
    GameController::instance = controller;
  }
  // The instance pointer is static and outlives the fixture, while the controller belongs to this
  // world. Clearing it here, before the base class destroys the world, keeps later tests from
  // reaching a dead object.
  ~ParentCell() override { GameController::instance = nullptr; }

  GameController* controller;
  Level* level;
  Board* board;
};

TEST_F(ParentCell, PlacesTheObjectIntoTheNearestCellAsItsLastChild) {
  // x 5.2 is 0.8 from the cell at 6 and 2.2 from the one at 3, so the third cell is chosen.
  auto* place = MakeInactiveWith<SetParentCellOnEnable>("hat", {5.2f, 1, -0.5f});
  place->gameObject()->SetActive(true);
  Transform* cell = board->cells[2]->transform();
  ASSERT_EQ(place->transform()->parent(), cell);
  EXPECT_EQ(place->transform()->GetSiblingIndex(), cell->childCount() - 1);
  // Changing parents keeps the world position: the object is not snapped to the cell's centre.
  ExpectNear(place->transform()->position(), {5.2f, 1, -0.5f});

  // Moved near another cell, it changes cells on its next activation.
  place->transform()->SetPosition({2.5f, 0, 0});
  Reactivate(place);
  EXPECT_EQ(place->transform()->parent(), board->cells[1]->transform());
}

TEST_F(ParentCell, WithoutACurrentLevelTheObjectStays) {
  // The controller instance remains and only its level is null, a separate case from having no
  // controller at all.
  controller->currentLevel = nullptr;
  auto* place = MakeInactiveWith<SetParentCellOnEnable>("hat", {5, 0, 0});
  place->gameObject()->SetActive(true);
  EXPECT_EQ(place->transform()->parent(), nullptr);
}

TEST(FollowersTemplate, FieldsLoadUnderTheirNamesWithTheirDefaults) {
  World world;
  // Keys under "fields" must match the registered names exactly, followeObj included. C leaves out
  // time and zIndex so that their defaults can be read below.
  auto t = Template::Compile(R"({"format_version": 1, "root": {"name": "Root", "children": [
    {"name": "Target", "id": "target", "transform": {"position": [2, 3, 0], "scale": [-1, 1, 1]}},
    {"name": "Group", "children": [{"name": "A", "components": [
      {"type": "FollowObj", "fields": {"followeObj": {"ref": "target"}}}]}]},
    {"name": "B", "components": [
      {"type": "FollowScale", "fields": {"followScaleObj": {"ref": "target"}}},
      {"type": "FollowXAxis", "fields": {"followObj": {"ref": "target"}}},
      {"type": "ObjectFollower", "fields": {"followeObj": {"ref": "target"}}},
      {"type": "SetZIndexOnEnable", "fields": {"obj": {"ref": "target"}, "zIndex": 4}},
      {"type": "BoneFollowerFBXSkeleton", "fields": {"followBone": {"ref": "target"}}},
      {"type": "SetParentCellOnEnable"}]},
    {"name": "C", "components": [{"type": "MoveToPosOnEnable", "fields": {"pos": {"ref": "target"}}},
      {"type": "SetZIndexOnEnable"}]}]}})",
                             "Test/Followers", "followers.json");
  ASSERT_NE(t, nullptr);
  GameObject* root = t->Instantiate(world);
  Transform* target = root->transform()->Find("Target");
  // FollowObj ran before SetZIndexOnEnable moved the target.
  ExpectNear(root->transform()->Find("Group")->position(), {2, 3, 0});
  Transform* b = root->transform()->Find("B");
  // FollowScale and FollowXAxis each flipped it once.
  ExpectNear(b->localScale(), {1, 1, 1});
  // B's components act in the order listed. ObjectFollower brings it to (2, 3, 0),
  // SetZIndexOnEnable then moves the target to z 4, and BoneFollowerFBXSkeleton copies (2, 3, 4).
  // Reordering them in the template would change what these checks see.
  ExpectNear(b->position(), {2, 3, 4});
  EXPECT_FLOAT_EQ(target->localPosition().z, 4);
  GameObject* c = root->transform()->Find("C")->gameObject();
  EXPECT_FLOAT_EQ(c->GetComponent<MoveToPosOnEnable>()->time, 1);
  EXPECT_FLOAT_EQ(c->GetComponent<SetZIndexOnEnable>()->zIndex, 0);
}

}  // namespace
}  // namespace tickle
