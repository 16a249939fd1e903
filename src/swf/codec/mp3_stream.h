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
  int sample_rate() const { return sample_rate_; }  // 0 until the first frame

 private:
  static constexpr std::size_t kMaxPending = 64 * 1024;  // more without a frame is not MP3

  Mp3Decoder decoder_;
  std::vector<std::uint8_t> pending_;
  std::int16_t frame_pcm_[Mp3Decoder::kMaxPcmSamples];
  int channels_ = 0;
  int sample_rate_ = 0;
};

// Decodes a whole MP3 sound (a DefineSound body after its seek field) into interleaved PCM,
// at most max_frames per channel. Returns false when no frame was found.
bool decode_mp3_sound(const std::uint8_t* data, std::size_t size, std::size_t max_frames,
                      std::vector<std::int16_t>& pcm, int& channels, int& sample_rate);

}  // namespace swf::codec
