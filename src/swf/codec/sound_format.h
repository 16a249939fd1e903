// The sound formats a movie can name (the 4-bit format field of its sound tags), what each
// decodes with, and why the ones we cannot decode play as silence.
#pragma once

#include <cstdint>
#include <string>

namespace swf::codec {

enum class SoundCodec : std::uint8_t {
  PcmNativeEndian = 0,    // little-endian on every machine the movies were made for
  Adpcm = 1,
  Mp3 = 2,
  PcmLittleEndian = 3,
  Nellymoser16khz = 4,
  Nellymoser8khz = 5,
  Nellymoser = 6,
  Speex = 11,
  Unknown = 255,
};

SoundCodec soundCodecFromFormat(unsigned format);

// Sample rate of the rate field (0..3) of the sound tags: 5512.5, 11025, 22050 or 44100 Hz.
double soundRateHz(unsigned rateField);
// The rate a codec plays at: Nellymoser's 16 and 8 kHz formats have their own, whatever the
// rate field says; every other codec the rate field's.
double soundCodecRateHz(SoundCodec codec, unsigned rateField);
bool isNellymoser(SoundCodec codec);

// True when we decode the codec; otherwise `silenceReason` says why it plays as silence, for
// the movie's information.
bool soundCodecDecodable(SoundCodec codec);
std::string silenceReason(SoundCodec codec);

}  // namespace swf::codec
