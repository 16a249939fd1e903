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
  codec::SoundCodec format = codec::SoundCodec::Unknown;
  while (auto tag = reader.next()) {
    if (tag->type != flv::TagType::Audio) continue;
    const auto a = flv::readAudioData(tag->body);
    if (!a) continue;
    if (!first) {
      format = codec::soundCodecFromFormat(a->format);
      if (!codec::soundCodecDecodable(format)) return nullptr;
      first = a;
      startMs = tag->timeMs;
      out->channels = codec::isNellymoser(format) ? 1 : (a->stereo ? 2 : 1);
      out->sampleRate = codec::soundCodecRateHz(format, a->rateField);
      if (codec::isNellymoser(format)) nellymoser = codec::NellymoserDecoder::create(static_cast<int>(out->sampleRate));
    }
    if (a->format != first->format || a->stereo != first->stereo) continue;
    std::vector<std::int16_t>& pcm = out->samples;
    if (pcm.size() >= maxSamples) break;
    const std::size_t room = maxSamples - pcm.size();
    const int channels = out->channels;
    const std::size_t at = pcm.size();
    switch (format) {
      case codec::SoundCodec::Mp3:
        mp3.feed(a->data.data(), a->data.size(), pcm);
        break;
      case codec::SoundCodec::Adpcm: {
        const std::size_t frames = std::min(codec::adpcmFrameCapacity(a->data.size(), channels), room / channels);
        pcm.resize(at + frames * channels);
        const auto r = codec::decodeAdpcm(a->data.data(), a->data.size(), channels, pcm.data() + at, frames);
        pcm.resize(at + r.frames * channels);
        break;
      }
      case codec::SoundCodec::PcmNativeEndian:
      case codec::SoundCodec::PcmLittleEndian: {
        const std::size_t frames = std::min(a->data.size() / (channels * (a->sixteenBit ? 2 : 1)), room / channels);
        pcm.resize(at + frames * channels);
        pcm.resize(at + codec::decodePcm(a->data.data(), a->data.size(), channels, a->sixteenBit, pcm.data() + at, frames) * channels);
        break;
      }
      default:
        if (nellymoser) nellymoser->decode(a->data.data(), a->data.size(), pcm, room);
        break;
    }
  }
  if (format == codec::SoundCodec::Mp3 && mp3.sampleRate()) {
    out->sampleRate = mp3.sampleRate();
    out->channels = mp3.channels();
  }
  if (out->samples.size() > maxSamples) out->samples.resize(maxSamples - maxSamples % 2);
  if (out->frames() == 0) return nullptr;
  return out;
}

}  // namespace swf
