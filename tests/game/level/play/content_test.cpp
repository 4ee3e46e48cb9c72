// Every shipped template loads, and every registered type is declared consistently.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/log.h"
#include "engine/io/registry.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"
#include "engine/render/sprite_renderer.h"
#include "game/level/level.h"
#include "game/objects/pool.h"
#include "tests/game/level/play/level_fixture.h"

namespace tickle {
namespace {

// Loads the JSON templates under three asset folders, checks the component registry, then opens
// the shipped levels in the play scene to inspect what they contain. The plain tests need no
// world; the template test sets the resource root itself and unloads before and after, so it
// neither reads nor leaves cached templates. The PlayScene tests get their root, world and scene
// from LevelFixture.
TEST(Content, EveryShippedTemplateLoadsWithoutAnError) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(TICKLE_SOURCE_DIR) / "assets";
  Resources::UnloadAll();
  Resources::SetRoot(root);
  LogCapture log;
  int checked = 0;
  for (const char* folder : {"Scenes", "Prefabs", "Levels"}) {
    for (auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".json") continue;
      // Templates are asked for by their path below the root without the extension, so
      // assets/Levels/Level_1.json becomes "Levels/Level_1".
      std::string path = fs::relative(entry.path(), root).replace_extension().generic_string();
      EXPECT_NE(Resources::LoadTemplate(path), nullptr) << path;
      ++checked;
    }
  }
  // Without this, folders holding no JSON would let the test pass having loaded nothing.
  EXPECT_GT(checked, 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Stricter than the error count above: one captured line of whatever level fails the test and is
  // printed.
  for (auto& line : log.Lines()) ADD_FAILURE() << line.msg;
  Resources::UnloadAll();
}

TEST(Content, TheRegistryIsConsistent) {
  auto problems = ComponentRegistry::Check();
  for (auto& p : problems) ADD_FAILURE() << p;
}

using PlayScene = test::LevelFixture;

TEST_F(PlayScene, HasThePoolManagerThatLevelPoolsRegisterWith) {
  ASSERT_NE(ObjectPoolManager::instance, nullptr);
  EXPECT_EQ(ObjectPoolManager::instance->gameObject()->name(), "ObjectPoolManager");
}

TEST_F(PlayScene, EverySpeechBubbleShowsAPictureOfItsLevelsIdea) {
  namespace fs = std::filesystem;
  std::set<std::string> pictures;
  int levels = 0;
  // Counts up from 1 and ends at the first number without a file, so levels have to be numbered
  // without gaps to be covered.
  for (int n = 1; fs::exists(fs::path(TICKLE_SOURCE_DIR) / ("assets/Levels/Level_" + std::to_string(n) + ".json")); ++n) {
    Load(n);
    Transform* picture = level->talkObj ? level->talkObj->transform()->Find("Picture") : nullptr;
    ASSERT_NE(picture, nullptr) << "level " << n;
    SpriteRenderer* sprite = picture->gameObject()->GetComponent<SpriteRenderer>();
    ASSERT_NE(sprite, nullptr) << "level " << n;
    EXPECT_TRUE(fs::exists(fs::path(TICKLE_SOURCE_DIR) / ("assets/" + sprite->sprite + ".svg"))) << sprite->sprite;
    pictures.insert(sprite->sprite);
    ++levels;
  }
  EXPECT_GT(levels, 1);
  // The division drops the remainder: 9 levels give 4, so at least 5 different pictures are
  // needed.
  EXPECT_GT(pictures.size(), size_t(levels) / 2);  // not one picture for all
}

}  // namespace
}  // namespace tickle
