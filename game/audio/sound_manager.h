// SoundManager: the one audio component of the app. Two switches stored in preferences (effects,
// music); effects as one-shots on a shared source; background music picked at random from one of
// three playlists, changed with a 2 s fade-out / switch / fade-in; the music duck around the win
// jingle; and the level list's page sound and the draw sound on sources of their own. Every
// clip, list and source comes from the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/io/registered.h"

namespace tickle {

class AudioSource;

class SoundManager : public Component {
 public:
  static inline SoundManager* instance = nullptr;

  std::vector<Asset<AudioClip>> listMusicGamePlay;
  std::vector<Asset<AudioClip>> listMusicMainMenu;
  std::vector<Asset<AudioClip>> listMusicSelectLevel;

  Asset<AudioClip> hintButton, mainButton, playButton, sellecLevel, openSetting, closeSetting,
      collectItem, tapToCell, switchTrapCollision, attackTroll, balloonDestroy, balloonFlying;

  /// Volume of effects and music; 0.7 from the manager's first frame on.
  float volSound = 0.7f;

  bool SoundEnable() const { return soundEnable; }
  /// Sets the effects switch and stores it ("SoundKey").
  void SetSoundEnable(bool value);
  /// How a source outside the manager (the promo video's soundtrack) is heard: at volSound
  /// while effects are on, muted while they are off. Its owner applies it every frame.
  void MixVideoSound(AudioSource& source) const;
  bool MusicEnable() const { return musicEnable; }
  /// Sets the music switch and stores it ("MusicKey").
  void SetMusicEnable(bool value);

  /// Plays `audio` once on the effect source at volSound, mixed over other effects; nothing when
  /// effects are off or `audio` is empty.
  void PlayAudioClip(const Asset<AudioClip>& audio);
  /// Plays a uniformly random clip of `list` as PlayAudioClip does.
  void PlayRandomAudioClip(const std::vector<Asset<AudioClip>>& list);
  /// Changes the music to a random clip of `listBg`: at once when no track is set, else through
  /// the 2 s fade. Nothing when music is off.
  void PlayBackgroundSound(const std::vector<Asset<AudioClip>>& listBg);
  /// Fades the music out over 1 s and stops it; the silent source climbs back to full volume
  /// during the next second.
  void StopMusicSound();
  /// Main-menu music when music is on, else StopMusicSound.
  void UpdateSoundBG();
  /// Gameplay music when music is on, else StopMusicSound.
  void UpdateSoundBGPlay();
  /// ControlBGM, then a random win jingle.
  void PlayWin();
  /// A random lose jingle.
  void PlayLose();
  /// Starts the level list's page sound unless it is still playing (effects on only).
  void PlayNextPageLevel();
  /// Starts the draw sound unless it is still playing (effects on only).
  void PlayDraw();
  /// Ducks the music to silence over 1 s; 3 s after the call it ramps back up over 1 s.
  void ControlBGM();
  /// Music volume = volSound.
  void SoundBackground();
  /// volSound = 0.7, then SoundBackground.
  void UpdateVolume();
  /// Showing an ad neither mutes nor resumes game audio.
  void MuteSoundWhenAdsOpen() {}
  void PlaySoundWhenAdsClose() {}

  /// The music source's current track name, empty when none (for the trace and tests).
  std::string CurrentMusic() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  TICKLE_REGISTERED(SoundManager);
  friend struct SoundManagerRoutines;

  std::vector<Asset<AudioClip>> listDialogWin;
  std::vector<Asset<AudioClip>> listDialogLose;
  Ref<AudioSource> audioSource;
  Ref<AudioSource> backGroundSound;
  Ref<AudioSource> nextPageLevelAudioSource;
  Ref<AudioSource> drawAudioSource;
  bool soundEnable = true;
  bool musicEnable = true;
  RoutineHandle coFadeBackgroundSound;
  // Playlists already reported empty (one warning each).
  std::vector<const void*> reportedEmpty_;

  const Asset<AudioClip>* Pick(const std::vector<Asset<AudioClip>>& list, const char* what);
  void StartMusic(const Asset<AudioClip>& clip);
  void StopRunningFade();
  void PlayOwnClip(AudioSource* source);
};

/// Writes a "sound" trace record: `clip` started on `channel` ("effect", "music", "level").
void TraceSound(const std::string& clip, const char* channel);

}  // namespace tickle
