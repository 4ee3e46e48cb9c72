// A sound manager of its own in a world on the fixed clock, over the shipped sounds, with its
// four sources and the "sound" and "music" records collected (each with the step it came at).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/preferences.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"
#include "game/audio/sound_manager.h"

namespace tickle::test {

// Runs a real SoundManager on a small scene compiled from JSON, so tests can compare exact volumes
// and trace records. SetUp clears shared state, attaches the trace sink and creates the world; a
// test may then store preferences before StartManager instantiates the scene. The "ref" entries
// tie the manager's fields to the child sources by id. Records are stamped with the step that the
// test itself advances.
inline const char* kSoundScene = R"({"format_version": 1, "root": {"name": "Sound",
  "components": [{"type": "SoundManager", "fields": {
    "listMusicMainMenu": ["Sounds/musicMainMenu_1"], "listMusicGamePlay": ["Sounds/musicGamePlay_1"],
    "listMusicSelectLevel": [], "listDialogWin": ["Sounds/dialogWin_1"], "listDialogLose": ["Sounds/dialogLose_2"],
    "audioSource": {"ref": "fx"}, "backGroundSound": {"ref": "music"},
    "nextPageLevelAudioSource": {"ref": "page"}, "drawAudioSource": {"ref": "draw"},
    "tapToCell": "Sounds/tapToCell", "collectItem": "Sounds/collectItem"}}],
  "children": [
    {"name": "Effects", "components": [{"type": "AudioSource", "id": "fx"}]},
    {"name": "Music", "components": [{"type": "AudioSource", "id": "music", "fields": {"loop": true}}]},
    {"name": "Page", "components": [{"type": "AudioSource", "id": "page", "fields": {"clip": "Sounds/nextPage"}}]},
    {"name": "Draw", "components": [{"type": "AudioSource", "id": "draw", "fields": {"clip": "Sounds/draw"}}]}]}})";

class SoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::UnloadAll();
    Resources::SetRoot(std::filesystem::path(TICKLE_SOURCE_DIR) / "assets");
    Preferences::Main().DeleteAll();
    sink_ = Trace::AddSink([this](std::string_view kind, const std::vector<TraceField>& fields) {
      if (kind != "sound" && kind != "music") return;
      std::string line(kind);
      for (auto& f : fields) {
        // Strings and doubles are appended in field order and other types are skipped; an empty
        // string still adds its space, hence two spaces in "music fade_end  0.7".
        if (auto* s = std::get_if<std::string>(&f.value)) line += " " + *s;
        if (auto* d = std::get_if<double>(&f.value)) line += " " + FormatVolume(*d);
      }
      records.push_back(line + " @" + std::to_string(step));
    });
    world = std::make_unique<World>();
    world->SetFixedClock(true);
  }
  void TearDown() override {
    // The world goes first, while the sink and the loaded clips it may use are still there.
    world.reset();
    Trace::RemoveSink(sink_);
    Resources::UnloadAll();
    Preferences::Main().DeleteAll();
  }

  /// Creates the manager and runs its first frame.
  void StartManager() {
    auto t = Template::Compile(kSoundScene, "SoundScene", "sound_scene.json");
    ASSERT_NE(t, nullptr);
    root = t->Instantiate(*world);
    world->Frame();
    sm = SoundManager::instance;
    ASSERT_NE(sm, nullptr);
    music = Source("Music");
  }
  // The name must be that of a child in kSoundScene, as the lookup is dereferenced directly.
  AudioSource* Source(const std::string& name) {
    return root->transform()->Find(name)->gameObject()->GetComponent<AudioSource>();
  }
  static std::string FormatVolume(double v) {
    char s[32];
    // Six significant digits hide float noise: 0.7f widened to double prints as 0.7.
    std::snprintf(s, sizeof s, "%g", v);
    return s;
  }

  std::unique_ptr<World> world;
  // These pointers refer to objects in the world and are not valid after TearDown resets it.
  GameObject* root = nullptr;
  SoundManager* sm = nullptr;
  AudioSource* music = nullptr;
  std::vector<std::string> records;
  // Frames do not advance this; a test that leaves it alone gets "@0" on its records.
  int step = 0;

 private:
  int sink_ = 0;
};

}  // namespace tickle::test
