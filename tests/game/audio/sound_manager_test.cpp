// The sound manager on the null backend: the music fade, stop, duck and switches frame by frame
// with exact volumes, the effects switch, one-shots and the page and draw sounds that never
// restart themselves while they play.
#include <functional>

#include "engine/audio/audio_system.h"
#include "tests/game/audio/sound_fixture.h"

namespace tickle::test {
namespace {

// Checks the sound manager's music volume frame by frame and its effects by their trace records.
// The music cases are data: each lists calls to make, volumes and tracks to expect at given steps,
// and the full list of "music" records. One parameterised test plays a case on the fixed clock,
// using the fixture's step both to time the calls and to stamp the records. The Sound tests cover
// the switches, one-shots, jingles, empty playlists and a second manager.
constexpr const char* kMenu = "musicMainMenu_1";
constexpr const char* kGame = "musicGamePlay_1";

// A call runs after its step's frame and before that step's checks, so a check at the same step
// sees its effect.
struct Call {
  int step;
  std::function<void(SoundManager&)> run;
};
struct Check {
  int step;
  float volume;
  const char* clip;  // the music source's track then ("" for none)
};
struct MusicCase {
  const char* name;
  bool musicFirst;  // the main-menu track plays (at once, at 0.7) before step 0
  std::vector<Call> calls;
  std::vector<Check> checks;
  // Compared whole and in order, so an extra or missing record fails the case as well.
  std::vector<std::string> records;  // "music" records with the step they came at
};

void ToGame(SoundManager& m) { m.PlayBackgroundSound(m.listMusicGamePlay); }
void ToMenu(SoundManager& m) { m.PlayBackgroundSound(m.listMusicMainMenu); }
// The track is cleared only once the fade-out ends, at step 61 for a call at 0, which is why a
// change at step 30 can still keep it.
void Stop(SoundManager& m) { m.StopMusicSound(); }
// Called at step 0, this is silent from step 60, holds until 179 and climbs from 180 (3 s * 60);
// step 210 is the 31st step up, 0.7 * 31 / 60 = 0.361667.
void Duck(SoundManager& m) { m.ControlBGM(); }
void MusicOff(SoundManager& m) {
  m.SetMusicEnable(false);
  ToGame(m);  // does nothing with music off
  // The switch alone is not what fades the music; this call starts the fade-out and stop.
  m.UpdateSoundBG();
}
void MusicOn(SoundManager& m) {
  m.SetMusicEnable(true);
  // With no track left to fade out, the menu music starts in this call at 0.7.
  m.UpdateSoundBG();
}

// Step i is read after i frames and the calls of step i. A 1 s half of a fade takes 61 frame
// steps of 1/60 s (the float sum of 60 steps falls just short of 1); then the switch (the new
// track starts at volume 0) and the fade-in's first step share a frame.
const MusicCase kMusicCases[] = {
    {"the first track starts at once without a fade", false,
     {{0, ToMenu}},
     {{0, 0.7f, kMenu}, {1, 0.7f, kMenu}},
     {"music start musicMainMenu_1 0.7 @0"}},
    {"a change fades out over 1 s, switches and fades in over 1 s", true,
     {{0, ToGame}},
     {{0, 0.688333f, kMenu}, {29, 0.35f, kMenu}, {60, 0, kMenu}, {61, 0.011667f, kGame},
      {90, 0.35f, kGame}, {121, 0.7f, kGame}, {122, 0.7f, kGame}},
     {"music start musicGamePlay_1 0 @61", "music fade_end musicGamePlay_1 0.7 @122"}},
    {"the same list still fades out and in and restarts the track", true,
     {{0, ToMenu}},
     {{30, 0.338333f, kMenu}, {61, 0.011667f, kMenu}, {122, 0.7f, kMenu}},
     {"music start musicMainMenu_1 0 @61", "music fade_end musicMainMenu_1 0.7 @122"}},
    {"a stop fades out, clears the track and climbs back to full volume silent", true,
     {{0, Stop}},
     {{0, 0.688333f, kMenu}, {60, 0, kMenu}, {61, 0.011667f, ""}, {122, 0.7f, ""}},
     {"music stop musicMainMenu_1 0 @61", "music fade_end  0.7 @122"}},
    {"a change during a fade cancels it and starts over from full volume", true,
     {{0, ToGame}, {30, ToMenu}},
     {{29, 0.35f, kMenu}, {30, 0.688333f, kMenu}, {90, 0, kMenu}, {91, 0.011667f, kMenu},
      {152, 0.7f, kMenu}},
     {"music start musicMainMenu_1 0 @91", "music fade_end musicMainMenu_1 0.7 @152"}},
    {"a change within 1 s of a stop cancels the stop: the track stays and switches", true,
     {{0, Stop}, {30, ToGame}},
     {{30, 0.688333f, kMenu}, {60, 0.338333f, kMenu}, {91, 0.011667f, kGame}, {152, 0.7f, kGame}},
     {"music start musicGamePlay_1 0 @91", "music fade_end musicGamePlay_1 0.7 @152"}},
    {"the win duck goes silent over 1 s and ramps back up 3 s after the call", true,
     {{0, Duck}},
     {{0, 0.688333f, kMenu}, {60, 0, kMenu}, {179, 0, kMenu}, {180, 0.011667f, kMenu},
      {210, 0.361667f, kMenu}, {240, 0.7f, kMenu}, {300, 0.7f, kMenu}},
     {"music duck_end musicMainMenu_1 0 @61", "music ramp_end musicMainMenu_1 0.7 @241"}},
    {"a change during the duck runs alongside it; the ramp ends at full volume", true,
     {{0, Duck}, {100, ToGame}},
     {{100, 0.688333f, kMenu}, {161, 0.011667f, kGame}, {200, 0.245f, kGame}, {241, 0.7f, kGame}},
     {"music duck_end musicMainMenu_1 0 @61", "music start musicGamePlay_1 0 @161",
      "music fade_end musicGamePlay_1 0.7 @222", "music ramp_end musicGamePlay_1 0.7 @241"}},
    {"music off: a change does nothing and the update fades out and stops", true,
     {{0, MusicOff}},
     {{0, 0.688333f, kMenu}, {61, 0.011667f, ""}, {122, 0.7f, ""}},
     {"music stop musicMainMenu_1 0 @61", "music fade_end  0.7 @122"}},
    {"music on again: main-menu music starts at once at full volume", true,
     {{0, MusicOff}, {130, MusicOn}},
     {{130, 0.7f, kMenu}},
     {"music stop musicMainMenu_1 0 @61", "music fade_end  0.7 @122", "music start musicMainMenu_1 0.7 @130"}},
};

class MusicVolume : public SoundFixture, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicVolume, FrameByFrame) {
  const MusicCase& c = GetParam();
  StartManager();
  if (c.musicFirst) ToMenu(*sm);
  // The opening track logs its own start, which is not part of the case's expected records.
  records.clear();
  int last = 0;
  // The run must reach the latest check and the latest call; a record expected at step 122 is
  // caught only if some check or call lies at 122 or later.
  for (const Check& k : c.checks) last = std::max(last, k.step);
  for (const Call& call : c.calls) last = std::max(last, call.step);
  // This is the fixture's field, not a local, so the sink stamps records with the current step.
  for (step = 0; step <= last; ++step) {
    // Step 0 has no frame: it shows what the calls do by themselves.
    if (step > 0) world->Frame();
    // A fade takes its first 1/60 s step inside the call, so a change at step 0 already reads 0.7
    // * 59 / 60 = 0.688333 there, and step 29, after 30 steps, reads 0.35.
    for (const Call& call : c.calls)
      if (call.step == step) call.run(*sm);
    for (const Check& k : c.checks) {
      if (k.step != step) continue;
      EXPECT_NEAR(music->volume, k.volume, 1e-5) << "step " << step;
      EXPECT_EQ(sm->CurrentMusic(), k.clip) << "step " << step;
      // A source must be playing exactly when a track is named; after a stop the volume climbs
      // back with nothing playing.
      EXPECT_EQ(music->isPlaying(), *k.clip != '\0') << "step " << step;
    }
  }
  std::vector<std::string> musicRecords;
  // The prefix test drops lines such as "sound musicMainMenu_1 music @0", which mention music but
  // are "sound" records.
  for (const std::string& r : records)
    if (r.rfind("music ", 0) == 0) musicRecords.push_back(r);
  EXPECT_EQ(musicRecords, c.records);
}

INSTANTIATE_TEST_SUITE_P(SoundManager, MusicVolume, ::testing::ValuesIn(kMusicCases),
                         [](const auto& info) {
                           // GoogleTest does not accept spaces or punctuation in these names, so
                           // only letters and digits are kept; case names must still differ after
                           // that.
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                           return n;
                         });

class Sound : public SoundFixture {};

TEST_F(Sound, TheSwitchesAreReadAtStartAndStoredWhenChanged) {
  // Stored after SetUp has cleared the preferences and before the manager starts, since the
  // switches are read at start.
  Preferences::Main().SetInt("SoundKey", 0);
  StartManager();
  EXPECT_FALSE(sm->SoundEnable());
  // No music value was stored, so the music switch starts on.
  EXPECT_TRUE(sm->MusicEnable());
  EXPECT_FLOAT_EQ(music->volume, 0.7f);  // from the first frame, whatever the scene said
  sm->SetSoundEnable(true);
  sm->SetMusicEnable(false);
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(Preferences::Main().GetInt("SoundKey", -1), 1);
  EXPECT_EQ(Preferences::Main().GetInt("MusicKey", -1), 0);
}

TEST_F(Sound, EffectsOffStartNoEffectButLeaveTheMusicAlone) {
  Preferences::Main().SetInt("SoundKey", 0);
  StartManager();
  ToMenu(*sm);
  sm->PlayAudioClip(sm->tapToCell);
  sm->PlayRandomAudioClip(sm->listMusicGamePlay);
  sm->PlayLose();
  sm->PlayNextPageLevel();
  sm->PlayDraw();
  // Both records come from the one ToMenu call; the five effect calls add nothing.
  EXPECT_EQ(records, (std::vector<std::string>{"sound musicMainMenu_1 music @0",
                                               "music start musicMainMenu_1 0.7 @0"}));
  EXPECT_FALSE(Source("Effects")->isPlaying());
  EXPECT_FALSE(Source("Page")->isPlaying());
}

TEST_F(Sound, OneShotsMixOverEachOtherAtTheEffectVolume) {
  StartManager();
  Asset<AudioClip> none;
  sm->PlayAudioClip(sm->tapToCell);
  sm->PlayAudioClip(sm->tapToCell);
  sm->PlayAudioClip(sm->collectItem);
  sm->PlayAudioClip(none);  // an absent clip does nothing
  // The same clip played twice counts as two voices: 2 + 1 = 3.
  EXPECT_EQ(world->GetSystem<AudioSystem>()->PlayingCount(), 3);
  EXPECT_EQ(records, (std::vector<std::string>{"sound tapToCell effect @0", "sound tapToCell effect @0",
                                               "sound collectItem effect @0"}));
}

TEST_F(Sound, PageAndDrawSoundsNeverRestartThemselvesWhilePlaying) {
  StartManager();
  // nextPage.wav lasts 0.16 s (10 frames and a bit), draw.wav 0.32 s.
  for (step = 0; step < 30; ++step) {
    // Asked for on each frame, yet a new start comes only when the last one has ended: 0.16 s is
    // 9.6 frames, so the page sound starts at 0, 10 and 20, and 0.32 s is 19.2 frames, so the draw
    // sound starts at 0 and 20.
    sm->PlayNextPageLevel();
    sm->PlayDraw();
    world->Frame();
  }
  EXPECT_EQ(records, (std::vector<std::string>{"sound nextPage effect @0", "sound draw effect @0",
                                               "sound nextPage effect @10", "sound nextPage effect @20",
                                               "sound draw effect @20"}));
}

TEST_F(Sound, WinDucksTheMusicAndPlaysAWinJingleLosePlaysALoseJingle) {
  StartManager();
  ToMenu(*sm);
  records.clear();
  sm->PlayWin();
  sm->PlayLose();
  // No frame has run: the duck lowers the volume within the call.
  EXPECT_LT(music->volume, 0.7f);
  // Each jingle list in the scene holds one clip, so the names are certain.
  EXPECT_EQ(records, (std::vector<std::string>{"sound dialogWin_1 effect @0", "sound dialogLose_2 effect @0"}));
}

TEST_F(Sound, AnEmptyPlaylistPlaysNothingWithOneWarning) {
  StartManager();
  // Capturing begins after the start, so warnings from loading the scene are not counted.
  LogCapture log;
  sm->PlayBackgroundSound(sm->listMusicSelectLevel);
  ToMenu(*sm);
  sm->PlayBackgroundSound(sm->listMusicSelectLevel);  // a track plays: it goes on
  // Longer than a full fade out and in (122 frames, about 2 s), so a stop begun by the empty list
  // would have cleared the track by now.
  world->RunFor(2.5);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "list is empty"));
  EXPECT_EQ(sm->CurrentMusic(), kMenu);
  EXPECT_FLOAT_EQ(music->volume, 0.7f);
}

TEST_F(Sound, ASecondManagerGoesAndTheFirstStays) {
  StartManager();
  auto t = Template::Compile(kSoundScene, "SoundScene2", "sound_scene.json");
  GameObject* second = t->Instantiate(*world);
  ASSERT_NE(second, nullptr);
  // Reads null once the object is destroyed, whereas the raw pointer must not be used after the
  // next frame.
  Ref<GameObject> alive(second);
  world->Frame();
  EXPECT_EQ(SoundManager::instance, sm);
  EXPECT_EQ(alive.get(), nullptr);
}

}  // namespace
}  // namespace tickle::test
