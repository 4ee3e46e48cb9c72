#include "game/audio/sound_manager.h"

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"

namespace tickle {

TICKLE_COMPONENT(SoundManager) {
  r.Field("listDialogWin", &SoundManager::listDialogWin);
  r.Field("hintButton", &SoundManager::hintButton);
}

void SoundManager::TraceClip(const std::string& clip, const std::string& channel) {
  Trace::Emit("sound", {{"clip", clip}, {"channel", channel}});
}

void SoundManager::PlaySfx(const std::string& clip) { TraceClip(clip, "effect"); }

void SoundManager::ControlBGM() { TraceClip("bgm_win", "music"); }

void SoundManager::PlayRandomDialogWin() {
  if (listDialogWin.empty()) return;
  int i = world().random().Range(0, int(listDialogWin.size()));
  TraceClip(listDialogWin[size_t(i)], "effect");
}

}  // namespace tickle
