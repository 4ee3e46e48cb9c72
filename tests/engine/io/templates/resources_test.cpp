// Resources: the assets root, the cache (parsed once, unloaded when unused) and loaders plugged
// in for other asset types.
#include "engine/io/resources.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/io/templates/fixtures.h"

namespace tickle::fixture {
namespace {

// Exercises the resource cache with templates and with a second asset type whose loader the
// fixture plugs in. The loader counts its calls in `loads_`, which lets a test tell a cached
// answer from a fresh load. TextUser has a field of that asset type, so compiling a template that
// uses it loads text assets too. The tests go from path lookup through sharing and unloading to
// files that are missing or do not load.
struct TextAsset {
  std::string text;
};

class TextUser : public Component {
 public:
  Asset<TextAsset> text;
};
TICKLE_COMPONENT(TextUser) {
  r.Field("text", &TextUser::text);
}

class ResourcesCache : public AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    loads_ = 0;
    // The loader captures this fixture object, and GoogleTest makes a new one for each test, so it
    // has to be registered again every time.
    Resources::RegisterLoader<TextAsset>(
        {".txt", ".text"}, [this](const AssetFile& f) -> std::shared_ptr<const TextAsset> {
          // Counted before the check for a broken path, so failed loads count too.
          ++loads_;
          if (f.path.find("broken") != std::string::npos) {
            Log::Error("[resources] " + f.display + ": unreadable");
            return nullptr;
          }
          // Stores the path, not the file's contents, so a test can see from the text which path
          // was loaded.
          return std::make_shared<TextAsset>(TextAsset{f.path});
        });
  }
  int loads_ = 0;
};

const char* kThing = R"({"format_version": 1, "root": {"name": "Thing"}})";

TEST_F(ResourcesCache, PathsMapToJsonFilesUnderTheRoot) {
  EXPECT_EQ(Resources::Root(), root_);
  EXPECT_EQ(Resources::FilePath("Levels/Level_7", ".json"), root_ / "Levels/Level_7.json");
  Write("Levels/Level_7.json", kThing);
  auto t = Resources::LoadTemplate("Levels/Level_7");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->path(), "Levels/Level_7");
  EXPECT_EQ(t->name(), "Thing");
}

TEST_F(ResourcesCache, TemplatesAreParsedOnceAndCached) {
  Write("Prefabs/Thing.json", kThing);
  auto first = Resources::LoadTemplate("Prefabs/Thing");
  ASSERT_NE(first, nullptr);
  // Rewriting the file makes a second parse visible: it would give the name Changed.
  Write("Prefabs/Thing.json", R"({"format_version": 1, "root": {"name": "Changed"}})");
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Thing"), first);
  EXPECT_EQ(Resources::Load<Template>("Prefabs/Thing"), first);
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Thing")->name(), "Thing");
}

TEST_F(ResourcesCache, UnloadUnusedReleasesWhatNothingHolds) {
  Write("Prefabs/Held.json", kThing);
  Write("Prefabs/Dropped.json", kThing);
  Write("Notes/a.txt", "a");
  Write("Prefabs/User.json", R"({"format_version": 1, "root": {"name": "U", "components": [
    {"type": "TextUser", "fields": {"text": "Notes/a"}}]}})");
  auto held = Resources::LoadTemplate("Prefabs/Held");
  // The pointers returned here and on the next line are dropped at once, leaving these templates
  // to the cache, while `held` keeps the first in use.
  ASSERT_NE(Resources::LoadTemplate("Prefabs/Dropped"), nullptr);
  ASSERT_NE(Resources::LoadTemplate("Prefabs/User"), nullptr);
  EXPECT_EQ(Resources::LoadedCount(), 4u);  // three templates and the text the user holds

  // The user template goes, and with it the text only it held.
  EXPECT_EQ(Resources::UnloadUnused(), 3u);
  // The three released are Dropped, User and Notes/a. The text becomes unused only when User goes,
  // so releasing just what was unused at the start would give 2.
  EXPECT_TRUE(Resources::IsLoaded(typeid(Template), "Prefabs/Held"));
  EXPECT_FALSE(Resources::IsLoaded(typeid(Template), "Prefabs/Dropped"));
  EXPECT_FALSE(Resources::IsLoaded(typeid(TextAsset), "Notes/a"));
  EXPECT_EQ(Resources::LoadedCount(), 1u);

  // Loading again after an unload reads the file anew.
  Write("Prefabs/Dropped.json", R"({"format_version": 1, "root": {"name": "Again"}})");
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/Dropped")->name(), "Again");
}

