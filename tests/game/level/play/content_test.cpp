// Every shipped template loads, and every registered type is declared consistently.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/registry.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"
#include "game/objects/pool.h"
#include "tests/game/level/play/level_fixture.h"

namespace tickle {
namespace {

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
      std::string path = fs::relative(entry.path(), root).replace_extension().generic_string();
      EXPECT_NE(Resources::LoadTemplate(path), nullptr) << path;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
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

}  // namespace
}  // namespace tickle
