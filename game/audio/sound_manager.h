// SoundManager: the clips of the game flow. This least version names the clips it would play in
// the trace ("sound" records, and "music" records for stops); the full manager with playlists,
// fades, switches and sources replaces it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace tickle {

class SoundManager : public Component {
 public:
  static inline SoundManager* instance = nullptr;

  std::vector<std::string> listDialogWin{"dialog_win_1", "dialog_win_2", "dialog_win_3"};
  std::vector<std::string> listMusicGamePlay{"music_gameplay"};
  std::vector<std::string> listMusicMainMenu{"music_menu"};
  std::vector<std::string> listMusicSelectLevel{"music_list"};
  std::string hintButton = "hint_button";
  std::string playButton = "play_button";
  std::string sellecLevel = "select_level";
  std::string openSetting = "open_setting";
  std::string closeSetting = "close_setting";
  std::string nextPageLevel = "next_page";
  /// Seconds the page sound plays (it never restarts itself meanwhile).
  float nextPageLevelSeconds = 0.6f;

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  /// The stored switches ("SoundKey", "MusicKey"; default on). Writing stores at once.
  static bool SoundEnable();
  static void SetSoundEnable(bool on);
  static bool MusicEnable();
  static void SetMusicEnable(bool on);

  /// Writes a "sound" record for a clip started on `channel` ("effect", "music", "level").
  static void TraceClip(const std::string& clip, const std::string& channel);
  /// Plays one of the game's effect clips by its name in the sound manager ("tapToCell",
  /// "collectItem", "attackTroll", "switchTrapCollision", ...). Safe without a manager.
  static void PlaySfx(const std::string& clip);
  /// An effect clip, when the sound switch is on.
  void PlayAudioClip(const std::string& clip);
  /// Music: a random clip of `listBg`, when the music switch is on.
  void PlayBackgroundSound(const std::vector<std::string>& listBg);
  void StopMusicSound();
  /// Main-menu music when the music switch is on, else the music stops.
  void UpdateSoundBG();
  /// The page sound of the level list, unless it is still playing.
  void PlayNextPageLevel();
  void ControlBGM();
  void PlayRandomDialogWin();
  void PlayHintButton() { TraceClip(hintButton, "effect"); }

 private:
  std::string playing_;
  double pageUntil_ = -1;
};

}  // namespace tickle
