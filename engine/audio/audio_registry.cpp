// Template registration of the audio source.
#include "engine/audio/audio_source.h"
#include "engine/io/registry.h"

namespace tickle {

TICKLE_COMPONENT(AudioSource) {
  r.Field("clip", &AudioSource::clip);
  r.Field("volume", &AudioSource::volume);
  r.Field("loop", &AudioSource::loop);
  r.Field("playOnAwake", &AudioSource::playOnAwake);
  r.Field("mute", &AudioSource::mute);
}

}  // namespace tickle
