#include "swf/codec/mp3_synthesis.h"

#include <cmath>
#include <cstring>

#include "swf/codec/mp3_tables.h"

namespace swf::codec {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct FilterTables {
  float aliasCs[8], aliasCa[8];
  float imdctLong[18][18];   // [k][i - 9]: the outputs 9..26 that the others mirror
  float imdctShort[6][12];   // [k][i]
  float window[4][36];  // by block type; type 2 holds the 12-tap short window
  float dctScale[32];   // 1 / (2 cos((2k+1) pi / 2N)) for N = 32, 16, 8, 4, 2, packed
  float synthesis[512];

  FilterTables() {
    static const double kAliasCoefficients[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
      const double root = std::sqrt(1.0 + kAliasCoefficients[i] * kAliasCoefficients[i]);
      aliasCs[i] = static_cast<float>(1.0 / root);
      aliasCa[i] = static_cast<float>(kAliasCoefficients[i] / root);
    }
    for (int i = 9; i < 27; ++i)
      for (int k = 0; k < 18; ++k)
        imdctLong[k][i - 9] = static_cast<float>(std::cos(kPi / 72 * (2 * i + 1 + 18) * (2 * k + 1)));
    for (int i = 0; i < 12; ++i)
      for (int k = 0; k < 6; ++k)
        imdctShort[k][i] = static_cast<float>(std::cos(kPi / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
    for (int i = 0; i < 36; ++i) {
      const double normal = std::sin(kPi / 36 * (i + 0.5));
      window[0][i] = static_cast<float>(normal);
      // Start window: long rise, flat, short fall, zeros.
      window[1][i] = static_cast<float>(i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(kPi / 12 * (i - 18 + 0.5)) : 0.0);
      // Stop window: zeros, short rise, flat, long fall.
      window[3][i] = static_cast<float>(i < 6 ? 0.0 : i < 12 ? std::sin(kPi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal);
      window[2][i] = i < 12 ? static_cast<float>(std::sin(kPi / 12 * (i + 0.5))) : 0.0f;
    }
    for (int n = 32, at = 0; n >= 2; at += n / 2, n /= 2)
      for (int k = 0; k < n / 2; ++k)
        dctScale[at + k] = static_cast<float>(0.5 / std::cos((2 * k + 1) * kPi / (2 * n)));
    // The window is symmetric about tap 256: mirrored taps change sign except at multiples of 64.
    for (int i = 0; i < 512; ++i) {
      const std::int32_t tap = i <= 256 ? kMp3SynthesisWindowHalf[i]
                               : (i % 64 == 0) ? kMp3SynthesisWindowHalf[512 - i]
                                               : -kMp3SynthesisWindowHalf[512 - i];
      synthesis[i] = static_cast<float>(tap / 65536.0);
    }
  }
};

const FilterTables& tables() {
  static const FilterTables t;
  return t;
}

// Unnormalised DCT-II of length N, X[n] = sum x[k] cos(pi n (2k+1) / 2N), by Lee's recursive
// split into the sum and the scaled difference halves. `scale` holds the factors of N and of
// every smaller size after it.
template <int N>
void dct2(const float* x, float* out, const float* scale) {
  if constexpr (N == 1) {
    out[0] = x[0];
  } else {
    float sum[N / 2], diff[N / 2], even[N / 2], odd[N / 2 + 1];
    for (int k = 0; k < N / 2; ++k) {
      sum[k] = x[k] + x[N - 1 - k];
      diff[k] = (x[k] - x[N - 1 - k]) * scale[k];
    }
    dct2<N / 2>(sum, even, scale + N / 2);
    dct2<N / 2>(diff, odd, scale + N / 2);
    odd[N / 2] = 0;
    for (int m = 0; m < N / 2; ++m) {
      out[2 * m] = even[m];
      out[2 * m + 1] = odd[m] + odd[m + 1];
    }
  }
}

}  // namespace

void mp3AliasReduce(float* lines, int subbands) {
  const FilterTables& t = tables();
  for (int sb = 1; sb < subbands; ++sb) {
    float* edge = lines + 18 * sb;
    for (int i = 0; i < 8; ++i) {
      const float below = edge[-1 - i], above = edge[i];
      edge[-1 - i] = below * t.aliasCs[i] - above * t.aliasCa[i];
      edge[i] = above * t.aliasCs[i] + below * t.aliasCa[i];
    }
  }
}

void mp3ImdctSubband(const float* lines, int blockType, float* overlap, float* out) {
  const FilterTables& t = tables();
  // Sums are accumulated line by line over all outputs at once, which vectorises.
  float raw[36] = {};
  if (blockType == 2) {
    // Three short windows, lines interleaved as k*3 + window, placed at 6, 12 and 18.
    for (int w = 0; w < 3; ++w) {
      float y[12] = {};
      for (int k = 0; k < 6; ++k) {
        const float line = lines[k * 3 + w];
        for (int i = 0; i < 12; ++i) y[i] += line * t.imdctShort[k][i];
      }
      for (int i = 0; i < 12; ++i) raw[6 + 6 * w + i] += y[i] * t.window[2][i];
    }
  } else {
    // The 36 outputs mirror each other: x[17-i] = -x[i] and x[53-i] = x[i]; only 9..26 are
    // computed.
    float* mid = raw + 9;
    for (int k = 0; k < 18; ++k) {
      const float line = lines[k];
      for (int i = 0; i < 18; ++i) mid[i] += line * t.imdctLong[k][i];
    }
    for (int i = 0; i < 9; ++i) {
      raw[i] = -raw[17 - i];
      raw[35 - i] = raw[18 + i];
    }
    const float* window = t.window[blockType];
    for (int i = 0; i < 36; ++i) raw[i] *= window[i];
  }
  for (int i = 0; i < 18; ++i) {
    out[i] = raw[i] + overlap[i];
    overlap[i] = raw[i + 18];
  }
}

void Mp3SynthesisFilter::reset() {
  std::memset(v_, 0, sizeof v_);
  offset_ = 0;
}

void Mp3SynthesisFilter::run(const float* subbands, std::int16_t* pcm, int stride) {
  const FilterTables& t = tables();
  offset_ = (offset_ - 64) & 1023;
  float* v = v_ + offset_;
  // v[i] = sum_k cos((16 + i)(2k + 1) pi / 64) s[k] is a DCT-II of length 32 read in four
  // mirrored quarters: v[i] = X[i + 16] for i < 16, v[16] = 0, v[32 - i] = -v[i], and
  // v[48 - m] = -X[m], v[48 + m] = -X[m].
  float x[32];
  dct2<32>(subbands, x, t.dctScale);
  for (int i = 0; i < 16; ++i) {
    v[i] = x[i + 16];
    v[32 - i] = -x[i + 16];
  }
  v[16] = 0;
  for (int m = 0; m < 16; ++m) {
    v[48 - m] = -x[m];
    v[48 + m] = -x[m];
  }
  // out[j] = sum over i of D[j + 64i] v[128i + j] + D[j + 64i + 32] v[128i + 96 + j]: each
  // term's 32 taps and 32 values are contiguous, so whole rows are multiplied at once.
  float sum[32] = {};
  for (int i = 0; i < 8; ++i) {
    const float* d0 = t.synthesis + 64 * i;
    const float* v0 = v_ + ((offset_ + 128 * i) & 1023);
    const float* d1 = d0 + 32;
    const float* v1 = v_ + ((offset_ + 128 * i + 96) & 1023);
    for (int j = 0; j < 32; ++j) sum[j] += d0[j] * v0[j] + d1[j] * v1[j];
  }
  for (int j = 0; j < 32; ++j) {
    float scaled = sum[j] * 32768.0f;
    scaled = scaled > 32767.0f ? 32767.0f : scaled < -32768.0f ? -32768.0f : scaled;
    pcm[j * stride] = static_cast<std::int16_t>(std::lrintf(scaled));
  }
}

}  // namespace swf::codec
