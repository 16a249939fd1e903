/*
 * Decodes one MPEG audio Layer III frame per decodeFrame call into interleaved 16-bit PCM. The
 * side info fills granules_, and the frame's main data is appended to the bytes kept from earlier
 * frames in main_. For each granule and channel, scale factors, the Huffman-coded spectrum and the
 * requantized lines are built in values_ and lines_. Joint stereo then works on both channels, and
 * each channel goes through alias reduction, IMDCT and the synthesis filter. The reservoir, IMDCT
 * overlap, filter state and scale factors persist between calls; reset clears them.
 */
#include "swf/codec/mp3_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "swf/codec/mp3_huffman.h"
#include "swf/codec/mp3_tables.h"

namespace swf::codec {
namespace {

// Only this many bytes are kept between frames, since main data can start at most 511 bytes back
// (the 9-bit MPEG-1 offset).
constexpr std::size_t kMaxReservoir = 511;  // the largest mainDataBegin

// |v|^(4/3) for every value a code book can give (15 + 13 escape bits).
struct PowerTable {
  // The largest magnitude is 15 + (2^13 - 1) = 8206, so indices 0 to 8206 need 8207 entries.
  float v[8207];
  PowerTable() {
    for (int i = 0; i < 8207; ++i) v[i] = static_cast<float>(std::pow(double(i), 4.0 / 3.0));
  }
};
const PowerTable& powerTable() {
  static const PowerTable t;
  return t;
}

// 2^(q/4) for the quarter-step gains of requantization.
inline float quarterPower(int q) {
  static const float kQuarter[4] = {1.0f, 1.18920711500272f, 1.41421356237310f, 1.68179283050743f};
  // q & 3 picks the quarter and q >> 2 the whole power, rounding down for negatives: q = -5 gives
  // 1.6818 × 2^-2 = 0.4204, which is 2^-1.25.
  return std::ldexp(kQuarter[q & 3], q >> 2);
}

struct IntensityRatios {  // MPEG-1 intensity positions 0..6: left and right gains
  float left[7], right[7];
  // Position 3 gives tan(π/4) = 1, so both sides get 0.5. tan(6π/12) has no finite value, so
  // position 6 is set directly to all left.
  IntensityRatios() {
    for (int p = 0; p < 7; ++p) {
      if (p == 6) {
        left[p] = 1;
        right[p] = 0;
        continue;
      }
      const double ratio = std::tan(p * 3.14159265358979323846 / 12);
      left[p] = static_cast<float>(ratio / (1 + ratio));
      right[p] = static_cast<float>(1 / (1 + ratio));
    }
  }
};

// slen1 and slen2 of MPEG-1, indexed by the 4-bit scalefacCompress: value 11 gives 3 and 1.
constexpr int kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                              {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};

// MPEG-2 scale factors: how many values each of the four parts holds, by the partition table
// the scalefacCompress value selects and by block kind (long, short, mixed).
constexpr std::uint8_t kLsfPartCounts[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

constexpr float kInvSqrt2 = 0.70710678118654752f;

}  // namespace

Mp3Decoder::Mp3Decoder() { reset(); }

// Clears the reservoir, the IMDCT overlap and both synthesis filters. It also clears both
// scale-factor arrays, which MPEG-1 granule 1 may reuse through scfsi.
void Mp3Decoder::reset() {
  mainSize_ = 0;
  std::memset(main_, 0, sizeof main_);
  std::memset(overlap_, 0, sizeof overlap_);
  std::memset(sfLong_, 0, sizeof sfLong_);
  std::memset(sfShort_, 0, sizeof sfShort_);
  synthesis_[0].reset();
  synthesis_[1].reset();
}

bool Mp3Decoder::readSideInfo(const Mp3FrameHeader& h, const std::uint8_t* side) {
  // The copy goes into a zeroed buffer with kMp3BitPadding spare bytes, so the reader's four-byte
  // peek near the end stays inside it.
  std::uint8_t padded[32 + kMp3BitPadding] = {};
  std::memcpy(padded, side, static_cast<std::size_t>(h.sideInfoBytes));
  Mp3BitReader bits(padded, static_cast<std::size_t>(h.sideInfoBytes));
  const bool lsf = h.version != MpegVersion::Mpeg1;
  const int channels = h.channels;
  // LSF frames carry an 8-bit main data offset and one or two private bits. MPEG-1 frames carry a
  // 9-bit offset, five or three private bits and four scfsi flags per channel.
  if (lsf) {
    mainDataBegin_ = static_cast<int>(bits.read(8));
    bits.skip(channels == 1 ? 1 : 2);
  } else {
    mainDataBegin_ = static_cast<int>(bits.read(9));
    bits.skip(channels == 1 ? 5 : 3);
    for (int ch = 0; ch < channels; ++ch)
      for (int band = 0; band < 4; ++band) scfsi_[ch][band] = static_cast<int>(bits.bit());
  }
  const Mp3BandEdges& bands = kMp3BandEdges[h.sampleRateIndex];
  for (int gr = 0; gr < h.granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      Granule& g = granules_[gr][ch];
      g = Granule{};
      g.part23Length = static_cast<int>(bits.read(12));
      g.bigValues = static_cast<int>(bits.read(9));
      // bigValues counts pairs of lines; more than 288 pairs would pass the 576 lines of a
      // granule, so the side info is refused.
      if (g.bigValues > 288) return false;
      g.globalGain = static_cast<int>(bits.read(8));
      // In LSF the field has nine bits and readScaleFactorsLsf splits it into slen values; in
      // MPEG-1 it has four bits and indexes kSlen.
      g.scalefacCompress = static_cast<int>(bits.read(lsf ? 9 : 4));
      if (bits.bit()) {  // window switching
        g.blockType = static_cast<int>(bits.read(2));
        g.mixed = bits.bit() != 0;
        if (g.blockType == 0) return false;
        for (int r = 0; r < 2; ++r) g.tableSelect[r] = static_cast<int>(bits.read(5));
        for (int w = 0; w < 3; ++w) g.subblockGain[w] = static_cast<int>(bits.read(3));
        // Region boundaries are implicit: region 1 covers everything above the first bands.
        g.region1Start = g.blockType == 2 && !g.mixed ? bands.shortEdges[3] * 3 : bands.longEdges[8];
        g.region2Start = 576;
      } else {
        for (int r = 0; r < 3; ++r) g.tableSelect[r] = static_cast<int>(bits.read(5));
        const int region0 = static_cast<int>(bits.read(4));
        const int region1 = static_cast<int>(bits.read(3));
        // region0 = 7 and region1 = 2 put region 1 at long band 8 and region 2 at band 11. Both
        // are clamped to 22 to keep the index inside longEdges.
        g.region1Start = bands.longEdges[std::min(region0 + 1, 22)];
        g.region2Start = bands.longEdges[std::min(region0 + region1 + 2, 22)];
      }
      if (!lsf) g.preflag = bits.bit() != 0;
      g.scalefacScale = static_cast<int>(bits.bit());
      g.count1Table = static_cast<int>(bits.bit());
    }
  }
  return true;
}

// Short blocks read three values per band, with slen1 for bands 0 to 5 and slen2 for bands 6 to
// 11; mixed blocks first read eight long values. Long blocks read four groups. In granule 1, a
// group whose scfsi flag is set is skipped and keeps granule 0's values in sfLong_, so granule 0
// must be read first.
void Mp3Decoder::readScaleFactorsMpeg1(Mp3BitReader& bits, int gr, int ch) {
  const Granule& g = granules_[gr][ch];
  const unsigned slen1 = static_cast<unsigned>(kSlen[0][g.scalefacCompress]);
  const unsigned slen2 = static_cast<unsigned>(kSlen[1][g.scalefacCompress]);
  if (g.blockType == 2) {
    int sfb = 0;
    if (g.mixed) {
      for (; sfb < 8; ++sfb) sfLong_[ch][sfb] = static_cast<int>(bits.read(slen1));
      sfb = 3;
    }
    for (; sfb < 12; ++sfb)
      for (int w = 0; w < 3; ++w) sfShort_[ch][sfb][w] = static_cast<int>(bits.read(sfb < 6 ? slen1 : slen2));
    for (int w = 0; w < 3; ++w) sfShort_[ch][12][w] = 0;
    return;
  }
  static const int kGroupStart[5] = {0, 6, 11, 16, 21};
  for (int group = 0; group < 4; ++group) {
    if (gr == 1 && scfsi_[ch][group]) continue;  // shared with the first granule
    for (int sfb = kGroupStart[group]; sfb < kGroupStart[group + 1]; ++sfb)
      sfLong_[ch][sfb] = static_cast<int>(bits.read(group < 2 ? slen1 : slen2));
  }
  sfLong_[ch][21] = 0;
}

// scalefacCompress picks the slen widths and one of six part tables; the values are then read part
// by part and spread over the bands. On the right channel of intensity stereo the field is halved,
// and its low bit sets intensityScale_. isMaxLong_ and isMaxShort_ receive each band's largest
// value, which stereo treats as the illegal position.
void Mp3Decoder::readScaleFactorsLsf(Mp3BitReader& bits, const Mp3FrameHeader& h, int ch) {
  Granule& g = granules_[0][ch];
  const bool intensityChannel = ch == 1 && h.mode == Mp3ChannelMode::JointStereo && (h.modeExtension & 1);
  int slen[4] = {};
  int table = 0;
  int sfc = g.scalefacCompress;
  if (!intensityChannel) {
    if (sfc < 400) {
      // For example, sfc = 300 gives sfc >> 4 = 18, so slen0 = 3 and slen1 = 3; sfc & 15 = 12
      // gives slen2 = 3, and slen3 = 0.
      slen[0] = (sfc >> 4) / 5, slen[1] = (sfc >> 4) % 5, slen[2] = (sfc & 15) >> 2, slen[3] = sfc & 3;
    } else if (sfc < 500) {
      sfc -= 400;
      slen[0] = (sfc >> 2) / 5, slen[1] = (sfc >> 2) % 5, slen[2] = sfc & 3;
      table = 1;
    } else {
      sfc -= 500;
      slen[0] = sfc / 3, slen[1] = sfc % 3;
      table = 2;
      g.preflag = true;
    }
  } else {
    intensityScale_ = sfc & 1;
    int isc = sfc >> 1;
    if (isc < 180) {
      slen[0] = isc / 36, slen[1] = (isc % 36) / 6, slen[2] = (isc % 36) % 6;
      table = 3;
    } else if (isc < 244) {
      isc -= 180;
      slen[0] = (isc & 63) >> 4, slen[1] = (isc & 15) >> 2, slen[2] = isc & 3;
      table = 4;
    } else {
      isc -= 244;
      slen[0] = isc / 3, slen[1] = isc % 3;
      table = 5;
    }
  }
  const int kind = g.blockType != 2 ? 0 : g.mixed ? 2 : 1;
  int values[40] = {}, limits[40] = {};
  int n = 0;
  for (int part = 0; part < 4; ++part) {
    for (int i = 0; i < kLsfPartCounts[table][kind][part]; ++i, ++n) {
      values[n] = static_cast<int>(bits.read(static_cast<unsigned>(slen[part])));
      // The largest value means "no intensity here"; a band without bits has no such value.
      limits[n] = slen[part] ? (1 << slen[part]) - 1 : -1;
    }
  }
  // Spread the values over the bands: long bands first, then short bands window by window.
  int next = 0;
  int sfb = 0;
  if (kind == 0) {
    for (; sfb < 21; ++sfb, ++next) sfLong_[ch][sfb] = values[next], isMaxLong_[sfb] = limits[next];
    sfLong_[ch][21] = 0;
    isMaxLong_[21] = isMaxLong_[20];
    return;
  }
  if (kind == 2) {
    for (; sfb < 6; ++sfb, ++next) sfLong_[ch][sfb] = values[next], isMaxLong_[sfb] = limits[next];
    sfb = 3;
  }
  for (; sfb < 12; ++sfb) {
    for (int w = 0; w < 3; ++w, ++next) sfShort_[ch][sfb][w] = values[next];
    // In every table a short part holds whole bands of three windows each, so the last window's
    // limit serves the whole band.
    isMaxShort_[sfb] = limits[next - 1];
  }
  for (int w = 0; w < 3; ++w) sfShort_[ch][12][w] = 0;
  isMaxShort_[12] = isMaxShort_[11];
}

// Decodes big-values pairs with each region's code book, then count1 quadruples up to the end bit,
// and zero-fills the rest. nonzero_ ends up just past the last non-zero line. For example,
// bigValues = 100 covers 200 lines.
void Mp3Decoder::readSpectrum(Mp3BitReader& bits, const Granule& g, std::size_t endBit, int ch) {
  int* values = values_[ch];
  const int big = std::min(g.bigValues * 2, 576);
  const int regionEnd[3] = {std::min(g.region1Start, big), std::min(g.region2Start, big), big};
  int i = 0;
  for (int region = 0; region < 3; ++region) {
    const int table = g.tableSelect[region];
    for (; i < regionEnd[region]; i += 2) mp3DecodePair(bits, table, values[i], values[i + 1]);
  }
  while (i + 4 <= 576 && bits.pos() < endBit) {
    int quad[4];
    mp3DecodeQuad(bits, g.count1Table, quad);
    if (bits.pos() > endBit) break;   // a quadruple cut by the end of the part is dropped
    for (int k = 0; k < 4; ++k) values[i + k] = quad[k];
    i += 4;
  }
  std::fill(values + i, values + 576, 0);
  while (i > 0 && values[i - 1] == 0) --i;
  nonzero_[ch] = i;
}

// Each line becomes sign(v) · |v|^(4/3) · 2^(q/4), with q = globalGain − 210 − step · sf, less 8 ·
// subblockGain in short windows. globalGain 210, sf 1 and scalefacScale 0 give q = −2, a gain of
// 0.7071. Lines are zeroed first, so the walk can stop at nonzero_.
void Mp3Decoder::requantize(const Granule& g, int ch, int rateIndex) {
  const Mp3BandEdges& bands = kMp3BandEdges[rateIndex];
  const float* pow43 = powerTable().v;
  const int* values = values_[ch];
  float* lines = lines_[ch];
  const int nonzero = nonzero_[ch];
  const int step = 2 * (1 + g.scalefacScale);   // scale-factor step in quarter powers of two
  const int base = g.globalGain - 210;
  std::fill(lines, lines + 576, 0.0f);

  int longBands = 0;   // long bands at the bottom of the granule
  int shortFrom = 0;   // first short band
  if (g.blockType != 2) {
    longBands = 22;
  } else if (g.mixed) {
    // Mixed blocks use 8 long bands for rate indices below 3 and 6 otherwise, followed by short
    // bands from band 3.
    longBands = rateIndex < 3 ? 8 : 6;
    shortFrom = 3;
  } else {
    shortFrom = 0;
  }
  for (int sfb = 0; sfb < longBands; ++sfb) {
    const int from = bands.longEdges[sfb];
    if (from >= nonzero) return;
    const int to = std::min<int>(bands.longEdges[sfb + 1], nonzero);
    const int sf = sfLong_[ch][sfb] + (g.preflag ? kMp3Pretab[sfb] : 0);
    const float gain = quarterPower(base - step * sf);
    for (int i = from; i < to; ++i) {
      const int v = values[i];
      lines[i] = v < 0 ? -pow43[-v] * gain : pow43[v] * gain;
    }
  }
  if (g.blockType != 2) return;
  for (int sfb = shortFrom; sfb < 13; ++sfb) {
    const int width = bands.shortEdges[sfb + 1] - bands.shortEdges[sfb];
    for (int w = 0; w < 3; ++w) {
      // Short band sfb starts at three times its per-window edge, with the windows following each
      // other: edge 4, width 4 and window 2 start at 12 + 8 = 20.
      const int from = bands.shortEdges[sfb] * 3 + w * width;
      if (from >= nonzero) return;
      const int to = std::min(from + width, nonzero);
      const float gain = quarterPower(base - 8 * g.subblockGain[w] - step * sfShort_[ch][sfb][w]);
      for (int i = from; i < to; ++i) {
        const int v = values[i];
        lines[i] = v < 0 ? -pow43[-v] * gain : pow43[v] * gain;
      }
    }
  }
}

// When pos equals illegalPos, the band gets only mid/side, and only if mid/side is on. Otherwise
// both channels are made from the left lines with the intensity gains. Callers pass pos =
// illegalPos = 0 for bands without intensity.
void Mp3Decoder::intensityBand(const Mp3FrameHeader& h, int from, int to, int pos, int illegalPos,
                                bool ms) {
  float* left = lines_[0];
  float* right = lines_[1];
  if (pos >= illegalPos && h.version == MpegVersion::Mpeg1) pos = illegalPos;
  if (pos == illegalPos) {
    if (ms) {
      for (int i = from; i < to; ++i) {
        const float m = left[i], s = right[i];
        left[i] = (m + s) * kInvSqrt2;
        right[i] = (m - s) * kInvSqrt2;
      }
    }
    return;
  }
  float kl, kr;
  if (h.version == MpegVersion::Mpeg1) {
    static const IntensityRatios ratios;
    kl = ratios.left[pos];
    kr = ratios.right[pos];
  } else {
    // Positions step by 2^-1/4 (or 2^-1/2): odd ones attenuate the left side, even ones the right.
    const float io = intensityScale_ ? 0.70710678118654752f : 0.84089641525371454f;
    kl = kr = 1;
    // For example, pos = 3 with io = 0.8409 gives kl = io^2 = 0.7071 and kr = 1; pos = 0 leaves
    // both gains at 1.
    if (pos & 1)
      kl = std::pow(io, float((pos + 1) / 2));
    else
      kr = std::pow(io, float(pos / 2));
  }
  if (ms) {
    // With mid/side on as well, the 1/sqrt(2) of mid/side scales the intensity bands too, as
    // the common decoders do (the gain is applied to the whole granule before stereo).
    kl *= kInvSqrt2;
    kr *= kInvSqrt2;
  }
  for (int i = from; i < to; ++i) {
    const float x = left[i];
    left[i] = x * kl;
    right[i] = x * kr;
  }
}

// Applies to joint stereo only. Without intensity, mid/side covers lines up to the larger
// nonzero_, and both channels take that extent. With intensity, right-channel bands above its
// highest non-zero line take positions from its scale factors. Lower bands get only mid/side.
void Mp3Decoder::stereo(const Mp3FrameHeader& h, int gr, Mp3FrameFacts& facts) {
  if (h.mode != Mp3ChannelMode::JointStereo) return;
  const bool ms = (h.modeExtension & 2) != 0;
  const bool is = (h.modeExtension & 1) != 0;
  facts.midSide |= ms;
  facts.intensity |= is;
  const int nonzero = std::max(nonzero_[0], nonzero_[1]);
  if (!is) {
    if (ms) intensityBand(h, 0, nonzero, 0, 0, true);
    nonzero_[0] = nonzero_[1] = nonzero;
    return;
  }
  const bool mpeg1 = h.version == MpegVersion::Mpeg1;
  const Mp3BandEdges& bands = kMp3BandEdges[h.sampleRateIndex];
  const Granule& g = granules_[gr][1];
  const float* right = lines_[1];
  auto longIntensity = [&](int firstBand, int endBand, int endLine) {
    // Bands of the right channel above its last non-zero line carry intensity positions.
    const int rightNonzero = std::min(nonzero_[1], endLine);
    int sfb = 0;
    while (sfb < endBand && bands.longEdges[sfb] < rightNonzero) ++sfb;
    intensityBand(h, 0, std::min<int>(bands.longEdges[sfb], endLine), 0, 0, ms);
    for (int band = std::max(sfb, firstBand); band < endBand; ++band) {
      const int from = bands.longEdges[band];
      const int to = std::min<int>(bands.longEdges[band + 1], endLine);
      if (from >= to) break;
      const int posBand = std::min(band, 20);
      intensityBand(h, from, to, sfLong_[1][posBand], mpeg1 ? 7 : isMaxLong_[posBand], ms);
    }
  };
  if (g.blockType != 2) {
    longIntensity(0, 22, 576);
  } else {
    const int shortFrom = g.mixed ? 3 : 0;
    bool shortPartAllZero = true;
    for (int w = 0; w < 3; ++w) {
      // Each window is scanned from band 12 down. The scan reads only this window's lines, which
      // earlier windows' intensityBand calls have not touched.
      int top = shortFrom - 1;   // highest short band with a non-zero line in this window
      for (int sfb = 12; sfb >= shortFrom && top < shortFrom; --sfb) {
        const int width = bands.shortEdges[sfb + 1] - bands.shortEdges[sfb];
        const int from = bands.shortEdges[sfb] * 3 + w * width;
        for (int i = from; i < from + width; ++i)
          if (right[i] != 0.0f) {
            top = sfb;
            break;
          }
      }
      if (top >= shortFrom) shortPartAllZero = false;
      for (int sfb = shortFrom; sfb < 13; ++sfb) {
        const int width = bands.shortEdges[sfb + 1] - bands.shortEdges[sfb];
        const int from = bands.shortEdges[sfb] * 3 + w * width;
        if (sfb <= top) {
          intensityBand(h, from, from + width, 0, 0, ms);
        } else {
          const int posBand = std::min(sfb, 11);
          intensityBand(h, from, from + width, sfShort_[1][posBand][w],
                         mpeg1 ? 7 : isMaxShort_[posBand], ms);
        }
      }
    }
    if (g.mixed) {
      const int longBands = mpeg1 ? 8 : 6;
      const int endLine = bands.longEdges[longBands];
      // The long part of a mixed block gets intensity only when no short window has a non-zero
      // right line; otherwise it gets only mid/side.
      if (shortPartAllZero)
        longIntensity(0, longBands, endLine);
      else
        intensityBand(h, 0, endLine, 0, 0, ms);
    }
  }
  // The right channel now holds lines derived from left above its old extent, so both channels are
  // synthesized over all 576 lines.
  nonzero_[0] = nonzero_[1] = 576;
}

void Mp3Decoder::synthesize(const Granule& g, int ch, int rateIndex, std::int16_t* pcm, int stride) {
  float* lines = lines_[ch];
  const Mp3BandEdges& bands = kMp3BandEdges[rateIndex];
  const int nonzero = nonzero_[ch];
  // Counts the subbands of 18 lines that hold data, plus one for alias reduction: nonzero_ = 100
  // gives 117 / 18 + 1 = 7.
  int subbands = std::min(32, (nonzero + 17) / 18 + 1);  // alias reduction spreads 8 lines up
  if (g.blockType == 2) {
    // Short lines come band by band, window by window; the IMDCT wants each subband's six
    // lines of the three windows interleaved.
    const int firstShort = g.mixed ? 36 : 0;
    std::memcpy(reordered_, lines, sizeof reordered_);
    for (int sfb = g.mixed ? 3 : 0; sfb < 13; ++sfb) {
      const int start = bands.shortEdges[sfb];
      const int width = bands.shortEdges[sfb + 1] - start;
      for (int w = 0; w < 3; ++w)
        for (int j = 0; j < width; ++j) {
          const int freq = start + j;
          // freq 7 in window 1 goes to 18 + 3 + 1 = 22, so each subband holds its six frequencies
          // with the three windows interleaved.
          const int to = (freq / 6) * 18 + (freq % 6) * 3 + w;
          // In mixed blocks the first 36 lines, the two long subbands, keep their values from the
          // copy.
          if (to >= firstShort) reordered_[to] = lines[start * 3 + w * width + j];
        }
    }
    std::memcpy(lines, reordered_, sizeof reordered_);
    // Reordering moves window 0's lines up to three times higher: find the extent again.
    int top = 576;
    while (top > 0 && lines[top - 1] == 0.0f) --top;
    subbands = std::min(32, (top + 17) / 18 + 1);
    // Pure short blocks skip alias reduction; mixed blocks pass 2.
    if (g.mixed) mp3AliasReduce(lines, 2);
  } else {
    mp3AliasReduce(lines, subbands);
  }
  for (int sb = 0; sb < 32; ++sb) {
    float out[18];
    if (sb < subbands) {
      const int type = g.mixed && sb < 2 ? 0 : g.blockType;
      mp3ImdctSubband(lines + sb * 18, type, overlap_[ch][sb], out);
    } else {
      // Subbands above the counted ones hold only zero lines, so the stored overlap is emitted as
      // is and cleared in place of an IMDCT.
      std::memcpy(out, overlap_[ch][sb], sizeof out);
      std::memset(overlap_[ch][sb], 0, sizeof overlap_[ch][sb]);
    }
    // Negates the odd time samples of odd subbands.
    for (int t = 0; t < 18; ++t) time_[t][sb] = (sb & t & 1) ? -out[t] : out[t];
  }
  // 18 time slots of 32 samples make the granule's 576 samples per channel, stride apart in pcm.
  for (int t = 0; t < 18; ++t) synthesis_[ch].run(time_[t], pcm + t * 32 * stride, stride);
}

// Too few bytes for the header or the frame give NeedMoreData with nothing consumed, and a
// free-format header gives FreeFormat. Otherwise consumed is the frame length. Bad side info or a
// short reservoir fills the frame's PCM with silence.
Mp3DecodeResult Mp3Decoder::decodeFrame(const std::uint8_t* data, std::size_t size, std::int16_t* pcm) {
  Mp3DecodeResult result;
  if (size < 4) {
    result.status = Mp3Status::NeedMoreData;
    return result;
  }
  const Mp3HeaderError headerError = parseMp3Header(data, result.header);
  if (headerError == Mp3HeaderError::FreeFormat) {
    result.status = Mp3Status::FreeFormat;
    return result;
  }
  if (headerError != Mp3HeaderError::None) return result;
  const Mp3FrameHeader& h = result.header;
  if (size < static_cast<std::size_t>(h.frameBytes)) {
    result.status = Mp3Status::NeedMoreData;
    return result;
  }
  result.consumed = static_cast<std::size_t>(h.frameBytes);
  result.samples = h.samplesPerFrame;
  const int channels = h.channels;
  const std::size_t sideAt = 4 + (h.hasCrc ? 2 : 0);
  const std::size_t mainAt = sideAt + static_cast<std::size_t>(h.sideInfoBytes);
  auto silence = [&](Mp3Status status) {
    std::fill(pcm, pcm + h.samplesPerFrame * channels, std::int16_t{0});
    result.status = status;
    return result;
  };
  if (mainAt > static_cast<std::size_t>(h.frameBytes) || !readSideInfo(h, data + sideAt)) {
    // Bad side info also drops the reservoir, so later frames cannot reach into it.
    mainSize_ = 0;
    return silence(Mp3Status::BadFrame);
  }
  result.facts.mainDataBegin = mainDataBegin_;

  // Append this frame's main data after the reservoir kept from earlier frames.
  const std::size_t frameMain = static_cast<std::size_t>(h.frameBytes) - mainAt;
  const std::size_t kept = mainSize_;
  std::memcpy(main_ + kept, data + mainAt, frameMain);
  mainSize_ = kept + frameMain;
  std::memset(main_ + mainSize_, 0, kMp3BitPadding);
  auto keepReservoir = [&] {
    if (mainSize_ > kMaxReservoir) {
      std::memmove(main_, main_ + mainSize_ - kMaxReservoir, kMaxReservoir);
      mainSize_ = kMaxReservoir;
    }
  };
  // Main data may start further back than the bytes kept, as just after reset. The frame is then
  // silent, but its own bytes are kept for later frames.
  if (static_cast<std::size_t>(mainDataBegin_) > kept) {
    keepReservoir();
    result.facts.reservoirShort = true;
    return silence(Mp3Status::Ok);
  }
  const std::size_t start = kept - static_cast<std::size_t>(mainDataBegin_);
  Mp3BitReader bits(main_ + start, mainSize_ - start);

  for (int gr = 0; gr < h.granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      const Granule& g = granules_[gr][ch];
      const std::size_t partStart = bits.pos();
      // Each part is part23Length bits long. Seeking to its end afterwards keeps the next part
      // aligned, whatever the scale-factor and Huffman reads consumed.
      const std::size_t partEnd = partStart + static_cast<std::size_t>(g.part23Length);
      if (h.version == MpegVersion::Mpeg1)
        readScaleFactorsMpeg1(bits, gr, ch);
      else
        readScaleFactorsLsf(bits, h, ch);
      readSpectrum(bits, g, partEnd, ch);
      bits.seek(partEnd);
      requantize(g, ch, h.sampleRateIndex);
      result.facts.shortBlocks |= g.blockType == 2;
      result.facts.mixedBlocks |= g.blockType == 2 && g.mixed;
    }
    // Stereo needs both channels' lines, so it runs after both are requantized and before either
    // is synthesized.
    if (channels == 2) stereo(h, gr, result.facts);
    for (int ch = 0; ch < channels; ++ch)
      synthesize(granules_[gr][ch], ch, h.sampleRateIndex, pcm + gr * 576 * channels + ch, channels);
  }
  keepReservoir();
  result.status = Mp3Status::Ok;
  return result;
}

}  // namespace swf::codec
