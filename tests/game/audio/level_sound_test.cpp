// The small sound components in a real level: the level's own win sound, a sound each time an
// object turns active, and a trigger that sounds for the character and hides on the floor row.
#include "game/audio/level_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "game/audio/sound_manager.h"
#include "tests/game/level/play/level_fixture.h"

namespace tickle::test {
namespace {

class LevelSounds : public LevelFixture {
 protected:
  GameObject* Child(const std::string& name, Transform* parent) {
    return world->CreateGameObject(name, parent);
  }
};

TEST_F(LevelSounds, TheLevelsWinSoundPlaysOnItsOwnSourceWhenEffectsAreOn) {
  Load(1);
  GameObject* go = Child("LevelSound", level->transform());
  auto* source = go->AddComponent<AudioSource>();
  source->volume = 0.5f;
  auto* sound = go->AddComponent<LevelSound>();
  sound->win = Asset<AudioClip>("Sounds/dialogWin_2");
  world->Frame();
  SoundManager::instance->SetSoundEnable(false);
  sound->PlayWinSound();
  EXPECT_EQ(Count("sound dialogWin_2 level"), 0);
  SoundManager::instance->SetSoundEnable(true);
  sound->PlayWinSound();
  EXPECT_EQ(Count("sound dialogWin_2 level"), 1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->volume, 0.5f);  // its own volume, not the manager's
}

TEST_F(LevelSounds, AnImpactSoundPlaysEachTimeItsObjectTurnsActive) {
  Load(1);
  GameObject* go = Child("Impact", level->transform());
  go->SetActive(false);
  go->AddComponent<ImpactPlayAudio>()->soundPlay = SoundManager::instance->tapToCell;
  const int before = Count("sound tapToCell effect");
  go->SetActive(true);
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(Count("sound tapToCell effect") - before, 2);
}

TEST_F(LevelSounds, ATriggerSoundsForTheCharactorOffABalloonAndHidesOnTheFloorRow) {
  Load(1);
  Cell* up = nullptr;
  Cell* floor = nullptr;
  for (auto& c : level->board->cells) {
    if (level->board->IsFloorCell(c.get())) {
      if (!floor) floor = c.get();
    } else if (!up) {
      up = c.get();
    }
  }
  ASSERT_NE(up, nullptr);
  ASSERT_NE(floor, nullptr);
  GameObject* bell = Child("Bell", up->transform());
  auto* trigger = bell->AddComponent<PlaySoundWhenTrigger>();
  trigger->parentCell = up;
  trigger->audioClip = SoundManager::instance->collectItem;
  world->Frame();
  EXPECT_TRUE(bell->activeSelf());

  Collider* hero = Hero().gameObject()->GetComponent<Collider>();
  ASSERT_NE(hero, nullptr);
  const int before = Count("sound collectItem effect");
  trigger->OnTriggerEnter(hero);
  Hero()._balloonConected = true;
  trigger->OnTriggerEnter(hero);
  Hero()._balloonConected = false;
  EXPECT_EQ(Count("sound collectItem effect") - before, 1);

  level->board->Swap(up, floor);  // the bell's cell goes down to the floor row
  EXPECT_FALSE(bell->activeSelf());
  level->board->Swap(up, floor);
  EXPECT_TRUE(bell->activeSelf());
}

}  // namespace
}  // namespace tickle::test
