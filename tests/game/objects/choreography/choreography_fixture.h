// A loaded level built from inline objects, with an animator controller whose triggers are
// named like the clips "Pose" and "Other", for the choreography components.
#pragma once

#include <filesystem>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/transform.h"
#include "engine/io/resources.h"
#include "tests/game/core/game_fixture.h"

namespace tickle::test {

inline const char* kModelController = R"({"format_version": 1,
  "parameters": [{"name": "Pose", "type": "Trigger"}, {"name": "Other", "type": "Trigger"}],
  "states": [{"name": "Idle"}, {"name": "Pose"}, {"name": "Other"}],
  "transitions": [
    {"from": "Any State", "to": "Pose", "conditions": [{"parameter": "Pose", "mode": "If"}]},
    {"from": "Any State", "to": "Other", "conditions": [{"parameter": "Other", "mode": "If"}]}]})";

class ChoreographyFixture : public GameFixture {
 protected:
  static constexpr int kLevel = 7;

  /// Loads a level whose root carries a Level (character: the object with id "hero", if any)
  /// and `children` (the inside of a JSON array of objects).
  void LoadLevelWith(const std::string& children, bool withHero = true) {
    std::filesystem::create_directories(Resources::Root() / "Animations");
    WriteFile("Animations/Model.json", kModelController);
    WriteFile("Animations/Pose.json", R"({"format_version": 1, "name": "Pose", "length": 1})");
    const std::string hero = withHero ? R"({"name": "Hero", "id": "hero",
        "components": [{"type": "Charactor"}]},)"
                                      : "";
    const std::string fields = withHero ? R"({"charactor": {"ref": "hero"}})" : "{}";
    WriteFile("Levels/Level_" + std::to_string(kLevel) + ".json",
              R"({"format_version": 1, "root": {"name": "Level", "components": [
                   {"type": "Level", "fields": )" +
                  fields + R"(}], "children": [)" + hero + children + "]}}");
    StartGame();
    gc().LoadLevel(kLevel);
    ASSERT_TRUE(gc().currentLevel) << "level template did not load";
    world->Frame();  // first frame of the level: Start of everything in it
  }

  Level& level() { return *gc().currentLevel; }
  GameObject* Obj(const std::string& path) {
    Transform* t = gc().currentLevelRoot->transform()->Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject() : nullptr;
  }
  template <class T>
  T* Get(const std::string& path) {
    GameObject* go = Obj(path);
    T* c = go ? go->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  static bool InState(Animator* a, const char* state) {
    return a->GetCurrentAnimatorStateInfo().IsName(state);
  }
};

}  // namespace tickle::test