TEST_F(ResourcesCache, PluggedLoadersServeAssetFields) {
  Write("Notes/a.txt", "a");
  Write("Notes/b.text", "b");
  auto t = Compile(OneObject(R"([{"type": "TextUser", "fields": {"text": "Notes/a"}},
                                 {"type": "TextUser", "fields": {"text": "Notes/b"}},
                                 {"type": "TextUser", "fields": {"text": "Notes/a.txt"}}])"));
  ASSERT_NE(t, nullptr);
  // Three fields but two files: `Notes/a` and `Notes/a.txt` lead to the same one.
  EXPECT_EQ(loads_, 2);  // loaded while compiling, once per file
  GameObject* root = t->Instantiate(*world_);
  auto users = root->GetComponents<TextUser>();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0]->text->text, "Notes/a");
  EXPECT_EQ(users[1]->text->text, "Notes/b");
  // The handle keeps the path as written, although the asset behind it is the one shared with the
  // first user.
  EXPECT_EQ(users[2]->text.path(), "Notes/a.txt");
  EXPECT_EQ(Resources::Load<TextAsset>("Notes/a").get(), users[0]->text.get());
  EXPECT_EQ(users[2]->text.get(), users[0]->text.get());
}

TEST_F(ResourcesCache, MissingOrBrokenAssetsAreErrorsAndNotCached) {
  Write("Notes/broken.txt", "");
  LogCapture capture;
  EXPECT_EQ(Resources::Load<TextAsset>("Notes/none"), nullptr);
  // With no file found, the error names a candidate for both registered extensions.
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Notes/none.txt, "));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Notes/none.text: no such file"));
  EXPECT_EQ(Resources::Load<TextAsset>("Notes/broken"), nullptr);
  EXPECT_EQ(Resources::Load<TextAsset>("Notes/broken"), nullptr);
  // Both requests for Notes/broken ran the loader, so the failure was not remembered. Notes/none
  // has no file, so it never got that far.
  EXPECT_EQ(loads_, 2);
  EXPECT_EQ(Resources::LoadTemplate("Prefabs/None"), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "[template] "));
  EXPECT_EQ(Resources::LoadedCount(), 0u);

  const size_t live = Object::LiveCount();
  // A missing asset and one whose loader returns null both fail the compile, but with different
  // messages, checked below.
  EXPECT_EQ(Compile(OneObject(R"([{"type": "TextUser", "fields": {"text": "Notes/none"}}])")),
            nullptr);
  EXPECT_EQ(Compile(OneObject(R"([{"type": "TextUser", "fields": {"text": "Notes/broken"}}])")),
            nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error,
                               "object \"Root\" > component \"TextUser\" > field \"text\": no "
                               "TextAsset asset \"Notes/none\""));
  EXPECT_TRUE(capture.Contains(LogLevel::Error,
                               "component \"TextUser\" > field \"text\": asset \"Notes/broken\" "
                               "does not load"));
  EXPECT_EQ(Object::LiveCount(), live);
}

TEST_F(ResourcesCache, InstantiatingAMissingTemplateCreatesNothing) {
  LogCapture capture;
  const size_t live = Object::LiveCount();
  EXPECT_EQ(Resources::Instantiate("Levels/Level_99"), nullptr);
  EXPECT_EQ(Instantiate(Asset<Template>("Levels/Level_99")), nullptr);
  EXPECT_EQ(Object::LiveCount(), live);
  // One error per attempt: asking by path and asking through an asset handle add up to 2.
  EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace tickle::fixture
