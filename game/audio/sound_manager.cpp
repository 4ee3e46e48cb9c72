#include "game/audio/sound_manager.h"

#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "game/core/section_settings.h"

namespace tickle {

TICKLE_COMPONENT(SoundManager) {
  r.Field("listDialogWin", &SoundManager::listDialogWin);
  r.Field("listMusicGamePlay", &SoundManager::listMusicGamePlay);
  r.Field("listMusicMainMenu", &SoundManager::listMusicMainMenu);
  r.Field("listMusicSelectLevel", &SoundManager::listMusicSelectLevel);
  r.Field("hintButton", &SoundManager::hintButton);
  r.Field("playButton", &SoundManager::playButton);
  r.Field("sellecLevel", &SoundManager::sellecLevel);
  r.Field("openSetting", &SoundManager::openSetting);
  r.Field("closeSetting", &SoundManager::closeSetting);
  r.Field("nextPageLevel", &SoundManager::nextPageLevel);
}

bool SoundManager::SoundEnable() { return SectionSettings::SoundEnable(); }
void SoundManager::SetSoundEnable(bool on) { SectionSettings::SetSoundEnable(on); }
bool SoundManager::MusicEnable() { return SectionSettings::MusicEnable(); }
void SoundManager::SetMusicEnable(bool on) { SectionSettings::SetMusicEnable(on); }

void SoundManager::TraceClip(const std::string& clip, const std::string& channel) {
  if (!Trace::Enabled()) return;
  Trace::Emit("sound", {{"clip", clip}, {"channel", channel}});
}

void SoundManager::PlaySfx(const std::string& clip) { TraceClip(clip, "effect"); }

void SoundManager::PlayAudioClip(const std::string& clip) {
  if (SoundEnable() && !clip.empty()) TraceClip(clip, "effect");
}

void SoundManager::PlayBackgroundSound(const std::vector<std::string>& listBg) {
  if (!MusicEnable() || listBg.empty()) return;
  playing_ = listBg[size_t(world().random().Range(0, int(listBg.size())))];
  TraceClip(playing_, "music");
}

void SoundManager::StopMusicSound() {
  if (playing_.empty()) return;
  Trace::Emit("music", {{"action", "stop"}, {"clip", playing_}, {"volume", 0.0}});
  playing_.clear();
}

void SoundManager::UpdateSoundBG() {
  if (MusicEnable())
    PlayBackgroundSound(listMusicMainMenu);
  else
    StopMusicSound();
}

void SoundManager::PlayNextPageLevel() {
  if (!SoundEnable() || world().timeExact() < pageUntil_) return;
  pageUntil_ = world().timeExact() + nextPageLevelSeconds;
  TraceClip(nextPageLevel, "effect");
}

void SoundManager::ControlBGM() { TraceClip("bgm_win", "music"); }

void SoundManager::PlayRandomDialogWin() {
  if (listDialogWin.empty()) return;
  int i = world().random().Range(0, int(listDialogWin.size()));
  TraceClip(listDialogWin[size_t(i)], "effect");
}

}  // namespace tickle
