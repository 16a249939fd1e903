// The engine's shared model of a movie's sound, as the sound tags state it: the format fields of
// a sound or a stream, and how a sound is started (the sound-info record). The reader makes
// them, the decoder and the mixer play by them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace swf::model {

// The format fields shared by DefineSound and SoundStreamHead(2).
struct SoundFormatFields {
  unsigned format = 0;      // 4-bit codec field
  unsigned rateField = 0;   // 0..3: 5.5, 11, 22, 44 kHz
  bool sixteenBit = true;
  bool stereo = false;
};

struct EnvelopePoint {
  std::uint32_t position44 = 0;  // in 44.1 kHz samples from the start of the sound
  std::uint16_t leftLevel = 32768;    // 0..32768 = silence..unchanged
  std::uint16_t rightLevel = 32768;
};

// The sound-info record of StartSound, StartSound2 and button sounds. Points are in 44.1 kHz
// samples of the sound, whatever its own rate.
struct SoundInfo {
  bool stop = false;         // stop the sound's playing instances instead of starting one
  bool noMultiple = false;   // do not start when an instance already plays
  std::optional<std::uint32_t> inPoint;
  std::optional<std::uint32_t> outPoint;
  std::uint16_t loopCount = 1;   // plays of the [in, out) part; 0 plays once
  std::vector<EnvelopePoint> envelope;
};

}  // namespace swf::model

// The sound layer names these types as its own.
namespace swf::sound {
using model::EnvelopePoint;
using model::SoundFormatFields;
using model::SoundInfo;
}  // namespace swf::sound
