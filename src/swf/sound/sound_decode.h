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
  std::string silenceReason;                  // why, when nothing plays or the data was cut
};

// `data` is the sound data of the tag (for MP3 it starts with the 16-bit seek field);
// sampleCount the tag's count, which also caps what is decoded.
DefineSoundResult decodeDefineSound(const SoundFormatFields& fields, std::uint32_t sampleCount,
                                      const std::uint8_t* data, std::size_t size);

class StreamBlockDecoder {
 public:
  StreamBlockDecoder(const SoundFormatFields& fields, std::uint16_t samplesPerBlock);

  // Appends the block's PCM (interleaved, channels() wide, at sampleRate()) to `pcm`. Blocks
  // of codecs we do not decode give samplesPerBlock frames of silence, so the stream keeps
  // its time.
  void decodeBlock(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm);

  // From the head's fields; for MP3, from the frames once the first one is decoded.
  double sampleRate() const;
  int channels() const;
  const std::string& silenceReason() const { return silenceReason_; }

 private:
  SoundFormatFields fields_;
  codec::SoundCodec codec_;
  std::uint16_t samplesPerBlock_;
  codec::Mp3Stream mp3_;
  std::unique_ptr<codec::NellymoserDecoder> nellymoser_;  // made with the first block
  std::string silenceReason_;
};

}  // namespace swf::sound
