// Our MPEG audio layer III decoder (MPEG-1, MPEG-2 and MPEG-2.5): one frame in, PCM out.
// Errors come back as a status; the decoder keeps the bit reservoir, the IMDCT overlap and the
// synthesis history between frames and allocates nothing while decoding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "swf/codec/mp3_bit_reader.h"
#include "swf/codec/mp3_frame_header.h"
#include "swf/codec/mp3_synthesis.h"

namespace swf::codec {

enum class Mp3Status : std::uint8_t {
  ok,
  need_more_data,  // the frame runs past the end of the data given
  bad_header,      // no layer III header here: skip a byte and look again (find_mp3_frame)
  free_format,     // free-format stream, refused
  bad_frame,       // header fine, side information impossible: the frame plays as silence
};

// What a decoded frame used; tests read it to know which paths a stream exercises.
struct Mp3FrameFacts {
  int main_data_begin = 0;        // bytes taken from earlier frames (the bit reservoir)
  bool reservoir_short = false;   // earlier frames were missing: the frame played as silence
  bool short_blocks = false;
  bool mixed_blocks = false;
  bool mid_side = false;
  bool intensity = false;
};

struct Mp3DecodeResult {
  Mp3Status status = Mp3Status::bad_header;
  std::size_t consumed = 0;  // bytes of the frame (0 when there was no frame)
  int samples = 0;           // per channel, written to pcm (silence for bad_frame)
  Mp3FrameHeader header;
  Mp3FrameFacts facts;
};

class Mp3Decoder {
 public:
  static constexpr int kMaxPcmSamples = 1152 * 2;  // one frame, interleaved stereo

  Mp3Decoder();
  // Decodes the frame that starts at data[0] into pcm (interleaved, header.channels wide).
  Mp3DecodeResult decode_frame(const std::uint8_t* data, std::size_t size, std::int16_t* pcm);
  // Forgets the reservoir and the filter history (after a seek).
  void reset();

 private:
  struct Granule {  // side information of one granule and channel
    int part2_3_length = 0, big_values = 0, global_gain = 0, scalefac_compress = 0;
    int block_type = 0;  // 0 normal, 1 start, 2 short, 3 stop
    bool mixed = false, preflag = false;
    int table_select[3] = {}, subblock_gain[3] = {};
    int region1_start = 0, region2_start = 0;  // lines
    int scalefac_scale = 0, count1_table = 0;
  };

  bool read_side_info(const Mp3FrameHeader& h, const std::uint8_t* side);
  void read_scale_factors_mpeg1(Mp3BitReader& bits, int gr, int ch);
  void read_scale_factors_lsf(Mp3BitReader& bits, const Mp3FrameHeader& h, int ch);
  void read_spectrum(Mp3BitReader& bits, const Granule& g, std::size_t end_bit, int ch);
  void requantize(const Granule& g, int ch, int rate_index);
  void stereo(const Mp3FrameHeader& h, int gr, Mp3FrameFacts& facts);
  void intensity_band(const Mp3FrameHeader& h, int from, int to, int pos, int illegal_pos, bool ms);
  void synthesize(const Granule& g, int ch, int rate_index, std::int16_t* pcm, int stride);

  // Main data: the reservoir kept from earlier frames followed by the current frame's bytes.
  static constexpr std::size_t kMainCapacity = 4096;
  std::uint8_t main_[kMainCapacity + kMp3BitPadding];
  std::size_t main_size_ = 0;

  int main_data_begin_ = 0;
  int scfsi_[2][4] = {};
  Granule granules_[2][2];
  int sf_long_[2][22] = {};
  int sf_short_[2][13][3] = {};
  int is_max_long_[22] = {};   // MPEG-2 intensity: the one position per band that means "none"
  int is_max_short_[13] = {};
  int intensity_scale_ = 0;

  int values_[2][576];
  int nonzero_[2] = {};
  float lines_[2][576];
  float reordered_[576];
  float overlap_[2][32][18];
  float time_[18][32];
  Mp3SynthesisFilter synthesis_[2];
};

}  // namespace swf::codec
