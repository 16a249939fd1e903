// The hybrid filter bank that turns layer III spectra into PCM: alias reduction, IMDCT with
// overlap-add per subband, and the 32-band polyphase synthesis filter.
#pragma once

#include <cstdint>

namespace swf::codec {

// Undoes the encoder's alias reduction across the boundaries below subband `subbands`
// (boundaries 1..subbands-1) of one granule's 576 lines.
void mp3AliasReduce(float* lines, int subbands);

// One subband's 18 lines to 18 time samples: IMDCT (one 36-point or three 12-point), window,
// overlap-add with the previous granule's tail (updated in place). blockType 0..3.
void mp3ImdctSubband(const float* lines, int blockType, float* overlap, float* out);

class Mp3SynthesisFilter {
 public:
  Mp3SynthesisFilter() { reset(); }
  void reset();
  // 32 subband samples of one time slot to 32 PCM samples, written every `stride` samples.
  void run(const float* subbands, std::int16_t* pcm, int stride);

 private:
  float v_[1024];
  int offset_ = 0;
};

}  // namespace swf::codec
