/*
 * Plays the app's effects and background music and moves the music volume over time. Effects pass
 * the effects switch and go to a shared source or to a source of their own. Music changes run as
 * one fade routine that swaps or stops the track at the silent midpoint, and its handle is kept so
 * that a newer request replaces it. The win duck uses separate routines that write the same
 * volume.
 */
#include "game/audio/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/io/registry.h"
#include "game/core/section_settings.h"
#include "game/core/utility.h"

namespace tickle {

TICKLE_COMPONENT(SoundManager) {
  r.Field("listMusicGamePlay", &SoundManager::listMusicGamePlay);
  r.Field("listMusicMainMenu", &SoundManager::listMusicMainMenu);
  r.Field("listMusicSelectLevel", &SoundManager::listMusicSelectLevel);
  r.Field("listDialogWin", &SoundManager::listDialogWin);
  r.Field("listDialogLose", &SoundManager::listDialogLose);
  r.Field("audioSource", &SoundManager::audioSource);
  r.Field("backGroundSound", &SoundManager::backGroundSound);
  r.Field("nextPageLevelAudioSource", &SoundManager::nextPageLevelAudioSource);
  r.Field("drawAudioSource", &SoundManager::drawAudioSource);
  r.Field("hintButton", &SoundManager::hintButton);
  r.Field("mainButton", &SoundManager::mainButton);
  r.Field("playButton", &SoundManager::playButton);
  r.Field("sellecLevel", &SoundManager::sellecLevel);
  r.Field("openSetting", &SoundManager::openSetting);
  r.Field("closeSetting", &SoundManager::closeSetting);
  r.Field("collectItem", &SoundManager::collectItem);
  r.Field("tapToCell", &SoundManager::tapToCell);
  r.Field("switchTrapCollision", &SoundManager::switchTrapCollision);
  r.Field("attackTroll", &SoundManager::attackTroll);
  r.Field("balloonDestroy", &SoundManager::balloonDestroy);
  r.Field("balloonFlying", &SoundManager::balloonFlying);
  r.Field("volSound", &SoundManager::volSound);
}

namespace {

std::string ClipName(const Asset<AudioClip>& clip) {
  if (const AudioClip* c = clip.get()) return c->name;
  return clip.path();
}

float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}

void TraceMusic(const char* action, const AudioSource* source) {
  // Skips building the record while tracing is off.
  if (!Trace::Enabled()) return;
  // Rounding to four decimals keeps float noise out of the trace: 0.7f, which widens to about
  // 0.69999999, is written as 0.7.
  Trace::Emit("music", {{"action", action},
                        {"clip", source ? ClipName(source->clip) : std::string()},
                        {"volume", source ? std::round(double(source->volume) * 1e4) / 1e4 : 0.0}});
}

}  // namespace

void TraceSound(const std::string& clip, const char* channel) {
  Trace::Emit("sound", {{"clip", clip}, {"channel", channel}});
}

// The music's timed steps: frame-stepped routines hosted on the manager ("delta" is the frame's
// scaled time step). Each writes the music volume directly, so a fade and a duck that overlap
// both move it, frame by frame, in the order they were started.
struct SoundManagerRoutines {
  // With a duration of 2 each half lasts 1 s. Levels are computed from volSound and not from the
  // source's current volume. The source is fetched again at each step because it may be gone after
  // a wait.
  static Routine IEFadeInSound(SoundManager* m, Ref<AudioSource> source, float duration,
                               std::function<void()> callback) {
    const float half = duration * 0.5f;
    float t = 0;
    while (t < half) {
      t += m->world().deltaTime();
      if (AudioSource* s = source.get()) s->volume = m->volSound * (1 - Clamp01(t / half));
      co_await NextFrame();
    }
    if (AudioSource* s = source.get()) s->volume = 0;
    // Runs at volume 0, so a track switch or stop made here is not heard as a cut.
    if (callback) callback();
    t = 0;
    // The fade-in's first step follows in the same frame.
    while (t < half) {
      t += m->world().deltaTime();
      if (AudioSource* s = source.get()) s->volume = m->volSound * Clamp01(t / half);
      co_await NextFrame();
    }
    if (AudioSource* s = source.get()) s->volume = 0.7f;
    // Marks that no fade is running, so StopRunningFade has nothing to stop.
    m->coFadeBackgroundSound = {};
    TraceMusic("fade_end", source.get());
  }

