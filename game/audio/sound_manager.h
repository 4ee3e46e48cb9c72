// SoundManager: the clips of the game flow. This least version names the clips it would play in
// the trace ("sound" records); the full manager with playlists, switches and sources replaces it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace tickle {

class SoundManager : public Component {
 public:
  static inline SoundManager* instance = nullptr;

  std::vector<std::string> listDialogWin{"dialog_win_1", "dialog_win_2", "dialog_win_3"};
  std::string hintButton = "hint_button";

  void Awake() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

  /// Writes a "sound" record for a clip started on `channel` ("effect", "music", "level").
  static void TraceClip(const std::string& clip, const std::string& channel);
  /// Plays one of the game's effect clips by its name in the sound manager ("tapToCell",
  /// "collectItem", "attackTroll", "switchTrapCollision", ...). Safe without a manager.
  static void PlaySfx(const std::string& clip);
  void ControlBGM();
  void PlayRandomDialogWin();
  void PlayHintButton() { TraceClip(hintButton, "effect"); }
};

}  // namespace tickle
