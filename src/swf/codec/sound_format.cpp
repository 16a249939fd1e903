/*
 * Maps the format and rate fields of the sound tags to codecs and playback rates, and splits
 * codecs into the ones decoded and the ones played as silence with a reason.
 */
#include "swf/codec/sound_format.h"

namespace swf::codec {

SoundCodec soundCodecFromFormat(unsigned format) {
  switch (format) {
    case 0: return SoundCodec::PcmNativeEndian;
    case 1: return SoundCodec::Adpcm;
    case 2: return SoundCodec::Mp3;
    case 3: return SoundCodec::PcmLittleEndian;
    case 4: return SoundCodec::Nellymoser16khz;
    case 5: return SoundCodec::Nellymoser8khz;
    case 6: return SoundCodec::Nellymoser;
    case 11: return SoundCodec::Speex;
    default: return SoundCodec::Unknown;
  }
}

double soundRateHz(unsigned rateField) {
  // Only the low two bits index the table, so every field value picks one of the four rates; 5
  // gives 11025.
  static const double kRates[4] = {5512.5, 11025, 22050, 44100};
  return kRates[rateField & 3];
}

double soundCodecRateHz(SoundCodec codec, unsigned rateField) {
  // These two formats have fixed rates, whatever the rate field holds.
  if (codec == SoundCodec::Nellymoser16khz) return 16000;
  if (codec == SoundCodec::Nellymoser8khz) return 8000;
  return soundRateHz(rateField);
}

bool isNellymoser(SoundCodec codec) {
  return codec == SoundCodec::Nellymoser16khz || codec == SoundCodec::Nellymoser8khz ||
         codec == SoundCodec::Nellymoser;
}

bool soundCodecDecodable(SoundCodec codec) {
  // Speex and Unknown are the enum values left out here, and they are exactly the two that
  // silenceReason gives a reason for.
  return codec == SoundCodec::PcmNativeEndian || codec == SoundCodec::Adpcm || codec == SoundCodec::Mp3 ||
         codec == SoundCodec::PcmLittleEndian || codec == SoundCodec::Nellymoser16khz ||
         codec == SoundCodec::Nellymoser8khz || codec == SoundCodec::Nellymoser;
}

std::string silenceReason(SoundCodec codec) {
  switch (codec) {
    case SoundCodec::Speex:
      return "Speex sound is not decoded; it plays as silence";
    case SoundCodec::Unknown:
      return "unknown sound format; it plays as silence";
    default:
      // Every decodable codec gets an empty reason.
      return std::string();
  }
}

}  // namespace swf::codec
