// Audio sources on a backend that only records: voices keep time on the game clock, one-shots
// mix over each other, volume changes reach the backend once per frame and only when they change.
#include "tests/engine/audio/audio_fixture.h"

namespace tickle::test {
namespace {

class Source : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    WriteClip("half", 0.51);  // 30 frames and a bit
    WriteClip("blip", 0.1);
    world->Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame();
  }
};

TEST_F(Source, PlaysForItsClipsLengthOrUntilStoppedWhenLooping) {
  AudioSource* once = MakeSource("Sounds/half");
  AudioSource* loop = MakeSource("Sounds/half", true);
  once->Play();
  loop->Play();
  Frames(30);
  EXPECT_TRUE(once->isPlaying());
  Frames(1);
  EXPECT_FALSE(once->isPlaying());
  Frames(120);
  EXPECT_TRUE(loop->isPlaying());
  loop->Stop();
  EXPECT_FALSE(loop->isPlaying());
  // A clip that ran out ends in the mixer by itself: only the looping one is stopped.
  EXPECT_EQ(calls, (std::vector<std::string>{"start 0 half 1", "start 1 half 1 loop", "stop 1"}));
}

TEST_F(Source, PlayRestartsTheClipAndDisablingOrDestroyingStopsEverything) {
  AudioSource* s = MakeSource("Sounds/half");
  s->Play();
  Frames(10);
  s->Play();
  Frames(25);
  EXPECT_TRUE(s->isPlaying());  // 25 frames into the second start
  s->PlayOneShot(Asset<AudioClip>("Sounds/blip"));
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->SetEnabled(true);
  s->Play();
  world->DestroyImmediate(s->gameObject());
  Frames(1);
  EXPECT_EQ(audio->PlayingCount(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"start 0 half 1", "stop 0", "start 0 half 1",
                                             "start 1 blip 1", "stop 0", "stop 1", "start 0 half 1",
                                             "stop 0"}));
}

TEST_F(Source, OneShotsMixOverEachOtherAndFollowTheSourcesVolume) {
  AudioSource* s = MakeSource();
  s->volume = 0.8f;
  const Asset<AudioClip> blip("Sounds/blip"), half("Sounds/half");
  s->PlayOneShot(blip, 0.5f);
  s->PlayOneShot(half, 1.0f);
  s->PlayOneShot(blip, 0.25f);
  EXPECT_EQ(audio->PlayingCount(), 3);
  world->Frame();
  s->volume = 0.4f;
  world->Frame();
  world->Frame();  // no change: nothing more reaches the backend
  EXPECT_EQ(calls,
            (std::vector<std::string>{"start 0 blip 0.4", "start 1 half 0.8", "start 2 blip 0.2",
                                      "volume 0 0.2", "volume 1 0.4", "volume 2 0.1"}));
  Frames(5);
  EXPECT_EQ(audio->PlayingCount(), 1);  // the blips are over
  EXPECT_TRUE(s->isPlaying());
  Frames(25);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Source, WhenEveryVoiceIsBusyTheOldestOneShotMakesRoom) {
  AudioSource* music = MakeSource("Sounds/blip", true);
  music->Play();
  AudioSource* s = MakeSource();
  const Asset<AudioClip> half("Sounds/half");
  for (int i = 0; i < AudioBackend::kVoices - 1; ++i) s->PlayOneShot(half);
  EXPECT_EQ(audio->PlayingCount(), AudioBackend::kVoices);
  calls.clear();
  s->PlayOneShot(Asset<AudioClip>("Sounds/blip"));
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 1", "start 1 blip 1"}));
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(Source, MuteSilencesEverySoundOfTheSourceWhileItKeepsTime) {
  AudioSource* s = MakeSource("Sounds/half");
  s->volume = 0.5f;
  s->mute = true;
  s->Play();
  s->PlayOneShot(Asset<AudioClip>("Sounds/blip"), 0.5f);
  Frames(10);
  EXPECT_TRUE(s->isPlaying());  // heard or not, the sound goes on
  s->mute = false;
  Frames(1);
  s->volume = 0.25f;  // a volume change while muted reaches the backend only as 0
  s->mute = true;
  Frames(25);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(calls, (std::vector<std::string>{"start 0 half 0", "start 1 blip 0", "volume 0 0.5", "volume 0 0"}));
}

TEST_F(Source, UnloadingAClipStopsItsVoicesAndTellsTheBackend) {
  AudioSource* a = MakeSource("Sounds/half", true);
  AudioSource* b = MakeSource("Sounds/blip", true);
  a->Play();
  b->Play();
  a->PlayOneShot(Asset<AudioClip>("Sounds/half"));
  calls.clear();
  audio->Unload(a->clip.Get());
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_EQ(calls, (std::vector<std::string>{"stop 0", "stop 2", "unload half"}));
}

TEST_F(Source, VoicesKeepTimeWhenGameTimeIsSlowedOrStopped) {
  AudioSource* s = MakeSource("Sounds/half");
  world->SetTimeScale(0);
  s->Play();
  Frames(31);
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace tickle::test
