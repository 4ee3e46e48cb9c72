// A play scene in a world of its own, over a temporary assets folder that holds the real play
// scene and small level templates, with the trace collected for assertions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/io/resources.h"
#include "engine/view/screen.h"
#include "game/core/game_controller.h"
#include "game/level/level.h"
#include "game/ui/ui_controller.h"
#include "sdk/simulated_sdks.h"

namespace tickle::test {

// Gives each test its own assets folder, simulated SDKs and world, and keeps every trace event as
// a record that can be counted. SetUp builds these from the folder upwards and TearDown takes them
// down with the world first, because resources, preferences, trace sinks and the screen size are
// shared by the whole process. A test then calls StartGame to bring up the play scene, works on
// the controller and queries the records through Count.
struct Record {
  std::string kind;
  std::vector<TraceField> fields;
  // Returns the first string, integer or bool stored under the key as text, for example 3 as "3"
  // and true as "true". A missing key and a value of another type both give an empty string.
  std::string Get(const std::string& key) const {
    for (auto& f : fields) {
      if (f.key != key) continue;
      if (auto* s = std::get_if<std::string>(&f.value)) return *s;
      if (auto* i = std::get_if<int64_t>(&f.value)) return std::to_string(*i);
      if (auto* b = std::get_if<bool>(&f.value)) return *b ? "true" : "false";
    }
    return {};
  }
};

// The least level: a Level with one (empty) hint step.
inline const char* kLevelTemplate = R"({"format_version": 1,
  "root": {"name": "Level", "components": [{"type": "Level", "fields": {"hints": [{"ref": "h"}]}}],
           "children": [{"name": "Hint_0", "id": "h", "active": false, "components": [{"type": "Hint"}]}]}})";

class GameFixture : public ::testing::Test {
 protected:
  // The default set leaves a gap from 5 to 49, which tests of missing levels depend on. A derived
  // fixture can pass other numbers.
  explicit GameFixture(std::vector<int> levels = {1, 2, 3, 4, 50}) : levels_(std::move(levels)) {}

  void SetUp() override {
    root_ = MakeTemporaryDir("tickle-assets");
    std::filesystem::create_directories(root_ / "Scenes");
    std::filesystem::create_directories(root_ / "Levels");
    // The real play scene and the screen prefabs it names.
    const std::filesystem::path shipped = std::filesystem::path(TICKLE_SOURCE_DIR) / "assets";
    std::filesystem::create_directories(root_ / "Prefabs");
    std::filesystem::copy_file(shipped / "Scenes/Play.json", root_ / "Scenes/Play.json");
    std::filesystem::copy(shipped / "Prefabs/UI", root_ / "Prefabs/UI", std::filesystem::copy_options::recursive);
    // These folders are linked, not copied, so writing below them would change the shipped files.
    // The scene and the UI prefabs are copies and may be overwritten.
    std::filesystem::create_directory_symlink(shipped / "Sounds", root_ / "Sounds");
    std::filesystem::create_directory_symlink(shipped / "CrossAds", root_ / "CrossAds");
    for (int n : levels_) WriteFile("Levels/Level_" + std::to_string(n) + ".json", kLevelTemplate);
    // Resources are kept by path relative to the root, so those loaded under an earlier root have
    // to go before the root changes.
    Resources::UnloadAll();
    Resources::SetRoot(root_);
    Preferences::Main().DeleteAll();
    // Added before the world exists, so events from its very start are recorded. The sink holds a
    // pointer to this fixture and must be removed before the fixture dies.
    sink_ = Trace::AddSink([this](std::string_view kind, const std::vector<TraceField>& f) {
      records.push_back({std::string(kind), f});
    });
    sdks = std::make_unique<sdk::SimulatedSdks>(sdk::SimulatedSdksOptions{});
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    // The hook holds a plain pointer to the SDKs' clock and hands it the world's time at each
    // frame, so the SDKs must exist before the world and outlive it.
    world->SetBeginFrameHook([clock = &sdks->clock()](double now) { clock->Advance(now); });
  }

  void TearDown() override {
    // The world goes first because its frame hook points into the SDKs. The sink is removed after
    // both, so whatever they trace while shutting down still has a receiver.
    world.reset();
    sdks.reset();
    Trace::RemoveSink(sink_);
    Resources::UnloadAll();
    Preferences::Main().DeleteAll();
    Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight);
    std::error_code ec;
    // Symbolic links are removed without following them, so the shipped folders stay. With an
    // error code passed, a failed deletion does not throw.
    std::filesystem::remove_all(root_, ec);
  }

  // Replaces a file that already exists. The folder must be there already, since opening a stream
  // creates none and a failure goes unreported.
  void WriteFile(const std::string& rel, const std::string& text) {
    std::ofstream(root_ / rel) << text;
  }

  /// Instantiates the play scene and runs its first frame.
  void StartGame() {
    // A failed ASSERT here only returns from StartGame; the calling test goes on.
    ASSERT_NE(Resources::Instantiate("Scenes/Play", nullptr), nullptr);
    world->Frame();
    ASSERT_NE(GameController::instance, nullptr);
  }

  // Valid only after StartGame has brought up the scene, as the pointer is not checked.
  GameController& gc() { return *GameController::instance; }
  // Without a key every record of the kind counts; with one, its text must equal value.
  // Count("hint") takes all hint records, Count("hint", "action", "show") only those showing one.
  int Count(const std::string& kind, const std::string& key = {}, const std::string& value = {}) const {
    int n = 0;
    for (auto& r : records)
      if (r.kind == kind && (key.empty() || r.Get(key) == value)) ++n;
    return n;
  }

  std::unique_ptr<sdk::SimulatedSdks> sdks;  // the services' SDKs, on the world's clock
  std::unique_ptr<World> world;
  // Neither SetUp nor TearDown empties this, so a test that restarts the fixture keeps the earlier
  // records unless it clears them.
  std::vector<Record> records;

 private:
  std::vector<int> levels_;
  std::filesystem::path root_;
  int sink_ = 0;
};

}  // namespace tickle::test
