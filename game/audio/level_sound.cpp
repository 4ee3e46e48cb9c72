/*
 * Three components that turn level events into sound. The win jingle plays on the level's own
 * audio source, while the other two hand their clip to SoundManager::instance, which checks the
 * effects switch and sets the volume. The trigger component also follows OnSwap events to show or
 * hide its own object.
 */
#include "game/audio/level_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/io/registry.h"
#include "engine/physics/collider.h"
#include "game/audio/sound_manager.h"
#include "game/core/event_dispacher.h"
#include "game/core/game_controller.h"
#include "game/core/section_settings.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/charactor.h"
#include "game/level/level.h"

namespace tickle {

TICKLE_COMPONENT(LevelSound) {
  r.Field("win", &LevelSound::win);
}

TICKLE_COMPONENT(PlaySoundWhenTrigger) {
  r.Field("audioClip", &PlaySoundWhenTrigger::audioClip);
  r.Field("parentCell", &PlaySoundWhenTrigger::parentCell);
}

TICKLE_COMPONENT(ImpactPlayAudio) {
  r.Field("soundPlay", &ImpactPlayAudio::soundPlay);
}

void LevelSound::Start() {
  audioSource = gameObject()->GetComponent<AudioSource>();
}

// Without a manager the stored preference decides. The second source lookup covers a call that
// comes before Start.
void LevelSound::PlayWinSound() {
  const SoundManager* sound = SoundManager::instance;
  if (!(sound ? sound->SoundEnable() : SectionSettings::SoundEnable())) return;
  if (!audioSource) audioSource = gameObject()->GetComponent<AudioSource>();
  AudioSource* source = audioSource.get();
  if (!source || win.empty()) return;
  source->clip = win;
  source->Play();
  TraceSound(win.get() ? win->name : win.path(), "level");
}

void PlaySoundWhenTrigger::Start() {
  EventDispacher<>::AddListener(EventName::OnSwap,
                                Callback<>(this, &PlaySoundWhenTrigger::OnSwapCell));
  // Dispatch reaches only listeners already added, so the initial state is set by hand.
  OnSwapCell();
}

// The callback built here equals the one from Start because target and method match. Without the
// removal its entry would stay in the static table.
void PlaySoundWhenTrigger::OnDestroy() {
  EventDispacher<>::RemoveListener(EventName::OnSwap,
                                   Callback<>(this, &PlaySoundWhenTrigger::OnSwapCell));
}

// The event table ignores the active state, so a hidden object still hears the next swap and can
// show itself again. Without a board the state stays as it is.
void PlaySoundWhenTrigger::OnSwapCell() {
  GameController* gc = GameController::instance;
  Level* level = gc ? gc->currentLevel.get() : nullptr;
  Board* board = level ? level->board.get() : nullptr;
  if (!board) return;
  gameObject()->SetActive(!board->IsFloorCell(parentCell.get()));
}

void PlaySoundWhenTrigger::OnTriggerEnter(Collider* other) {
  if (!other) return;
  Charactor* hero = other->gameObject()->GetComponent<Charactor>();
  if (!hero || hero->_balloonConected) return;
  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(audioClip);
}

void ImpactPlayAudio::OnEnable() {
  if (SoundManager* sound = SoundManager::instance) sound->PlayAudioClip(soundPlay);
}

}  // namespace tickle
