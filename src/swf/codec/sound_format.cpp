#include "swf/codec/sound_format.h"

namespace swf::codec {

SoundCodec sound_codec_from_format(unsigned format) {
  switch (format) {
    case 0: return SoundCodec::pcm_native_endian;
    case 1: return SoundCodec::adpcm;
    case 2: return SoundCodec::mp3;
    case 3: return SoundCodec::pcm_little_endian;
    case 4: return SoundCodec::nellymoser_16khz;
    case 5: return SoundCodec::nellymoser_8khz;
    case 6: return SoundCodec::nellymoser;
    case 11: return SoundCodec::speex;
    default: return SoundCodec::unknown;
  }
}

double sound_rate_hz(unsigned rate_field) {
  static const double kRates[4] = {5512.5, 11025, 22050, 44100};
  return kRates[rate_field & 3];
}

double sound_codec_rate_hz(SoundCodec codec, unsigned rate_field) {
  if (codec == SoundCodec::nellymoser_16khz) return 16000;
  if (codec == SoundCodec::nellymoser_8khz) return 8000;
  return sound_rate_hz(rate_field);
}

bool is_nellymoser(SoundCodec codec) {
  return codec == SoundCodec::nellymoser_16khz || codec == SoundCodec::nellymoser_8khz ||
         codec == SoundCodec::nellymoser;
}

bool sound_codec_decodable(SoundCodec codec) {
  return codec == SoundCodec::pcm_native_endian || codec == SoundCodec::adpcm || codec == SoundCodec::mp3 ||
         codec == SoundCodec::pcm_little_endian || codec == SoundCodec::nellymoser_16khz ||
         codec == SoundCodec::nellymoser_8khz || codec == SoundCodec::nellymoser;
}

std::string silence_reason(SoundCodec codec) {
  switch (codec) {
    case SoundCodec::speex:
      return "Speex sound is not decoded; it plays as silence";
    case SoundCodec::unknown:
      return "unknown sound format; it plays as silence";
    default:
      return std::string();
  }
}

}  // namespace swf::codec
