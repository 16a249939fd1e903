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
  Ok,
  NeedMoreData,    // the frame runs past the end of the data given
  BadHeader,       // no layer III header here: skip a byte and look again (findMp3Frame)
  FreeFormat,      // free-format stream, refused
  BadFrame,        // header fine, side information impossible: the frame plays as silence
};

// What a decoded frame used; tests read it to know which paths a stream exercises.
struct Mp3FrameFacts {
  int mainDataBegin = 0;          // bytes taken from earlier frames (the bit reservoir)
  bool reservoirShort = false;    // earlier frames were missing: the frame played as silence
  bool shortBlocks = false;
  bool mixedBlocks = false;
  bool midSide = false;
  bool intensity = false;
};

struct Mp3DecodeResult {
  Mp3Status status = Mp3Status::BadHeader;
  std::size_t consumed = 0;  // bytes of the frame (0 when there was no frame)
  int samples = 0;           // per channel, written to pcm (silence for BadFrame)
  Mp3FrameHeader header;
  Mp3FrameFacts facts;
};

class Mp3Decoder {
 public:
  static constexpr int kMaxPcmSamples = 1152 * 2;  // one frame, interleaved stereo

  Mp3Decoder();
  // Decodes the frame that starts at data[0] into pcm (interleaved, header.channels wide).
  Mp3DecodeResult decodeFrame(const std::uint8_t* data, std::size_t size, std::int16_t* pcm);
  // Forgets the reservoir and the filter history (after a seek).
  void reset();

 private:
  struct Granule {  // side information of one granule and channel
    int part23Length = 0, bigValues = 0, globalGain = 0, scalefacCompress = 0;
    int blockType = 0;   // 0 normal, 1 start, 2 short, 3 stop
    bool mixed = false, preflag = false;
    int tableSelect[3] = {}, subblockGain[3] = {};
    int region1Start = 0, region2Start = 0;    // lines
    int scalefacScale = 0, count1Table = 0;
  };

  bool readSideInfo(const Mp3FrameHeader& h, const std::uint8_t* side);
  void readScaleFactorsMpeg1(Mp3BitReader& bits, int gr, int ch);
  void readScaleFactorsLsf(Mp3BitReader& bits, const Mp3FrameHeader& h, int ch);
  void readSpectrum(Mp3BitReader& bits, const Granule& g, std::size_t endBit, int ch);
  void requantize(const Granule& g, int ch, int rateIndex);
  void stereo(const Mp3FrameHeader& h, int gr, Mp3FrameFacts& facts);
  void intensityBand(const Mp3FrameHeader& h, int from, int to, int pos, int illegalPos, bool ms);
  void synthesize(const Granule& g, int ch, int rateIndex, std::int16_t* pcm, int stride);

  // Main data: the reservoir kept from earlier frames followed by the current frame's bytes.
  static constexpr std::size_t kMainCapacity = 4096;
  std::uint8_t main_[kMainCapacity + kMp3BitPadding];
  std::size_t mainSize_ = 0;

  int mainDataBegin_ = 0;
  int scfsi_[2][4] = {};
  Granule granules_[2][2];
  int sfLong_[2][22] = {};
  int sfShort_[2][13][3] = {};
  int isMaxLong_[22] = {};     // MPEG-2 intensity: the one position per band that means "none"
  int isMaxShort_[13] = {};
  int intensityScale_ = 0;

  int values_[2][576];
  int nonzero_[2] = {};
  float lines_[2][576];
  float reordered_[576];
  float overlap_[2][32][18];
  float time_[18][32];
  Mp3SynthesisFilter synthesis_[2];
};

}  // namespace swf::codec
