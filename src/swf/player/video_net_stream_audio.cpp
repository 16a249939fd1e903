// An FLV file's audio tags decoded into one sound, in the format of its first audio tag (tags
// of another format are left out).
#include <algorithm>

#include "swf/codec/adpcm.h"
#include "swf/codec/mp3_stream.h"
#include "swf/codec/nellymoser_decoder.h"
#include "swf/codec/pcm.h"
#include "swf/codec/sound_format.h"
#include "swf/player/video_net_stream.h"

namespace swf {

std::shared_ptr<const sound::DecodedSound> decodeFlvAudio(std::span<const std::uint8_t> file, std::uint32_t& startMs,
                                                          std::size_t maxSamples) {
  const auto header = flv::readHeader(file);
  if (!header) return nullptr;
  flv::TagReader reader(file, *header);
  auto out = std::make_shared<sound::DecodedSound>();
  std::optional<flv::AudioData> first;
  codec::Mp3Stream mp3;
  std::unique_ptr<codec::NellymoserDecoder> nellymoser;
  codec::SoundCodec format = codec::SoundCodec::unknown;
  while (auto tag = reader.next()) {
    if (tag->type != flv::TagType::Audio) continue;
    const auto a = flv::readAudioData(tag->body);
    if (!a) continue;
    if (!first) {
      format = codec::sound_codec_from_format(a->format);
      if (!codec::sound_codec_decodable(format)) return nullptr;
      first = a;
      startMs = tag->timeMs;
      out->channels = codec::is_nellymoser(format) ? 1 : (a->stereo ? 2 : 1);
      out->sample_rate = codec::sound_codec_rate_hz(format, a->rateField);
      if (codec::is_nellymoser(format)) nellymoser = codec::NellymoserDecoder::create(static_cast<int>(out->sample_rate));
    }
    if (a->format != first->format || a->stereo != first->stereo) continue;
    std::vector<std::int16_t>& pcm = out->samples;
    if (pcm.size() >= maxSamples) break;
    const std::size_t room = maxSamples - pcm.size();
    const int channels = out->channels;
    const std::size_t at = pcm.size();
    switch (format) {
      case codec::SoundCodec::mp3:
        mp3.feed(a->data.data(), a->data.size(), pcm);
        break;
      case codec::SoundCodec::adpcm: {
        const std::size_t frames = std::min(codec::adpcm_frame_capacity(a->data.size(), channels), room / channels);
        pcm.resize(at + frames * channels);
        const auto r = codec::decode_adpcm(a->data.data(), a->data.size(), channels, pcm.data() + at, frames);
        pcm.resize(at + r.frames * channels);
        break;
      }
      case codec::SoundCodec::pcm_native_endian:
      case codec::SoundCodec::pcm_little_endian: {
        const std::size_t frames = std::min(a->data.size() / (channels * (a->sixteenBit ? 2 : 1)), room / channels);
        pcm.resize(at + frames * channels);
        pcm.resize(at + codec::decode_pcm(a->data.data(), a->data.size(), channels, a->sixteenBit, pcm.data() + at, frames) * channels);
        break;
      }
      default:
        if (nellymoser) nellymoser->decode(a->data.data(), a->data.size(), pcm, room);
        break;
    }
  }
  if (format == codec::SoundCodec::mp3 && mp3.sample_rate()) {
    out->sample_rate = mp3.sample_rate();
    out->channels = mp3.channels();
  }
  if (out->samples.size() > maxSamples) out->samples.resize(maxSamples - maxSamples % 2);
  if (out->frames() == 0) return nullptr;
  return out;
}

}  // namespace swf
