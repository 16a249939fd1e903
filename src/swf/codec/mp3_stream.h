// MP3 arriving in pieces (a movie's stream blocks, whose frames may straddle blocks): bytes go
// in, PCM of every whole frame comes out, the rest waits for the next piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "swf/codec/mp3_decoder.h"

namespace swf::codec {

class Mp3Stream {
 public:
  // Appends the PCM (interleaved) of the whole frames now available to `pcm`. Returns false
  // when the stream changes its channel count or rate mid-way (those frames are skipped).
  bool feed(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& pcm);
  void reset();

  int channels() const { return channels_; }        // 0 until the first frame
  int sampleRate() const { return sampleRate_; }    // 0 until the first frame

 private:
  static constexpr std::size_t kMaxPending = 64 * 1024;  // more without a frame is not MP3

  Mp3Decoder decoder_;
  std::vector<std::uint8_t> pending_;
  std::int16_t framePcm_[Mp3Decoder::kMaxPcmSamples];
  int channels_ = 0;
  int sampleRate_ = 0;
};

// Decodes a whole MP3 sound (a DefineSound body after its seek field) into interleaved PCM,
// at most maxFrames per channel. Returns false when no frame was found.
bool decodeMp3Sound(const std::uint8_t* data, std::size_t size, std::size_t maxFrames,
                      std::vector<std::int16_t>& pcm, int& channels, int& sampleRate);

}  // namespace swf::codec
