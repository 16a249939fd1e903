#include "swf/codec/mp3_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "swf/codec/mp3_huffman.h"
#include "swf/codec/mp3_tables.h"

namespace swf::codec {
namespace {

constexpr std::size_t kMaxReservoir = 511;  // the largest main_data_begin

// |v|^(4/3) for every value a code book can give (15 + 13 escape bits).
struct PowerTable {
  float v[8207];
  PowerTable() {
    for (int i = 0; i < 8207; ++i) v[i] = static_cast<float>(std::pow(double(i), 4.0 / 3.0));
  }
};
const PowerTable& power_table() {
  static const PowerTable t;
  return t;
}

// 2^(q/4) for the quarter-step gains of requantization.
inline float quarter_power(int q) {
  static const float kQuarter[4] = {1.0f, 1.18920711500272f, 1.41421356237310f, 1.68179283050743f};
  return std::ldexp(kQuarter[q & 3], q >> 2);
}

struct IntensityRatios {  // MPEG-1 intensity positions 0..6: left and right gains
  float left[7], right[7];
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

constexpr int kSlen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                              {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};

// MPEG-2 scale factors: how many values each of the four parts holds, by the partition table
// the scalefac_compress value selects and by block kind (long, short, mixed).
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

void Mp3Decoder::reset() {
  main_size_ = 0;
  std::memset(main_, 0, sizeof main_);
  std::memset(overlap_, 0, sizeof overlap_);
  std::memset(sf_long_, 0, sizeof sf_long_);
  std::memset(sf_short_, 0, sizeof sf_short_);
  synthesis_[0].reset();
  synthesis_[1].reset();
}

bool Mp3Decoder::read_side_info(const Mp3FrameHeader& h, const std::uint8_t* side) {
  std::uint8_t padded[32 + kMp3BitPadding] = {};
  std::memcpy(padded, side, static_cast<std::size_t>(h.side_info_bytes));
  Mp3BitReader bits(padded, static_cast<std::size_t>(h.side_info_bytes));
  const bool lsf = h.version != MpegVersion::mpeg1;
  const int channels = h.channels;
  if (lsf) {
    main_data_begin_ = static_cast<int>(bits.read(8));
    bits.skip(channels == 1 ? 1 : 2);
  } else {
    main_data_begin_ = static_cast<int>(bits.read(9));
    bits.skip(channels == 1 ? 5 : 3);
    for (int ch = 0; ch < channels; ++ch)
      for (int band = 0; band < 4; ++band) scfsi_[ch][band] = static_cast<int>(bits.bit());
  }
  const Mp3BandEdges& bands = kMp3BandEdges[h.sample_rate_index];
  for (int gr = 0; gr < h.granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      Granule& g = granules_[gr][ch];
      g = Granule{};
      g.part2_3_length = static_cast<int>(bits.read(12));
      g.big_values = static_cast<int>(bits.read(9));
      if (g.big_values > 288) return false;
      g.global_gain = static_cast<int>(bits.read(8));
      g.scalefac_compress = static_cast<int>(bits.read(lsf ? 9 : 4));
      if (bits.bit()) {  // window switching
        g.block_type = static_cast<int>(bits.read(2));
        g.mixed = bits.bit() != 0;
        if (g.block_type == 0) return false;
        for (int r = 0; r < 2; ++r) g.table_select[r] = static_cast<int>(bits.read(5));
        for (int w = 0; w < 3; ++w) g.subblock_gain[w] = static_cast<int>(bits.read(3));
        // Region boundaries are implicit: region 1 covers everything above the first bands.
        g.region1_start = g.block_type == 2 && !g.mixed ? bands.short_edges[3] * 3 : bands.long_edges[8];
        g.region2_start = 576;
      } else {
        for (int r = 0; r < 3; ++r) g.table_select[r] = static_cast<int>(bits.read(5));
        const int region0 = static_cast<int>(bits.read(4));
        const int region1 = static_cast<int>(bits.read(3));
        g.region1_start = bands.long_edges[std::min(region0 + 1, 22)];
        g.region2_start = bands.long_edges[std::min(region0 + region1 + 2, 22)];
      }
      if (!lsf) g.preflag = bits.bit() != 0;
      g.scalefac_scale = static_cast<int>(bits.bit());
      g.count1_table = static_cast<int>(bits.bit());
    }
  }
  return true;
}

void Mp3Decoder::read_scale_factors_mpeg1(Mp3BitReader& bits, int gr, int ch) {
  const Granule& g = granules_[gr][ch];
  const unsigned slen1 = static_cast<unsigned>(kSlen[0][g.scalefac_compress]);
  const unsigned slen2 = static_cast<unsigned>(kSlen[1][g.scalefac_compress]);
  if (g.block_type == 2) {
    int sfb = 0;
    if (g.mixed) {
      for (; sfb < 8; ++sfb) sf_long_[ch][sfb] = static_cast<int>(bits.read(slen1));
      sfb = 3;
    }
    for (; sfb < 12; ++sfb)
      for (int w = 0; w < 3; ++w) sf_short_[ch][sfb][w] = static_cast<int>(bits.read(sfb < 6 ? slen1 : slen2));
    for (int w = 0; w < 3; ++w) sf_short_[ch][12][w] = 0;
    return;
  }
  static const int kGroupStart[5] = {0, 6, 11, 16, 21};
  for (int group = 0; group < 4; ++group) {
    if (gr == 1 && scfsi_[ch][group]) continue;  // shared with the first granule
    for (int sfb = kGroupStart[group]; sfb < kGroupStart[group + 1]; ++sfb)
      sf_long_[ch][sfb] = static_cast<int>(bits.read(group < 2 ? slen1 : slen2));
  }
  sf_long_[ch][21] = 0;
}

void Mp3Decoder::read_scale_factors_lsf(Mp3BitReader& bits, const Mp3FrameHeader& h, int ch) {
  Granule& g = granules_[0][ch];
  const bool intensity_channel = ch == 1 && h.mode == Mp3ChannelMode::joint_stereo && (h.mode_extension & 1);
  int slen[4] = {};
  int table = 0;
  int sfc = g.scalefac_compress;
  if (!intensity_channel) {
    if (sfc < 400) {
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
    intensity_scale_ = sfc & 1;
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
  const int kind = g.block_type != 2 ? 0 : g.mixed ? 2 : 1;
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
    for (; sfb < 21; ++sfb, ++next) sf_long_[ch][sfb] = values[next], is_max_long_[sfb] = limits[next];
    sf_long_[ch][21] = 0;
    is_max_long_[21] = is_max_long_[20];
    return;
  }
  if (kind == 2) {
    for (; sfb < 6; ++sfb, ++next) sf_long_[ch][sfb] = values[next], is_max_long_[sfb] = limits[next];
    sfb = 3;
  }
  for (; sfb < 12; ++sfb) {
    for (int w = 0; w < 3; ++w, ++next) sf_short_[ch][sfb][w] = values[next];
    is_max_short_[sfb] = limits[next - 1];
  }
  for (int w = 0; w < 3; ++w) sf_short_[ch][12][w] = 0;
  is_max_short_[12] = is_max_short_[11];
}

void Mp3Decoder::read_spectrum(Mp3BitReader& bits, const Granule& g, std::size_t end_bit, int ch) {
  int* values = values_[ch];
  const int big = std::min(g.big_values * 2, 576);
  const int region_end[3] = {std::min(g.region1_start, big), std::min(g.region2_start, big), big};
  int i = 0;
  for (int region = 0; region < 3; ++region) {
    const int table = g.table_select[region];
    for (; i < region_end[region]; i += 2) mp3_decode_pair(bits, table, values[i], values[i + 1]);
  }
  while (i + 4 <= 576 && bits.pos() < end_bit) {
    int quad[4];
    mp3_decode_quad(bits, g.count1_table, quad);
    if (bits.pos() > end_bit) break;  // a quadruple cut by the end of the part is dropped
    for (int k = 0; k < 4; ++k) values[i + k] = quad[k];
    i += 4;
  }
  std::fill(values + i, values + 576, 0);
  while (i > 0 && values[i - 1] == 0) --i;
  nonzero_[ch] = i;
}

void Mp3Decoder::requantize(const Granule& g, int ch, int rate_index) {
  const Mp3BandEdges& bands = kMp3BandEdges[rate_index];
  const float* pow43 = power_table().v;
  const int* values = values_[ch];
  float* lines = lines_[ch];
  const int nonzero = nonzero_[ch];
  const int step = 2 * (1 + g.scalefac_scale);  // scale-factor step in quarter powers of two
  const int base = g.global_gain - 210;
  std::fill(lines, lines + 576, 0.0f);

  int long_bands = 0;  // long bands at the bottom of the granule
  int short_from = 0;  // first short band
  if (g.block_type != 2) {
    long_bands = 22;
  } else if (g.mixed) {
    long_bands = rate_index < 3 ? 8 : 6;
    short_from = 3;
  } else {
    short_from = 0;
  }
  for (int sfb = 0; sfb < long_bands; ++sfb) {
    const int from = bands.long_edges[sfb];
    if (from >= nonzero) return;
    const int to = std::min<int>(bands.long_edges[sfb + 1], nonzero);
    const int sf = sf_long_[ch][sfb] + (g.preflag ? kMp3Pretab[sfb] : 0);
    const float gain = quarter_power(base - step * sf);
    for (int i = from; i < to; ++i) {
      const int v = values[i];
      lines[i] = v < 0 ? -pow43[-v] * gain : pow43[v] * gain;
    }
  }
  if (g.block_type != 2) return;
  for (int sfb = short_from; sfb < 13; ++sfb) {
    const int width = bands.short_edges[sfb + 1] - bands.short_edges[sfb];
    for (int w = 0; w < 3; ++w) {
      const int from = bands.short_edges[sfb] * 3 + w * width;
      if (from >= nonzero) return;
      const int to = std::min(from + width, nonzero);
      const float gain = quarter_power(base - 8 * g.subblock_gain[w] - step * sf_short_[ch][sfb][w]);
      for (int i = from; i < to; ++i) {
        const int v = values[i];
        lines[i] = v < 0 ? -pow43[-v] * gain : pow43[v] * gain;
      }
    }
  }
}

void Mp3Decoder::intensity_band(const Mp3FrameHeader& h, int from, int to, int pos, int illegal_pos,
                                bool ms) {
  float* left = lines_[0];
  float* right = lines_[1];
  if (pos >= illegal_pos && h.version == MpegVersion::mpeg1) pos = illegal_pos;
  if (pos == illegal_pos) {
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
  if (h.version == MpegVersion::mpeg1) {
    static const IntensityRatios ratios;
    kl = ratios.left[pos];
    kr = ratios.right[pos];
  } else {
    // Positions step by 2^-1/4 (or 2^-1/2): odd ones attenuate the left side, even ones the right.
    const float io = intensity_scale_ ? 0.70710678118654752f : 0.84089641525371454f;
    kl = kr = 1;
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

void Mp3Decoder::stereo(const Mp3FrameHeader& h, int gr, Mp3FrameFacts& facts) {
  if (h.mode != Mp3ChannelMode::joint_stereo) return;
  const bool ms = (h.mode_extension & 2) != 0;
  const bool is = (h.mode_extension & 1) != 0;
  facts.mid_side |= ms;
  facts.intensity |= is;
  const int nonzero = std::max(nonzero_[0], nonzero_[1]);
  if (!is) {
    if (ms) intensity_band(h, 0, nonzero, 0, 0, true);
    nonzero_[0] = nonzero_[1] = nonzero;
    return;
  }
  const bool mpeg1 = h.version == MpegVersion::mpeg1;
  const Mp3BandEdges& bands = kMp3BandEdges[h.sample_rate_index];
  const Granule& g = granules_[gr][1];
  const float* right = lines_[1];
  auto long_intensity = [&](int first_band, int end_band, int end_line) {
    // Bands of the right channel above its last non-zero line carry intensity positions.
    const int right_nonzero = std::min(nonzero_[1], end_line);
    int sfb = 0;
    while (sfb < end_band && bands.long_edges[sfb] < right_nonzero) ++sfb;
    intensity_band(h, 0, std::min<int>(bands.long_edges[sfb], end_line), 0, 0, ms);
    for (int band = std::max(sfb, first_band); band < end_band; ++band) {
      const int from = bands.long_edges[band];
      const int to = std::min<int>(bands.long_edges[band + 1], end_line);
      if (from >= to) break;
      const int pos_band = std::min(band, 20);
      intensity_band(h, from, to, sf_long_[1][pos_band], mpeg1 ? 7 : is_max_long_[pos_band], ms);
    }
  };
  if (g.block_type != 2) {
    long_intensity(0, 22, 576);
  } else {
    const int short_from = g.mixed ? 3 : 0;
    bool short_part_all_zero = true;
    for (int w = 0; w < 3; ++w) {
      int top = short_from - 1;  // highest short band with a non-zero line in this window
      for (int sfb = 12; sfb >= short_from && top < short_from; --sfb) {
        const int width = bands.short_edges[sfb + 1] - bands.short_edges[sfb];
        const int from = bands.short_edges[sfb] * 3 + w * width;
        for (int i = from; i < from + width; ++i)
          if (right[i] != 0.0f) {
            top = sfb;
            break;
          }
      }
      if (top >= short_from) short_part_all_zero = false;
      for (int sfb = short_from; sfb < 13; ++sfb) {
        const int width = bands.short_edges[sfb + 1] - bands.short_edges[sfb];
        const int from = bands.short_edges[sfb] * 3 + w * width;
        if (sfb <= top) {
          intensity_band(h, from, from + width, 0, 0, ms);
        } else {
          const int pos_band = std::min(sfb, 11);
          intensity_band(h, from, from + width, sf_short_[1][pos_band][w],
                         mpeg1 ? 7 : is_max_short_[pos_band], ms);
        }
      }
    }
    if (g.mixed) {
      const int long_bands = mpeg1 ? 8 : 6;
      const int end_line = bands.long_edges[long_bands];
      if (short_part_all_zero)
        long_intensity(0, long_bands, end_line);
      else
        intensity_band(h, 0, end_line, 0, 0, ms);
    }
  }
  nonzero_[0] = nonzero_[1] = 576;
}

void Mp3Decoder::synthesize(const Granule& g, int ch, int rate_index, std::int16_t* pcm, int stride) {
  float* lines = lines_[ch];
  const Mp3BandEdges& bands = kMp3BandEdges[rate_index];
  const int nonzero = nonzero_[ch];
  int subbands = std::min(32, (nonzero + 17) / 18 + 1);  // alias reduction spreads 8 lines up
  if (g.block_type == 2) {
    // Short lines come band by band, window by window; the IMDCT wants each subband's six
    // lines of the three windows interleaved.
    const int first_short = g.mixed ? 36 : 0;
    std::memcpy(reordered_, lines, sizeof reordered_);
    for (int sfb = g.mixed ? 3 : 0; sfb < 13; ++sfb) {
      const int start = bands.short_edges[sfb];
      const int width = bands.short_edges[sfb + 1] - start;
      for (int w = 0; w < 3; ++w)
        for (int j = 0; j < width; ++j) {
          const int freq = start + j;
          const int to = (freq / 6) * 18 + (freq % 6) * 3 + w;
          if (to >= first_short) reordered_[to] = lines[start * 3 + w * width + j];
        }
    }
    std::memcpy(lines, reordered_, sizeof reordered_);
    // Reordering moves window 0's lines up to three times higher: find the extent again.
    int top = 576;
    while (top > 0 && lines[top - 1] == 0.0f) --top;
    subbands = std::min(32, (top + 17) / 18 + 1);
    if (g.mixed) mp3_alias_reduce(lines, 2);
  } else {
    mp3_alias_reduce(lines, subbands);
  }
  for (int sb = 0; sb < 32; ++sb) {
    float out[18];
    if (sb < subbands) {
      const int type = g.mixed && sb < 2 ? 0 : g.block_type;
      mp3_imdct_subband(lines + sb * 18, type, overlap_[ch][sb], out);
    } else {
      std::memcpy(out, overlap_[ch][sb], sizeof out);
      std::memset(overlap_[ch][sb], 0, sizeof overlap_[ch][sb]);
    }
    for (int t = 0; t < 18; ++t) time_[t][sb] = (sb & t & 1) ? -out[t] : out[t];
  }
  for (int t = 0; t < 18; ++t) synthesis_[ch].run(time_[t], pcm + t * 32 * stride, stride);
}

Mp3DecodeResult Mp3Decoder::decode_frame(const std::uint8_t* data, std::size_t size, std::int16_t* pcm) {
  Mp3DecodeResult result;
  if (size < 4) {
    result.status = Mp3Status::need_more_data;
    return result;
  }
  const Mp3HeaderError header_error = parse_mp3_header(data, result.header);
  if (header_error == Mp3HeaderError::free_format) {
    result.status = Mp3Status::free_format;
    return result;
  }
  if (header_error != Mp3HeaderError::none) return result;
  const Mp3FrameHeader& h = result.header;
  if (size < static_cast<std::size_t>(h.frame_bytes)) {
    result.status = Mp3Status::need_more_data;
    return result;
  }
  result.consumed = static_cast<std::size_t>(h.frame_bytes);
  result.samples = h.samples_per_frame;
  const int channels = h.channels;
  const std::size_t side_at = 4 + (h.has_crc ? 2 : 0);
  const std::size_t main_at = side_at + static_cast<std::size_t>(h.side_info_bytes);
  auto silence = [&](Mp3Status status) {
    std::fill(pcm, pcm + h.samples_per_frame * channels, std::int16_t{0});
    result.status = status;
    return result;
  };
  if (main_at > static_cast<std::size_t>(h.frame_bytes) || !read_side_info(h, data + side_at)) {
    main_size_ = 0;
    return silence(Mp3Status::bad_frame);
  }
  result.facts.main_data_begin = main_data_begin_;

  // Append this frame's main data after the reservoir kept from earlier frames.
  const std::size_t frame_main = static_cast<std::size_t>(h.frame_bytes) - main_at;
  const std::size_t kept = main_size_;
  std::memcpy(main_ + kept, data + main_at, frame_main);
  main_size_ = kept + frame_main;
  std::memset(main_ + main_size_, 0, kMp3BitPadding);
  auto keep_reservoir = [&] {
    if (main_size_ > kMaxReservoir) {
      std::memmove(main_, main_ + main_size_ - kMaxReservoir, kMaxReservoir);
      main_size_ = kMaxReservoir;
    }
  };
  if (static_cast<std::size_t>(main_data_begin_) > kept) {
    keep_reservoir();
    result.facts.reservoir_short = true;
    return silence(Mp3Status::ok);
  }
  const std::size_t start = kept - static_cast<std::size_t>(main_data_begin_);
  Mp3BitReader bits(main_ + start, main_size_ - start);

  for (int gr = 0; gr < h.granules; ++gr) {
    for (int ch = 0; ch < channels; ++ch) {
      const Granule& g = granules_[gr][ch];
      const std::size_t part_start = bits.pos();
      const std::size_t part_end = part_start + static_cast<std::size_t>(g.part2_3_length);
      if (h.version == MpegVersion::mpeg1)
        read_scale_factors_mpeg1(bits, gr, ch);
      else
        read_scale_factors_lsf(bits, h, ch);
      read_spectrum(bits, g, part_end, ch);
      bits.seek(part_end);
      requantize(g, ch, h.sample_rate_index);
      result.facts.short_blocks |= g.block_type == 2;
      result.facts.mixed_blocks |= g.block_type == 2 && g.mixed;
    }
    if (channels == 2) stereo(h, gr, result.facts);
    for (int ch = 0; ch < channels; ++ch)
      synthesize(granules_[gr][ch], ch, h.sample_rate_index, pcm + gr * 576 * channels + ch, channels);
  }
  keep_reservoir();
  result.status = Mp3Status::ok;
  return result;
}

}  // namespace swf::codec
