/*
 * Turns a sound tag's format fields and bytes into interleaved 16-bit PCM. decodeDefineSound
 * decodes a whole DefineSound body at once into a shared DecodedSound, picking the codec from the
 * format field and bounding the frames both by the tag's sample count and by what the bytes can
 * hold. StreamBlockDecoder keeps one stream's codec state (an MP3 stream decoder, and a Nellymoser
 * decoder made on the first block) and appends each block's PCM to the caller's vector. A codec
 * that cannot be decoded yields a silence reason instead of samples, and its stream blocks append
 * zeros.
 */
#include "swf/sound/sound_decode.h"

#include <algorithm>

#include "swf/codec/adpcm.h"
#include "swf/codec/pcm.h"

namespace swf::sound {

using codec::SoundCodec;

DefineSoundResult decodeDefineSound(const SoundFormatFields& fields, std::uint32_t sampleCount,
                                      const std::uint8_t* data, std::size_t size) {
  DefineSoundResult result;
  const SoundCodec codec = codec::soundCodecFromFormat(fields.format);
  // Nothing is allocated for such a codec; the result carries only the reason and a null sound.
  if (!codec::soundCodecDecodable(codec)) {
    result.silenceReason = codec::silenceReason(codec);
    return result;
  }
  auto sound = std::make_shared<DecodedSound>();
  sound->channels = fields.stereo ? 2 : 1;
  // The header's rate; for MP3 it is replaced below by the frames' own rate when decoding
  // succeeds.
  sound->sampleRate = codec::soundCodecRateHz(codec, fields.rateField);
  const std::size_t channels = static_cast<std::size_t>(sound->channels);
  switch (codec) {
    case SoundCodec::Mp3: {
      if (size < 2) break;
      int mp3Channels = 0, mp3Rate = 0;
      // Only on success are the channel count and rate read from the MP3 frames taken over.
      if (codec::decodeMp3Sound(data + 2, size - 2, sampleCount, sound->samples, mp3Channels, mp3Rate)) {
        sound->channels = mp3Channels;
        sound->sampleRate = mp3Rate;
      }
      break;
    }
    case SoundCodec::Adpcm: {
      // The count is capped by what the bytes can hold before anything is allocated from it.
      const std::size_t frames = std::min<std::size_t>(sampleCount, codec::adpcmFrameCapacity(size, sound->channels));
      sound->samples.resize(frames * channels);
      const auto r = codec::decodeAdpcm(data, size, sound->channels, sound->samples.data(), frames);
      sound->samples.resize(r.frames * channels);
      break;
    }
    case SoundCodec::Nellymoser16khz:
    case SoundCodec::Nellymoser8khz:
    case SoundCodec::Nellymoser:
      // Always one channel, whatever the stereo flag says.
      sound->channels = 1;
      sound->samples = codec::decodeNellymoserSound(data, size, static_cast<int>(sound->sampleRate), sampleCount);
      break;
    default: {  // uncompressed
      const std::size_t frameBytes = channels * (fields.sixteenBit ? 2 : 1);
      // For 16-bit stereo a frame is 4 bytes, so 1000 bytes and a count of 300 give min(300, 250)
      // = 250 frames.
      const std::size_t frames = std::min<std::size_t>(sampleCount, size / frameBytes);
      sound->samples.resize(frames * channels);
      codec::decodePcm(data, size, sound->channels, fields.sixteenBit, sound->samples.data(), frames);
      break;
    }
  }
  if (sound->frames() == 0) {
    result.silenceReason = "the sound holds no samples that decode";
    return result;
  }
  // A short sound still plays; the reason only records that it was cut.
  if (sound->frames() < sampleCount) result.silenceReason = "the sound data ends before its sample count";
  result.sound = std::move(sound);
  return result;
}

StreamBlockDecoder::StreamBlockDecoder(const SoundFormatFields& fields, std::uint16_t samplesPerBlock)
    : fields_(fields), codec_(codec::soundCodecFromFormat(fields.format)), samplesPerBlock_(samplesPerBlock) {
  // The reason is fixed here; decodeBlock still runs for such a codec and pads with silence.
  if (!codec::soundCodecDecodable(codec_)) silenceReason_ = codec::silenceReason(codec_);
}

double StreamBlockDecoder::sampleRate() const {
  // Until the first MP3 frame is decoded the stream reports 0, so the header's rate is used.
  if (codec_ == SoundCodec::Mp3 && mp3_.sampleRate()) return mp3_.sampleRate();
  return codec::soundCodecRateHz(codec_, fields_.rateField);
}

int StreamBlockDecoder::channels() const {
  if (codec_ == SoundCodec::Mp3 && mp3_.channels()) return mp3_.channels();
  if (codec::isNellymoser(codec_)) return 1;
  return fields_.stereo ? 2 : 1;
}

void StreamBlockDecoder::decodeBlock(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm) {
  const std::size_t channels = static_cast<std::size_t>(this->channels());
  const std::size_t at = pcm.size();
  switch (codec_) {
    case SoundCodec::Mp3:
      // Each block opens with its sample count and seek offset (16 bits each).
      if (size > 4) mp3_.feed(data + 4, size - 4, pcm);
      break;
    case SoundCodec::Adpcm: {
      // Room for a whole block first, then shrunk to the frames the bytes gave.
      pcm.resize(at + samplesPerBlock_ * channels);
      const auto r = codec::decodeAdpcm(data, size, static_cast<int>(channels), pcm.data() + at, samplesPerBlock_);
      pcm.resize(at + r.frames * channels);
      break;
    }
    case SoundCodec::PcmNativeEndian:
    case SoundCodec::PcmLittleEndian: {
      pcm.resize(at + samplesPerBlock_ * channels);
      const std::size_t frames =
          codec::decodePcm(data, size, static_cast<int>(channels), fields_.sixteenBit, pcm.data() + at, samplesPerBlock_);
      pcm.resize(at + frames * channels);
      break;
    }
    case SoundCodec::Nellymoser16khz:
    case SoundCodec::Nellymoser8khz:
    case SoundCodec::Nellymoser:
      // Made lazily at the header's rate; if creation fails, every block is all silence.
      if (!nellymoser_) nellymoser_ = codec::NellymoserDecoder::create(static_cast<int>(sampleRate()));
      // A block that decodes short is made up with silence, so the stream keeps its time.
      if (nellymoser_) nellymoser_->decode(data, size, pcm, samplesPerBlock_);
      if (pcm.size() < at + samplesPerBlock_) pcm.resize(at + samplesPerBlock_, 0);
      break;
    default:
      // Other codecs append samplesPerBlock frames of zeros.
      pcm.resize(at + samplesPerBlock_ * channels, 0);
      break;
  }
}

}  // namespace swf::sound
