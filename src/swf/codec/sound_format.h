// The sound formats a movie can name (the 4-bit format field of its sound tags), what each
// decodes with, and why the ones we cannot decode play as silence.
#pragma once

#include <cstdint>
#include <string>

namespace swf::codec {

enum class SoundCodec : std::uint8_t {
  pcm_native_endian = 0,  // little-endian on every machine the movies were made for
  adpcm = 1,
  mp3 = 2,
  pcm_little_endian = 3,
  nellymoser_16khz = 4,
  nellymoser_8khz = 5,
  nellymoser = 6,
  speex = 11,
  unknown = 255,
};

SoundCodec sound_codec_from_format(unsigned format);

// Sample rate of the rate field (0..3) of the sound tags: 5512.5, 11025, 22050 or 44100 Hz.
double sound_rate_hz(unsigned rate_field);
// The rate a codec plays at: Nellymoser's 16 and 8 kHz formats have their own, whatever the
// rate field says; every other codec the rate field's.
double sound_codec_rate_hz(SoundCodec codec, unsigned rate_field);
bool is_nellymoser(SoundCodec codec);

// True when we decode the codec; otherwise `silence_reason` says why it plays as silence, for
// the movie's information.
bool sound_codec_decodable(SoundCodec codec);
std::string silence_reason(SoundCodec codec);

}  // namespace swf::codec