  // The win duck: down to silence over 1 s (`up` false), or back up to volSound (`up` true).
  static Routine Ramp(SoundManager* m, Ref<AudioSource> source, bool up) {
    // With volSound 0.7 and steps of 0.25 s, the way down gives 0.525, 0.35, 0.175 and 0. The
    // clamp makes the last step land exactly on the end value even when a long frame overshoots.
    float t = 0;
    while (t < 1.0f) {
      t += m->world().deltaTime();
      if (AudioSource* s = source.get())
        s->volume = m->volSound * (up ? Clamp01(t) : 1 - Clamp01(t));
      co_await NextFrame();
    }
    TraceMusic(up ? "ramp_end" : "duck_end", source.get());
  }
};

void SoundManager::Awake() {
  // The first manager claims the static pointer. A later one destroys its own object and leaves
  // the pointer alone.
  if (!instance) {
    instance = this;
  } else if (instance != this) {
    Destroy(gameObject());
  }
  soundEnable = SectionSettings::SoundEnable();
  musicEnable = SectionSettings::MusicEnable();
}

void SoundManager::Start() {
  volSound = 0.7f;
  if (AudioSource* bg = backGroundSound.get()) bg->volume = 0.7f;
  // A real device decodes every clip now rather than in the middle of play.
  AudioSystem* audio = world().System<AudioSystem>();
  for (auto* list : {&listMusicGamePlay, &listMusicMainMenu, &listMusicSelectLevel, &listDialogWin,
                     &listDialogLose})
    for (const auto& clip : *list) audio->Prepare(clip.Get());
  for (auto* clip : {&hintButton, &mainButton, &playButton, &sellecLevel, &openSetting,
                     &closeSetting, &collectItem, &tapToCell, &switchTrapCollision, &attackTroll,
                     &balloonDestroy, &balloonFlying})
    audio->Prepare(clip->Get());
  // These two clips are set on their sources and not in fields of the manager, so they are reached
  // through the source.
  for (auto* source : {&nextPageLevelAudioSource, &drawAudioSource})
    if (AudioSource* s = source->get()) audio->Prepare(s->clip.Get());
}

void SoundManager::OnDestroy() {
  // A duplicate going away must not clear the pointer to the live manager.
  if (instance == this) instance = nullptr;
}

void SoundManager::SetSoundEnable(bool value) {
  soundEnable = value;
  SectionSettings::SetSoundEnable(value);
}

void SoundManager::MixVideoSound(AudioSource& source) const {
  source.mute = !soundEnable;
  source.volume = volSound;
}

// Changes only the switch and its stored value. Music already playing goes on until UpdateSoundBG
// or UpdateSoundBGPlay is called and fades it out.
void SoundManager::SetMusicEnable(bool value) {
  musicEnable = value;
  SectionSettings::SetMusicEnable(value);
}

// Returns a pointer into `list`, valid only while the list is unchanged, or null when it is empty.
// Empty lists are remembered by address, which works for the manager's own playlists because they
// stay in place as long as it lives.
const Asset<AudioClip>* SoundManager::Pick(const std::vector<Asset<AudioClip>>& list,
                                           const char* what) {
  if (list.empty()) {
    if (std::find(reportedEmpty_.begin(), reportedEmpty_.end(), &list) == reportedEmpty_.end()) {
      reportedEmpty_.push_back(&list);
      Log::Warning(std::string("SoundManager: a ") + what + " list is empty; nothing plays");
    }
    return nullptr;
  }
  return &list[size_t(world().random().Range(0, int(list.size())))];
}

void SoundManager::PlayAudioClip(const Asset<AudioClip>& audio) {
  if (!soundEnable || audio.empty()) return;
  AudioSource* source = audioSource.get();
  if (!source) return;
  source->PlayOneShot(audio, volSound);
  TraceSound(ClipName(audio), "effect");
}

void SoundManager::PlayRandomAudioClip(const std::vector<Asset<AudioClip>>& list) {
  // Checked before Pick so that silent play neither draws a random number nor warns about an empty
  // list.
  if (!soundEnable) return;
  if (const Asset<AudioClip>* clip = Pick(list, "clip")) PlayAudioClip(*clip);
}

