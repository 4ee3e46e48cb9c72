// libavformat demuxes, libavcodec decodes and libswresample converts to the mixer's format.
#include "engine/platform/soundtrack_decoder.h"

#include "engine/platform/av_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace tickle {

namespace {
// The soundtrack codecs of MP4 files; no other decoder sees a downloaded file's audio.
constexpr const char* kSoundCodecs = "aac,mp3float,mp3,opus,vorbis";
bool PlayableSoundCodec(AVCodecID id) {
  return id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_OPUS || id == AV_CODEC_ID_VORBIS;
}
constexpr int kMinRate = 4000, kMaxRate = 384000;
constexpr int kMaxChannels = 8;
}  // namespace

struct SoundtrackDecoder::State {
  AvInput input;  // declared first: closed after the decoder that reads it
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwrContext* swr = nullptr;
  AVChannelLayout inLayout{};
  int inRate = 0, inFormat = -1;
  int stream = -1;
  int failedPackets = 0;

  ~State() {
    swr_free(&swr);
    av_channel_layout_uninit(&inLayout);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }
};

SoundtrackDecoder::Result SoundtrackDecoder::Decode(const std::string& path, int frequency, int channels,
                                                    Soundtrack& out) {
  State s;
  int rc = s.input.OpenFile(path, kSoundCodecs);
  if (rc < 0) {
    error_ = "cannot open \"" + path + "\": " + AvText(rc);
    return Result::Broken;
  }
  return Run(s, frequency, channels, out);
}

SoundtrackDecoder::Result SoundtrackDecoder::DecodeMemory(const uint8_t* data, size_t size, int frequency,
                                                          int channels, Soundtrack& out) {
  State s;
  int rc = s.input.OpenMemory(data, size, kSoundCodecs);
  if (rc < 0) {
    error_ = "not an MP4 file: " + AvText(rc);
    return Result::Broken;
  }
  return Run(s, frequency, channels, out);
}

namespace {
// Converts one decoded frame (or, with a null frame, what the resampler still holds) and
// appends it; false when the resampler fails.
bool Append(SwrContext* swr, const AVFrame* frame, int channels, size_t maxFrames, std::vector<int16_t>& out) {
  const int in = frame ? frame->nb_samples : 0;
  const size_t at = out.size();
  const size_t left = maxFrames - std::min(maxFrames, at / size_t(channels));
  int room = swr_get_out_samples(swr, in);
  if (room < 0) return false;
  // Never more than the soundtrack still has room for: what does not fit stays in the
  // resampler and is left out.
  room = int(std::min(size_t(room), left));
  if (room == 0) return true;
  out.resize(at + size_t(room) * size_t(channels));
  auto* dst = reinterpret_cast<uint8_t*>(out.data() + at);
  int got = swr_convert(swr, &dst, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
  if (got < 0) {
    out.resize(at);
    return false;
  }
  size_t frames = std::min(at / size_t(channels) + size_t(got), maxFrames);
  out.resize(frames * size_t(channels));
  return true;
}
}  // namespace

SoundtrackDecoder::Result SoundtrackDecoder::Run(State& s, int frequency, int channels, Soundtrack& out) {
  out = Soundtrack{};
  error_.clear();
  auto broken = [this](std::string why) {
    error_ = std::move(why);
    return Result::Broken;
  };
  if (frequency < 1 || frequency > kMaxRate || channels < 1 || channels > 2) return broken("bad output format");
  int rc = avformat_find_stream_info(s.input.format, nullptr);
  if (rc < 0) return broken("no stream information: " + AvText(rc));
  s.stream = -1;
  for (unsigned i = 0; i < s.input.format->nb_streams; ++i)
    if (s.input.format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      s.stream = int(i);
      break;
    }
  if (s.stream < 0) return Result::NoSoundtrack;
  const AVCodecParameters* par = s.input.format->streams[s.stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
  if (!decoder || !PlayableSoundCodec(par->codec_id)) {
    const char* name = decoder ? decoder->name : avcodec_get_name(par->codec_id);
    return broken(std::string("the soundtrack's codec ") + name + " is not one the game plays");
  }
  rc = OpenDecoder(decoder, par, kSoundCodecs, s.codec);
  if (rc < 0) return broken("the soundtrack's decoder does not start: " + AvText(rc));
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (!s.frame || !s.packet) return broken("out of memory");

  AVChannelLayout outLayout{};
  av_channel_layout_default(&outLayout, channels);
  const size_t maxFrames = size_t(kMaxSeconds * frequency);
  std::vector<int16_t>& pcm = out.samples;
  bool failed = false;
  // A frame whose rate, layout or sample format differs from the last one gets a resampler of
  // its own; the samples come out at one format all the same.
  auto convert = [&](const AVFrame* f) {
    const bool sane = f->sample_rate >= kMinRate && f->sample_rate <= kMaxRate && f->ch_layout.nb_channels >= 1 &&
                      f->ch_layout.nb_channels <= kMaxChannels && f->nb_samples >= 0 && f->format >= 0;
    if (!sane) return false;
    if (!s.swr || s.inRate != f->sample_rate || s.inFormat != f->format ||
        av_channel_layout_compare(&s.inLayout, &f->ch_layout) != 0) {
      if (s.swr) Append(s.swr, nullptr, channels, maxFrames, pcm);  // what the old one holds
      swr_free(&s.swr);
      av_channel_layout_uninit(&s.inLayout);
      if (av_channel_layout_copy(&s.inLayout, &f->ch_layout) < 0) return false;
      s.inRate = f->sample_rate;
      s.inFormat = f->format;
      if (swr_alloc_set_opts2(&s.swr, &outLayout, AV_SAMPLE_FMT_S16, frequency, &s.inLayout,
                              AVSampleFormat(f->format), f->sample_rate, 0, nullptr) < 0 ||
          swr_init(s.swr) < 0) {
        swr_free(&s.swr);
        return false;
      }
    }
    return Append(s.swr, f, channels, maxFrames, pcm);
  };
  auto receive = [&] {
    for (;;) {
      int r = avcodec_receive_frame(s.codec, s.frame);
      if (r < 0) return;  // EAGAIN, the end, or a frame that does not decode
      bool ok = convert(s.frame);
      av_frame_unref(s.frame);
      if (!ok) {
        failed = true;
        return;
      }
    }
  };
  while (!failed && pcm.size() < maxFrames * size_t(channels)) {
    if (av_read_frame(s.input.format, s.packet) < 0) break;  // the end, or a truncated file
    if (s.packet->stream_index == s.stream) {
      if (avcodec_send_packet(s.codec, s.packet) < 0) ++s.failedPackets;
      receive();
    }
    av_packet_unref(s.packet);
  }
  if (!failed) {
    avcodec_send_packet(s.codec, nullptr);
    receive();
  }
  if (!failed && s.swr && pcm.size() < maxFrames * size_t(channels)) Append(s.swr, nullptr, channels, maxFrames, pcm);
  av_channel_layout_uninit(&outLayout);
  if (failed) {
    pcm.clear();
    return broken("the soundtrack's samples cannot be converted");
  }
  if (pcm.empty()) {
    return broken(s.failedPackets > 0 ? "no packet of the soundtrack decodes" : "the soundtrack holds no sound");
  }
  out.frequency = frequency;
  out.channels = channels;
  return Result::Decoded;
}

}  // namespace tickle
