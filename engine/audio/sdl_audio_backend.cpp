/*
 * Calls from the game become small commands in a ring with one writer and one reader, and the
 * mixer callback replays them in order. Decoding happens on the calling thread, with the chunks
 * cached by clip address. Each callback also bumps a counter that Update watches as a sign of
 * life; once it stalls too long, the backend is marked lost and further commands are discarded.
 * The destructor takes over the reader's role after detaching the callback.
 */
#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace tickle {

namespace {
// A device that has not asked for sound for this long is taken as gone.
constexpr auto kLostAfter = std::chrono::seconds(2);

int MixVolume(float v) {
  // Scales 0..1 to SDL2_mixer's 0..128 and rounds to nearest: 0.5 gives 64, and 0.3 gives 38 (from
  // 38.4).
  return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void Silent(const std::string& why) {
  Log::Info("[audio] no sound device (" + why + "); the game runs silent");
}
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Silent(SDL_GetError());
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  // The dummy driver initialises successfully but nothing is heard, so it has to be recognised by
  // name.
  if (driver && std::string(driver) == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Silent("SDL's dummy driver");
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(kMixFrequency, AUDIO_S16SYS, kMixChannels, 1024) != 0) {
    Silent(Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
  int channels = 0;
  Uint16 format = 0;
  // The device may open at another rate than the one requested, so the real one is read back.
  Mix_QuerySpec(&b->frequency_, &format, &channels);
  b->bufferFrames_ = 1024;
  Mix_AllocateChannels(kVoices);
  // Starts the stall timer now; left at its zero default, an Update before the first callback
  // could take the device for lost.
  b->lastProgress_ = std::chrono::steady_clock::now();
  // The callback may run on the audio thread from here on. It holds a raw pointer, which stays
  // valid when the unique_ptr is moved, until the destructor detaches it.
  Mix_SetPostMix(&SdlAudioBackend::PostMix, b.get());
  Log::Info(std::string("[audio] sound on ") + (driver ? driver : "?") + " at " +
            std::to_string(b->frequency_) + " Hz");
  return b;
}

SdlAudioBackend::~SdlAudioBackend() {
  // Must precede Drain: the ring allows one reader, and this thread may take that role only once
  // the callback is detached.
  Mix_SetPostMix(nullptr, nullptr);
  Drain();  // the mixer no longer calls back: chunks still waiting to be freed go now
  Mix_HaltChannel(-1);
  for (auto& [key, d] : chunks_)
    if (d.chunk) Mix_FreeChunk(d.chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return it->second.chunk;
  Mix_Chunk* chunk = nullptr;
  if (clip->playable()) {
    SDL_RWops* rw = SDL_RWFromConstMem(clip->bytes.data(), int(clip->bytes.size()));
    // The 1 hands `rw` to the loader, which closes it even when decoding fails.
    chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk)
      Log::Warning("[audio] " + clip->file + ": does not decode (" + Mix_GetError() +
                   "); it plays as silence");
  }
  // A failed decode is stored too, as a null chunk, so later starts return early instead of
  // decoding again.
  chunks_.emplace(clip.get(), Decoded{clip, chunk});
  return chunk;
}

void SdlAudioBackend::Prepare(const std::shared_ptr<const AudioClip>& clip) {
  if (clip) ChunkFor(clip);
}

void SdlAudioBackend::Unload(const std::shared_ptr<const AudioClip>& clip) {
  auto it = clip ? chunks_.find(clip.get()) : chunks_.end();
  if (it == chunks_.end()) return;
  // The chunk is freed on the audio thread, after every command queued before: a start still
  // in the ring never reaches a freed chunk.
  if (Mix_Chunk* chunk = it->second.chunk) Push({Command::Free, 0, 0, 0, chunk});
  chunks_.erase(it);
}

void SdlAudioBackend::Push(const Command& c) {
  if (lost_) return;
  // Only this side writes head_, so a relaxed read is enough. The acquire on tail_ pairs with the
  // release in Drain, so a slot is reused only after its command was carried out.
  const size_t head = head_.load(std::memory_order_relaxed);
  // The counters run on without wrapping to the ring size, so their difference is the number
  // queued. With head 1030 and tail 6 that is 1024: full, and the command is dropped rather than
  // waited for.
  if (head - tail_.load(std::memory_order_acquire) >= kRing) {
    dropped_ = true;
    return;
  }
  // The mask turns the counter into a slot, which works because kRing is a power of two: 1030 &
  // 1023 is 6.
  ring_[head & (kRing - 1)] = c;
  // The release makes the slot's contents visible before the new head; the other order could let
  // the mixer read a half-written command.
  head_.store(head + 1, std::memory_order_release);
}

void SdlAudioBackend::Start(int voice, const std::shared_ptr<const AudioClip>& clip, float volume,
                            bool loop) {
  if (voice < 0 || voice >= kVoices || !clip) return;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  // SDL2_mixer counts repeats after the first pass: -1 loops without end, 0 plays once.
  Push({Command::Play, int8_t(loop ? -1 : 0), int16_t(voice), MixVolume(volume), chunk});
}

void SdlAudioBackend::Stop(int voice) {
  if (voice >= 0 && voice < kVoices) Push({Command::Halt, 0, int16_t(voice), 0, nullptr});
}

void SdlAudioBackend::SetVolume(int voice, float volume) {
  if (voice >= 0 && voice < kVoices)
    Push({Command::Volume, 0, int16_t(voice), MixVolume(volume), nullptr});
}

void SdlAudioBackend::SetPaused(bool paused) {
  Push({paused ? Command::Pause : Command::Resume, 0, 0, 0, nullptr});
}

// On the audio thread, inside SDL2_mixer's callback (its lock is held and may be taken again).
void SdlAudioBackend::PostMix(void* self, uint8_t*, int) {
  auto* b = static_cast<SdlAudioBackend*>(self);
  b->Drain();
  b->callbacks_.fetch_add(1, std::memory_order_release);
}

void SdlAudioBackend::Drain() {
  size_t tail = tail_.load(std::memory_order_relaxed);
  // Head is read once, so commands pushed during the loop wait for the next callback.
  const size_t head = head_.load(std::memory_order_acquire);
  for (; tail != head; ++tail) {
    const Command& c = ring_[tail & (kRing - 1)];
    switch (c.kind) {
      case Command::Play:
        // A channel keeps the volume of its previous sound, so the new one is set before playing.
        Mix_Volume(c.voice, c.volume);
        Mix_PlayChannel(c.voice, c.chunk, c.loops);
        break;
      case Command::Halt:
        Mix_HaltChannel(c.voice);
        break;
      case Command::Volume:
        Mix_Volume(c.voice, c.volume);
        break;
      case Command::Pause:
        Mix_Pause(-1);
        break;
      case Command::Resume:
        Mix_Resume(-1);
        break;
      case Command::Free:
        Mix_FreeChunk(c.chunk);  // halts the channels that play it
        break;
    }
  }
  // Frees the whole batch of slots at once, after the last command has been read.
  tail_.store(tail, std::memory_order_release);
}

void SdlAudioBackend::Update() {
  if (dropped_ && !warnedDropped_) {
    warnedDropped_ = true;
    Log::Warning("[audio] the mixer fell behind; some sound changes were dropped");
  }
  if (lost_) return;
  const auto now = std::chrono::steady_clock::now();
  const uint64_t n = callbacks();
  // Any change counts as progress, so the time limit runs from the last Update that saw the
  // counter move.
  if (n != lastCallbacks_) {
    lastCallbacks_ = n;
    lastProgress_ = now;
  } else if (now - lastProgress_ > kLostAfter) {
    // Nothing clears this flag: Push discards from now on, and Update returns before looking at
    // the counter again.
    lost_ = true;
    Log::Warning("[audio] the sound device stopped; the game goes on silently");
  }
}

}  // namespace tickle