// Leaves the volume alone: a first track starts at whatever the source has, a track switched in
// mid-fade starts at 0 and is raised by the fade.
void SoundManager::StartMusic(const Asset<AudioClip>& clip) {
  AudioSource* bg = backGroundSound.get();
  if (!bg) return;
  bg->clip = clip;
  bg->Play();
  TraceSound(ClipName(clip), "music");
  TraceMusic("start", bg);
}

// The volume stays where the fade left it. A fade stopped before its midpoint never runs its
// callback, so its track switch or stop is dropped.
void SoundManager::StopRunningFade() {
  if (coFadeBackgroundSound) StopRoutine(coFadeBackgroundSound);
  coFadeBackgroundSound = {};
}

void SoundManager::PlayBackgroundSound(const std::vector<Asset<AudioClip>>& listBg) {
  if (!musicEnable) return;
  AudioSource* bg = backGroundSound.get();
  if (!bg) return;
  // No track means nothing to fade out. A fade still running from StopMusicSound is not stopped
  // here and goes on raising the volume under the new track.
  if (bg->clip.empty()) {
    if (const Asset<AudioClip>* clip = Pick(listBg, "music")) StartMusic(*clip);
    return;
  }
  // Pick is called only for its warning; the current track plays on instead of fading out to
  // nothing.
  if (listBg.empty()) {
    Pick(listBg, "music");
    return;
  }
  StopRunningFade();
  // The list is captured by copy because the callback runs about a second later, when the caller's
  // list may be gone. The draw happens then too, and may choose the current track again.
  coFadeBackgroundSound =
      StartRoutine(SoundManagerRoutines::IEFadeInSound(this, backGroundSound, 2.0f, [this, listBg] {
        if (const Asset<AudioClip>* clip = Pick(listBg, "music")) StartMusic(*clip);
      }));
}

void SoundManager::StopMusicSound() {
  StopRunningFade();
  coFadeBackgroundSound =
      StartRoutine(SoundManagerRoutines::IEFadeInSound(this, backGroundSound, 2.0f, [this] {
        AudioSource* bg = backGroundSound.get();
        if (!bg) return;
        bg->Stop();
        // Traced before the clip is cleared, since the record takes its name from the source.
        if (!bg->clip.empty()) TraceMusic("stop", bg);
        // The empty clip makes the next PlayBackgroundSound start its track at once.
        bg->clip = {};
      }));
}

void SoundManager::UpdateSoundBG() {
  if (musicEnable)
    PlayBackgroundSound(listMusicMainMenu);
  else
    StopMusicSound();
}

void SoundManager::UpdateSoundBGPlay() {
  if (musicEnable)
    PlayBackgroundSound(listMusicGamePlay);
  else
    StopMusicSound();
}

void SoundManager::PlayWin() {
  ControlBGM();
  PlayRandomAudioClip(listDialogWin);
}

// Unlike PlayWin this does not duck the music.
void SoundManager::PlayLose() {
  PlayRandomAudioClip(listDialogLose);
}

// A request during playback is dropped, not restarted or layered as in PlayAudioClip. The source
// keeps its own volume.
void SoundManager::PlayOwnClip(AudioSource* source) {
  if (!soundEnable || !source || source->isPlaying()) return;
  source->Play();
  TraceSound(ClipName(source->clip), "effect");
}

void SoundManager::PlayNextPageLevel() {
  PlayOwnClip(nextPageLevelAudioSource.get());
}

void SoundManager::PlayDraw() {
  PlayOwnClip(drawAudioSource.get());
}

// The music falls from 0 to 1 s, stays silent until 3 s and is back at 4 s. The routine handles
// are not kept, so StopRunningFade does not end a duck.
void SoundManager::ControlBGM() {
  StartRoutine(SoundManagerRoutines::Ramp(this, backGroundSound, false));
  Utility::Delay(
      this, [this] { StartRoutine(SoundManagerRoutines::Ramp(this, backGroundSound, true)); },
      3.0f);
}

void SoundManager::SoundBackground() {
  if (AudioSource* bg = backGroundSound.get()) bg->volume = volSound;
}

void SoundManager::UpdateVolume() {
  // Set first because SoundBackground copies it to the source.
  volSound = 0.7f;
  SoundBackground();
}

// During a fade-out this is still the old track, as the clip changes only at the midpoint.
std::string SoundManager::CurrentMusic() const {
  const AudioSource* bg = backGroundSound.get();
  return bg ? ClipName(bg->clip) : std::string();
}

}  // namespace tickle
