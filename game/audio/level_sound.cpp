#include "game/audio/level_sound.h"

#include "engine/io/registry.h"
#include "game/audio/sound_manager.h"

namespace tickle {

TICKLE_COMPONENT(LevelSound) { r.Field("winClip", &LevelSound::winClip); }

void LevelSound::PlayWinSound() { SoundManager::TraceClip(winClip, "level"); }

}  // namespace tickle
