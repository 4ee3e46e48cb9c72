// The cross-promotion's costs: decoding one 360 x 640 frame of a promo clip (the player's worker;
// target at most 2 ms), handing a frame to the view's texture and uploading and drawing it on the
// software renderer (the main thread's part; target at most 0.3 ms), decoding a clip's whole 3 s
// soundtrack (the worker, once per show) and making it a clip (the main thread, once per show),
// and one frame of the main menu at 1080 x 1920 in software with the panel playing (target at
// most 8 ms).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app_context.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/platform/soundtrack_decoder.h"
#include "engine/platform/video_decoder.h"
#include "engine/platform/video_player.h"
#include "engine/render/render_system.h"
#include "engine/view/render_texture.h"
#include "engine/view/screen.h"
#include "engine/render/sdl_render_backend.h"
#include "game/services/crossads/cross_ads_manager.h"

namespace tickle {
namespace {

const std::filesystem::path kClip = std::filesystem::path(TICKLE_SOURCE_DIR) / "assets/CrossAds/Videos/troll_bridge.mp4";

void BM_DecodeFrame360x640(benchmark::State& state) {
  VideoDecoder d;
  if (!d.Open(kClip.string(), 360, 640)) {
    state.SkipWithError(d.error().c_str());
    return;
  }
  std::vector<uint8_t> rgba;
  double t = 0;
  for (auto _ : state) {
    if (!d.Next(rgba, t)) {
      d.Rewind();
      d.Next(rgba, t);
    }
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_DecodeFrame360x640)->Unit(benchmark::kMillisecond);

// The quad is a few pixels, so the figure is the hand-over and the upload, not the drawing (which
// the menu frame below counts).
void BM_HandOverAndUpload360x640(benchmark::State& state) {
  auto target = SdlRenderBackend::CreateOffscreen(1080, 1920);
  if (!target) {
    state.SkipWithError("no off-screen target");
    return;
  }
  RenderTexture texture(360, 640);
  std::vector<uint8_t> next(360 * 640 * 4, 0x80), first(360 * 640 * 4, 0x40);
  texture.SwapPixels(first);  // two full buffers take turns from here on, as in the player
  QuadDraw quad;
  quad.corners[0] = {100, 100};
  quad.corners[1] = {100, 104};
  quad.corners[2] = {104, 104};
  quad.corners[3] = {104, 100};
  target->BeginFrame(Color::Black());
  for (auto _ : state) {
    texture.SwapPixels(next);  // what VideoPlayer::Present does with a due frame
    target->DrawTexture(texture, quad);
  }
  target->EndFrame();
  if (texture.version() < 2) state.SkipWithError("the frames were not handed over");
}
BENCHMARK(BM_HandOverAndUpload360x640)->Unit(benchmark::kMicrosecond);

// Drawing the frame at its size, once uploaded (no upload in the loop).
void BM_DrawVideoFrame360x640(benchmark::State& state) {
  auto target = SdlRenderBackend::CreateOffscreen(1080, 1920);
  if (!target) {
    state.SkipWithError("no off-screen target");
    return;
  }
  RenderTexture texture(360, 640);
  std::vector<uint8_t> next(360 * 640 * 4, 0x80);
  texture.SwapPixels(next);
  QuadDraw quad;
  quad.corners[0] = {100, 100};
  quad.corners[1] = {100, 740};
  quad.corners[2] = {460, 740};
  quad.corners[3] = {460, 100};
  target->BeginFrame(Color::Black());
  for (auto _ : state) target->DrawTexture(texture, quad);
  target->EndFrame();
}
BENCHMARK(BM_DrawVideoFrame360x640)->Unit(benchmark::kMicrosecond);

void BM_DecodeSoundtrack3s(benchmark::State& state) {
  SoundtrackDecoder d;
  Soundtrack pcm;
  for (auto _ : state) {
    if (d.Decode(kClip.string(), AudioBackend::kMixFrequency, AudioBackend::kMixChannels, pcm) !=
        SoundtrackDecoder::Result::Decoded) {
      state.SkipWithError(d.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(pcm.samples.data());
  }
}
BENCHMARK(BM_DecodeSoundtrack3s)->Unit(benchmark::kMillisecond);

void BM_SoundtrackToClip3s(benchmark::State& state) {
  SoundtrackDecoder d;
  Soundtrack pcm;
  if (d.Decode(kClip.string(), AudioBackend::kMixFrequency, AudioBackend::kMixChannels, pcm) !=
      SoundtrackDecoder::Result::Decoded) {
    state.SkipWithError(d.error().c_str());
    return;
  }
  for (auto _ : state) {
    auto clip = AudioClip::FromPcm("soundtrack", kClip.string(), pcm.frequency, pcm.channels, pcm.samples);
    benchmark::DoNotOptimize(clip.get());
  }
}
BENCHMARK(BM_SoundtrackToClip3s)->Unit(benchmark::kMicrosecond);

void BM_MenuFramePanelPlayingSoftware1080x1920(benchmark::State& state) {
  LogCapture quiet;
  AppOptions o;
  o.assets = std::filesystem::path(TICKLE_SOURCE_DIR) / "assets";
  o.temporaryDataDir = true;
  AppContext app(o);
  Screen::SetResolution(1080, 1920);
  Preferences::Main().SetInt("FirstOpenKey", 0);
  app.Start();
  World& world = app.world();
  auto target = SdlRenderBackend::CreateOffscreen(1080, 1920);
  if (!target) {
    state.SkipWithError("no off-screen target");
    return;
  }
  world.System<RenderSystem>()->SetBackend(std::move(target));
  for (int i = 0; i < 120; ++i) world.Frame();  // downloaded, shown, revealed, playing
  CrossAdsManager* cross = CrossAdsManager::Instance();
  if (!cross || !cross->videoPlayer || !cross->videoPlayer->isPlaying()) {
    state.SkipWithError("the panel is not playing");
    return;
  }
  for (auto _ : state) world.Frame();
  state.counters["videoFrames"] = double(cross->videoPlayer->frameCount());
}
BENCHMARK(BM_MenuFramePanelPlayingSoftware1080x1920)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
