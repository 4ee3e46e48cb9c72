// A loaded level built from inline objects over a two-cell board (cells at x -2 and 2, ids "c0"
// and "c1"), in a temporary assets folder that also holds the shipped prefabs and animations.
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/transform.h"
#include "engine/io/resources.h"
#include "game/level/level.h"
#include "tests/game/core/game_fixture.h"

namespace tickle::test {

class GadgetsFixture : public GameFixture {
 protected:
  static constexpr int kLevel = 7;

  /// Loads a level whose root carries a Level (`levelFields`: extra Level fields, each followed
  /// by a comma) with the board and `children` (the inside of a JSON array of objects), then
  /// runs the level's first frame.
  void LoadLevelWith(const std::string& children, const std::string& levelFields = "") {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(TICKLE_SOURCE_DIR) / "assets";
    for (const char* folder : {"Prefabs", "Animations"})
      fs::copy(shipped / folder, Resources::Root() / folder,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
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
  /// The object at `path` below the level root; searched under the board and its cells too, as
  /// movers change parents.
  GameObject* Obj(const std::string& path) {
    Transform* root = gc().currentLevelRoot->transform();
    for (const char* prefix : {"", "Board/", "Board/Cell_0/", "Board/Cell_1/"})
      if (Transform* t = root->Find(prefix + path)) return t->gameObject();
    ADD_FAILURE() << "no object " << path;
    return nullptr;
  }
  template <class T>
  T* Get(const std::string& path) {
    GameObject* go = Obj(path);
    T* c = go ? go->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
};

}  // namespace tickle::test
