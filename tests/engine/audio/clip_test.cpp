// Reading clip files: formats and lengths from their headers, one warning and a silent clip for
// anything that is not a sound, and one read per file however often it plays.
#include <fstream>
#include <iterator>

#include "tests/engine/audio/audio_fixture.h"

namespace tickle::test {
namespace {

// Parses sound files from memory and from disk and checks the format, length, refusal messages and
// number of file reads. The parser tests hand byte vectors to FromBytes or samples to FromPcm,
// which return null for input they refuse; FromBytes also fills an error text. The loading tests
// use the audio fixture to write files into a temporary folder, load them by path without an
// extension and follow what reaches the recording backend.
std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(AudioClip, ReadsFormatAndLengthFromTheHeader) {
  std::string error;
  // 22050 frames at 44100 Hz last 0.5 s. The stereo clip below has 4800 frames at 48000 Hz and
  // lasts 0.1 s, because length counts frames and not the samples of both channels.
  auto mono = AudioClip::FromBytes("a", "a.wav", WavBytes(22050), error);
  ASSERT_NE(mono, nullptr) << error;
  EXPECT_EQ(mono->format, AudioClip::Format::Wav);
  EXPECT_EQ(mono->channels, 1);
  EXPECT_EQ(mono->frequency, 44100);
  EXPECT_DOUBLE_EQ(mono->length(), 0.5);
  auto stereo = AudioClip::FromBytes("b", "b.wav", WavBytes(4800, 2, 48000), error);
  ASSERT_NE(stereo, nullptr) << error;
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_DOUBLE_EQ(stereo->length(), 0.1);

  // A shipped Ogg Vorbis track: the length is the last page's granule position.
  const auto file = std::filesystem::path(TICKLE_SOURCE_DIR) / "assets/Sounds/musicMainMenu_1.ogg";
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto music = AudioClip::FromBytes("m", "m.ogg", ogg, error);
  ASSERT_NE(music, nullptr) << error;
  EXPECT_EQ(music->format, AudioClip::Format::Ogg);
  EXPECT_EQ(music->channels, 2);
  EXPECT_EQ(music->frequency, 44100);
  // Eight bars of four beats are 32 beats of 0.5 s, so 16 s; the count is per channel and is not
  // doubled for stereo.
  EXPECT_EQ(music->samples, 16 * 44100);  // 8 bars at 120 beats a minute
}

TEST(AudioClip, SamplesMadeAtRunTimeBecomeAWavClipOrNothing) {
  std::vector<uint8_t> wav = WavBytes(4410, 2);
  // Takes the samples back out of the generated file: what follows the 44-byte header, two bytes
  // each, here 8820 values.
  std::vector<int16_t> samples((wav.size() - 44) / 2);
  // The low byte comes first, and the cast restores the sign: F0 D8 becomes 0xD8F0, which is
  // -10000.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(wav[44 + 2 * i] | wav[45 + 2 * i] << 8);
  auto clip = AudioClip::FromPcm("soundtrack", "clip.mp4", 44100, 2, samples);
  ASSERT_NE(clip, nullptr);
  // Equal bytes mean that the header is checked along with the samples.
  EXPECT_EQ(clip->bytes, wav);  // the same file a WAV writer makes
  EXPECT_EQ(clip->format, AudioClip::Format::Wav);
  EXPECT_DOUBLE_EQ(clip->length(), 0.1);
  // The file argument is kept as a label and does not decide the format, which stays WAV despite
  // the ".mp4".
  EXPECT_EQ(clip->file, "clip.mp4");
  // The refused inputs are a rate of zero, no channels, no samples, three samples that do not
  // divide into two channels, and nine channels with a single sample.
  const struct {
    int rate, channels;
    std::vector<int16_t> samples;
  } refused[] = {{0, 2, {1, 2}}, {44100, 0, {1, 2}}, {44100, 2, {}}, {44100, 2, {1, 2, 3}}, {44100, 9, {1}}};
  for (const auto& r : refused) EXPECT_EQ(AudioClip::FromPcm("x", "x", r.rate, r.channels, r.samples), nullptr);
}

TEST(AudioClip, RefusesWhatIsNotASoundAndSaysWhy) {
  std::vector<uint8_t> truncated = WavBytes(100);
  // The format chunk's 16 bytes run from offset 20 to 36, so cutting at 30 leaves it incomplete,
  // while cutting at 36 below keeps it whole and removes just the data chunk.
  truncated.resize(30);
  std::vector<uint8_t> noData = WavBytes(0);
  noData.resize(36);  // the format chunk, no data chunk
  std::vector<uint8_t> oggNotVorbis = Bytes(std::string("OggS") + std::string(60, '\0'));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "empty file"},
      {"text", Bytes("just some text, not a sound"), "not a WAV or Ogg Vorbis file"},
      {"truncated", truncated, "truncated WAV format chunk"},
      {"no data", noData, "WAV file without data"},
      {"ogg without vorbis", oggNotVorbis, "Ogg file without Vorbis audio"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(AudioClip::FromBytes("x", "x", c.bytes, error), nullptr) << c.name;
    // The message is compared as a whole, since it is what the loader's warning shows after the
    // file name.
    EXPECT_EQ(error, c.error) << c.name;
  }
}

class ClipLoading : public AudioFixture {};

TEST_F(ClipLoading, AMissingOrBrokenClipWarnsOnceAndTheTemplateStillLoads) {
  WriteClip("good", 0.5);
  // The container tags are right, but what follows is no format chunk, so this file fails later in
  // the parser than plain text would.
  WriteFile("Sounds/broken.wav", Bytes("RIFF....WAVEjunk"));
  LogCapture log;
  auto t = Template::Compile(R"({"format_version": 1, "root": {"name": "S", "components": [
      {"type": "AudioSource", "id": "a", "fields": {"clip": "Sounds/missing"}},
      {"type": "AudioSource", "id": "b", "fields": {"clip": "Sounds/broken"}},
      {"type": "AudioSource", "id": "c", "fields": {"clip": "Sounds/good", "volume": 0.5}}]}})",
                             "Test", "test.json");
  ASSERT_NE(t, nullptr);
  // One warning per bad clip: the missing one names both the .ogg and the .wav it looked for.
  // Neither is an error, which is why the template still compiles.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sounds/missing.ogg"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Sounds/missing.wav: no such file; it plays as silence"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Warning, "Sounds/broken.wav: WAV file without a format chunk"));

  GameObject* go = t->Instantiate(*world);
  ASSERT_NE(go, nullptr);
  auto sources = go->GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 3u);
  for (AudioSource* s : sources) s->Play();
  world->Frame();
  EXPECT_FALSE(sources[0]->isPlaying());  // silent clips take no voice
  EXPECT_FALSE(sources[1]->isPlaying());
  EXPECT_TRUE(sources[2]->isPlaying());
  // The playable clip gets voice 0 although its source is the third to play, so the two silent
  // ones reached neither a voice nor the backend.
  EXPECT_EQ(calls, std::vector<std::string>{"start 0 good 0.5"});
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);  // playing them says nothing more
}

TEST_F(ClipLoading, EachFileIsReadOnceHoweverOftenItPlays) {
  WriteClip("beep", 0.1);
  AudioSource* s = MakeSource();
  // The counter keeps running across tests, so the difference is what counts. It is taken before
  // the first handle is made, so a read at that point is included.
  const uint64_t before = AudioClip::FilesRead();
  Asset<AudioClip> beep("Sounds/beep");
  for (int i = 0; i < 20; ++i) {
    s->PlayOneShot(beep);
    // One play uses the handle held since before the loop and the other a new handle for the same
    // path; 40 plays in total must share a single read.
    s->PlayOneShot(Asset<AudioClip>("Sounds/beep"));
    world->Frame();
  }
  EXPECT_EQ(AudioClip::FilesRead() - before, 1u);
}

}  // namespace
}  // namespace tickle::test
