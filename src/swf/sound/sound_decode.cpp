#include "swf/sound/sound_decode.h"

#include <algorithm>

#include "swf/codec/adpcm.h"
#include "swf/codec/pcm.h"

namespace swf::sound {

using codec::SoundCodec;

DefineSoundResult decode_define_sound(const SoundFormatFields& fields, std::uint32_t sample_count,
                                      const std::uint8_t* data, std::size_t size) {
  DefineSoundResult result;
  const SoundCodec codec = codec::sound_codec_from_format(fields.format);
  if (!codec::sound_codec_decodable(codec)) {
    result.silence_reason = codec::silence_reason(codec);
    return result;
  }
  auto sound = std::make_shared<DecodedSound>();
  sound->channels = fields.stereo ? 2 : 1;
  sound->sample_rate = codec::sound_codec_rate_hz(codec, fields.rate_field);
  const std::size_t channels = static_cast<std::size_t>(sound->channels);
  switch (codec) {
    case SoundCodec::mp3: {
      if (size < 2) break;
      int mp3_channels = 0, mp3_rate = 0;
      if (codec::decode_mp3_sound(data + 2, size - 2, sample_count, sound->samples, mp3_channels, mp3_rate)) {
        sound->channels = mp3_channels;
        sound->sample_rate = mp3_rate;
      }
      break;
    }
    case SoundCodec::adpcm: {
      // The count is capped by what the bytes can hold before anything is allocated from it.
      const std::size_t frames = std::min<std::size_t>(sample_count, codec::adpcm_frame_capacity(size, sound->channels));
      sound->samples.resize(frames * channels);
      const auto r = codec::decode_adpcm(data, size, sound->channels, sound->samples.data(), frames);
      sound->samples.resize(r.frames * channels);
      break;
    }
    case SoundCodec::nellymoser_16khz:
    case SoundCodec::nellymoser_8khz:
    case SoundCodec::nellymoser:
      // Always one channel, whatever the stereo flag says.
      sound->channels = 1;
      sound->samples = codec::decodeNellymoserSound(data, size, static_cast<int>(sound->sample_rate), sample_count);
      break;
    default: {  // uncompressed
      const std::size_t frame_bytes = channels * (fields.sixteen_bit ? 2 : 1);
      const std::size_t frames = std::min<std::size_t>(sample_count, size / frame_bytes);
      sound->samples.resize(frames * channels);
      codec::decode_pcm(data, size, sound->channels, fields.sixteen_bit, sound->samples.data(), frames);
      break;
    }
  }
  if (sound->frames() == 0) {
    result.silence_reason = "the sound holds no samples that decode";
    return result;
  }
  if (sound->frames() < sample_count) result.silence_reason = "the sound data ends before its sample count";
  result.sound = std::move(sound);
  return result;
}

StreamBlockDecoder::StreamBlockDecoder(const SoundFormatFields& fields, std::uint16_t samples_per_block)
    : fields_(fields), codec_(codec::sound_codec_from_format(fields.format)), samples_per_block_(samples_per_block) {
  if (!codec::sound_codec_decodable(codec_)) silence_reason_ = codec::silence_reason(codec_);
}

double StreamBlockDecoder::sample_rate() const {
  if (codec_ == SoundCodec::mp3 && mp3_.sample_rate()) return mp3_.sample_rate();
  return codec::sound_codec_rate_hz(codec_, fields_.rate_field);
}

int StreamBlockDecoder::channels() const {
  if (codec_ == SoundCodec::mp3 && mp3_.channels()) return mp3_.channels();
  if (codec::is_nellymoser(codec_)) return 1;
  return fields_.stereo ? 2 : 1;
}

void StreamBlockDecoder::decode_block(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm) {
  const std::size_t channels = static_cast<std::size_t>(this->channels());
  const std::size_t at = pcm.size();
  switch (codec_) {
    case SoundCodec::mp3:
      // Each block opens with its sample count and seek offset (16 bits each).
      if (size > 4) mp3_.feed(data + 4, size - 4, pcm);
      break;
    case SoundCodec::adpcm: {
      pcm.resize(at + samples_per_block_ * channels);
      const auto r = codec::decode_adpcm(data, size, static_cast<int>(channels), pcm.data() + at, samples_per_block_);
      pcm.resize(at + r.frames * channels);
      break;
    }
    case SoundCodec::pcm_native_endian:
    case SoundCodec::pcm_little_endian: {
      pcm.resize(at + samples_per_block_ * channels);
      const std::size_t frames =
          codec::decode_pcm(data, size, static_cast<int>(channels), fields_.sixteen_bit, pcm.data() + at, samples_per_block_);
      pcm.resize(at + frames * channels);
      break;
    }
    case SoundCodec::nellymoser_16khz:
    case SoundCodec::nellymoser_8khz:
    case SoundCodec::nellymoser:
      if (!nellymoser_) nellymoser_ = codec::NellymoserDecoder::create(static_cast<int>(sample_rate()));
      // A block that decodes short is made up with silence, so the stream keeps its time.
      if (nellymoser_) nellymoser_->decode(data, size, pcm, samples_per_block_);
      if (pcm.size() < at + samples_per_block_) pcm.resize(at + samples_per_block_, 0);
      break;
    default:
      pcm.resize(at + samples_per_block_ * channels, 0);
      break;
  }
}

}  // namespace swf::sound
