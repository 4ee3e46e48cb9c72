// A loaded level built from inline objects over a two-cell board, with the clips, the animator
// controller and the lion skeleton the trap components name, and small JSON builders.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/transform.h"
#include "engine/io/resources.h"
#include "game/level/level.h"
#include "tests/game/core/game_fixture.h"

namespace tickle::test {

inline const char* kWalkerController = R"({"format_version": 1,
  "parameters": [{"name": "Walk", "type": "Trigger"}, {"name": "Idle", "type": "Trigger"}],
  "states": [{"name": "Idle"}, {"name": "Walk"}],
  "transitions": [
    {"from": "Any State", "to": "Walk", "conditions": [{"parameter": "Walk", "mode": "If"}]},
    {"from": "Any State", "to": "Idle", "conditions": [{"parameter": "Idle", "mode": "If"}]}]})";

inline const char* kLionSkeleton = R"({"format_version": 1, "name": "Lion",
  "animations": [{"name": "walk", "loop": true, "curves": []},
                 {"name": "idle", "loop": true, "curves": []},
                 {"name": "eat", "loop": true, "curves": []}]})";

/// An inactive marker object named `name` and a ShowHide (id `id`) on an object of the same
/// name + "Step" that shows it at once: the marker's activeSelf tells the step was played.
inline std::string ShowStep(const std::string& id, const std::string& name) {
  return R"({"name": ")" + name + R"(", "id": ")" + id + R"(_shown", "active": false},
    {"name": ")" +
         name + R"(Step", "components": [{"type": "ShowHide", "id": ")" + id +
         R"(", "fields": {"delayTime": 0, "delayCallback": 0,
            "_objShows": [{"ref": ")" +
         id + R"(_shown"}]}}]})";
}

class TrapsFixture : public GameFixture {
 protected:
  static constexpr int kLevel = 7;

  /// Loads a level whose root carries a Level (board: two cells at x -2 and 2, ids "c0", "c1";
  /// `levelFields` are extra Level fields, each followed by a comma) and `children` (the inside
  /// of a JSON array of objects), then runs the level's first frame.
  void LoadLevelWith(const std::string& children, const std::string& levelFields = "") {
    std::filesystem::create_directories(Resources::Root() / "Animations");
    WriteFile("Animations/Walker.json", kWalkerController);
    WriteFile("Animations/Walk.json", R"({"format_version": 1, "name": "Walk", "length": 1})");
    WriteFile("Animations/Idle.json", R"({"format_version": 1, "name": "Idle", "length": 1})");
    WriteFile("Animations/Lion.json", kLionSkeleton);
    const std::string board = R"({"name": "Board", "components": [{"type": "Board", "id": "board",
        "fields": {"cells": [{"ref": "c0"}, {"ref": "c1"}]}}], "children": [
          {"name": "Cell_0", "transform": {"position": [-2, 0, 0]},
           "components": [{"type": "Cell", "id": "c0"}]},
          {"name": "Cell_1", "transform": {"position": [2, 0, 0]},
           "components": [{"type": "Cell", "id": "c1"}]}]})";
    WriteFile("Levels/Level_" + std::to_string(kLevel) + ".json",
              R"({"format_version": 1, "root": {"name": "Level", "components": [
                   {"type": "Level", "fields": {)" +
                  levelFields + R"("board": {"ref": "board"}}}], "children": [)" + board +
                  (children.empty() ? "" : ", " + children) + "]}}");
    StartGame();
    gc().LoadLevel(kLevel);
    ASSERT_TRUE(gc().currentLevel) << "level template did not load";
    world->Frame();  // the level's first frame: Start of everything in it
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
  /// True once the step made by ShowStep(..., name) has been played.
  bool Played(const std::string& name) {
    GameObject* marker = Obj(name);
    return marker && marker->activeSelf();
  }
};

}  // namespace tickle::test
