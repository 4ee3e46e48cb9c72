// Loading animation assets by path: caching, missing files, clip files shared by controllers.
#include <gtest/gtest.h>

#include "engine/anim/animation_assets.h"
#include "engine/core/log.h"
#include "tests/engine/anim/anim_fixture.h"

namespace tickle {
namespace {

// Loads animation files by path and compares the returned pointers to show that a file is read
// once and then shared. Root, resolver and cache are global to AnimationAssets, so each test
// starts by resetting them and ends by emptying the cache.
class AnimationAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing_anim::UseFixtureAssets(); }
  void TearDown() override { AnimationAssets::UnloadAll(); }
};

TEST_F(AnimationAssetsTest, LoadsOnceAndSharesClipFilesBetweenAssets) {
  auto walk = AnimationAssets::LoadClip("Animations/Test/Walk");
  ASSERT_TRUE(walk);
  // The path with and without its extension must lead to the same cache entry, not to a second
  // copy.
  EXPECT_EQ(AnimationAssets::LoadClip("Animations/Test/Walk.json"), walk);
  auto controller = AnimationAssets::LoadController("Animations/Test/Charactor");
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->animationClips()[1], walk) << "the state's clip file is the cached clip";
  EXPECT_EQ(AnimationAssets::LoadSkeletonData("Animations/Test/Lion")->FindAnimation("Walk"), walk);
}

TEST_F(AnimationAssetsTest, MissingFileIsReportedOnceAndLoadsAsNull) {
  LogCapture log;
  EXPECT_FALSE(AnimationAssets::LoadController("Animations/Test/Nope"));
  // The failure is remembered as well, so the second request returns null without another error
  // line.
  EXPECT_FALSE(AnimationAssets::LoadController("Animations/Test/Nope"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Animations/Test/Nope.json: cannot open file"));
}

TEST_F(AnimationAssetsTest, ResolverDecidesFileAndDisplayName) {
  // The first string is the file to open, the second the name shown in messages, which is why the
  // error below starts with content/ and not with the real path.
  AnimationAssets::SetResolver([](std::string_view path) {
    return AnimationFile{std::string(TICKLE_SOURCE_DIR) + "/tests/engine/anim/fixtures/" +
                             std::string(path) + ".json",
                         "content/" + std::string(path) + ".json"};
  });
  LogCapture log;
  EXPECT_TRUE(AnimationAssets::LoadClip("Animations/Test/Walk"));
  EXPECT_FALSE(AnimationAssets::LoadClip("Animations/Test/Gone"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "[anim] content/Animations/Test/Gone.json: cannot open"));
  AnimationAssets::SetResolver(nullptr);
}

}  // namespace
}  // namespace tickle
