// From the sound tags' fields and bytes to PCM the mixer plays: a DefineSound body to a
// DecodedSound, and a timeline's stream blocks (after its SoundStreamHead) to PCM block by block.
// Codecs we do not decode give silence and say why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "swf/codec/mp3_stream.h"
#include "swf/codec/nellymoser_decoder.h"
#include "swf/codec/sound_format.h"
#include "swf/model/sound.h"
#include "swf/sound/sound_mixer.h"

namespace swf::sound {

struct DefineSoundResult {
  std::shared_ptr<const DecodedSound> sound;  // null when nothing plays
  std::string silence_reason;                 // why, when nothing plays or the data was cut
};

// `data` is the sound data of the tag (for MP3 it starts with the 16-bit seek field);
// sample_count the tag's count, which also caps what is decoded.
DefineSoundResult decode_define_sound(const SoundFormatFields& fields, std::uint32_t sample_count,
                                      const std::uint8_t* data, std::size_t size);

class StreamBlockDecoder {
 public:
  StreamBlockDecoder(const SoundFormatFields& fields, std::uint16_t samples_per_block);

  // Appends the block's PCM (interleaved, channels() wide, at sample_rate()) to `pcm`. Blocks
  // of codecs we do not decode give samples_per_block frames of silence, so the stream keeps
  // its time.
  void decode_block(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm);

  // From the head's fields; for MP3, from the frames once the first one is decoded.
  double sample_rate() const;
  int channels() const;
  const std::string& silence_reason() const { return silence_reason_; }

 private:
  SoundFormatFields fields_;
  codec::SoundCodec codec_;
  std::uint16_t samples_per_block_;
  codec::Mp3Stream mp3_;
  std::unique_ptr<codec::NellymoserDecoder> nellymoser_;  // made with the first block
  std::string silence_reason_;
};

}  // namespace swf::sound
