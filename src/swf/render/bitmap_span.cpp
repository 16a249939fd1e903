#include "swf/render/bitmap_span.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "swf/render/paint.h"
#include "swf/render/pixel_color.h"

#if defined(__i386__) || defined(__x86_64__)
#define TL_BITMAP_SSE2 1
#include <emmintrin.h>
// The 32-bit program is built for any i686; these functions are used only when the processor says
// it has SSE2.
#define TL_SSE2 __attribute__((target("sse2")))
#endif

namespace swf::render {
namespace {

constexpr std::int64_t kOne = std::int64_t{1} << 32;

// Two packed pixels mixed: p0 * (256 - f) / 256 + p1 * f / 256, f in 0..256, rounded per channel.
// f 0 gives p0 and f 256 gives p1 exactly.
inline std::uint32_t mix(std::uint32_t p0, std::uint32_t p1, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((p0 & 0x00FF00FFu) * g + (p1 & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((p0 >> 8) & 0x00FF00FFu) * g + ((p1 >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

// The weight (0..256) of the second of the two pixels a 32.32 position lies between.
inline std::uint32_t weightOf(std::int64_t pos) {
  return static_cast<std::uint32_t>(((pos & 0xFFFFFFFF) + (1 << 23)) >> 24);
}

inline int wholeOf(std::int64_t pos) { return static_cast<int>(pos >> 32); }

// x rounded half away from zero, as std::llround does for |x| < 2^63, without its library call
// (spans start a few times a row).
inline std::int64_t roundHalfAway(double x) {
  auto r = static_cast<std::int64_t>(x);
  const double rest = x - static_cast<double>(r);
  if (rest >= 0.5) {
    ++r;
  } else if (rest <= -0.5) {
    --r;
  }
  return r;
}

// floor(a / s) for a >= 0 and s > 0, or anything above `most` once it is known to be: estimated by
// one floating-point division and made exact by multiplying back (a 64-bit integer division is
// many times slower, and a library call in the 32-bit program).
inline std::int64_t quotientUpTo(std::int64_t a, std::int64_t s, std::int64_t most) {
  const double q = static_cast<double>(a) / static_cast<double>(s);
  if (q >= static_cast<double>(most) + 2) return most + 1;
  auto k = static_cast<std::int64_t>(q);
  while (k > 0 && k * s > a) --k;
  while ((k + 1) * s <= a) ++k;
  return k;
}

// A bitmap coordinate (any finite value) to a column or row: wrapped when repeating, else the
// edge pixels extend outwards.
inline int bitmapIndex(double v, int size, bool repeat) {
  if (repeat) {
    v -= std::floor(v / size) * size;
  } else {
    v = std::clamp(v, 0.0, static_cast<double>(size - 1));
  }
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size - 1)));
}

inline int wrapIndex(int i, int size, bool repeat) {
  if (repeat) return i >= size ? i - size : i < 0 ? i + size : i;
  return std::clamp(i, 0, size - 1);
}

// One axis of a span's sample positions in 32.32 fixed point: a start and a signed step per pixel,
// kept within one period when the bitmap repeats.
struct Axis {
  std::int64_t pos = 0, step = 0, period = 0;
  int size = 0;
  bool repeat = false;

  // False when the positions of the span do not fit (only far outside a clipped bitmap, or for
  // bitmaps of absurd size); the caller then steps in floating point.
  bool init(double start, double stepPerPixel, int n, int axisSize, bool repeating) {
    size = axisSize;
    // One pixel repeated is the same pixel clamped, and clamped runs are the cheaper ones.
    repeat = repeating && size > 1;
    if (size > (1 << 24)) return false;
    period = static_cast<std::int64_t>(size) << 32;
    if (repeat) {
      // Within the first period already (as most starts and steps are), nothing to divide.
      if (!(start >= 0 && start < size)) start -= std::floor(start / size) * size;
      if (!(stepPerPixel >= 0 && stepPerPixel < size)) stepPerPixel -= std::floor(stepPerPixel / size) * size;
      if (stepPerPixel > size * 0.5) stepPerPixel -= size;  // the shorter way round
      pos = std::clamp<std::int64_t>(roundHalfAway(start * 4294967296.0), 0, period - 1);
      step = std::clamp<std::int64_t>(roundHalfAway(stepPerPixel * 4294967296.0), -(period - 1), period - 1);
      return true;
    }
    if (!(std::fabs(start) + std::fabs(stepPerPixel) * n < 1e9)) return false;
    pos = roundHalfAway(start * 4294967296.0);
    step = roundHalfAway(stepPerPixel * 4294967296.0);
    return true;
  }
  void wrap() {
    if (!repeat) return;
    if (pos >= period) {
      pos -= period;
    } else if (pos < 0) {
      pos += period;
    }
  }
  void advance() {
    pos += step;
    wrap();
  }
  // Where the sample lies: before the first pixel, among pixels whose run loops need no wrap or
  // clamp (positions in [0, limit)), or past them.
  enum class Zone : std::uint8_t { Before, Inside, After };
  Zone zone(std::int64_t limit) const {
    return pos < 0 ? Zone::Before : pos < limit ? Zone::Inside : Zone::After;
  }
  // How many samples from this one on stay in the zone this one is in, at most `most`; 0 for the
  // seam of a repeating bitmap, which is sampled one pixel at a time.
  int run(std::int64_t limit, int most) const {
    std::int64_t k = most;
    switch (zone(limit)) {
      case Zone::Before:
        if (step > 0) k = quotientUpTo(-pos - 1, step, most) + 1;
        break;
      case Zone::Inside:
        if (step > 0) k = quotientUpTo(limit - 1 - pos, step, most) + 1;
        if (step < 0) k = quotientUpTo(pos, -step, most) + 1;
        break;
      case Zone::After:
        if (repeat) return 0;
        if (step < 0) k = quotientUpTo(pos - limit, -step, most) + 1;
        break;
    }
    return static_cast<int>(std::min<std::int64_t>(k, most));
  }
  // The two pixels a smoothed sample lies between.
  void pair(int& i0, int& i1) const {
    const int i = wholeOf(pos);
    if (repeat) {
      i0 = i;
      i1 = i + 1 == size ? 0 : i + 1;
    } else {
      i0 = std::clamp(i, 0, size - 1);
      i1 = std::clamp(i + 1, 0, size - 1);
    }
  }
  int nearest() const { return repeat ? wholeOf(pos) : std::clamp(wholeOf(pos), 0, size - 1); }
};

// A run of samples that all fall among the bitmap's pixels (or stay clamped to one edge, as a
// position with step 0), in fixed point.
struct Run {
  const std::uint32_t* pixels;
  std::size_t width;
  std::int64_t u, du, v, dv;
  int n;
  std::uint32_t* out;
  const std::uint32_t* row(int y) const { return pixels + static_cast<std::size_t>(y) * width; }
};

void nearestRun(const Run& r) {
  std::int64_t u = r.u, v = r.v;
  if (r.dv == 0) {
    const std::uint32_t* row = r.row(wholeOf(v));
    if (r.du == kOne) {
      std::memcpy(r.out, row + wholeOf(u), static_cast<std::size_t>(r.n) * 4);
      return;
    }
    for (int i = 0; i < r.n; ++i, u += r.du) r.out[i] = row[wholeOf(u)];
    return;
  }
  for (int i = 0; i < r.n; ++i, u += r.du, v += r.dv) r.out[i] = r.row(wholeOf(v))[wholeOf(u)];
}

// Scalar loops. Each mixes the two rows first, then the two columns, as the vector loops do.

// Along one row: x and x + 1 mixed.
void rowLerpScalar(const std::uint32_t* row, std::int64_t u, std::int64_t du, int n, std::uint32_t* out) {
  for (int i = 0; i < n; ++i, u += du) {
    const int x = wholeOf(u);
    out[i] = mix(row[x], row[x + 1], weightOf(u));
  }
}

// Two rows mixed at one weight, column by column.
void rowsLerpScalar(const std::uint32_t* r0, const std::uint32_t* r1, std::uint32_t wy, int n, std::uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = mix(r0[i], r1[i], wy);
}

// Two rows at one weight, then neighbouring columns.
void twoRowsScalar(const std::uint32_t* r0, const std::uint32_t* r1, std::uint32_t wy, std::int64_t u,
                   std::int64_t du, int n, std::uint32_t* out) {
  for (int i = 0; i < n; ++i, u += du) {
    const int x = wholeOf(u);
    out[i] = mix(mix(r0[x], r1[x], wy), mix(r0[x + 1], r1[x + 1], wy), weightOf(u));
  }
}

void bilinearScalar(const Run& r) {
  std::int64_t u = r.u, v = r.v;
  for (int i = 0; i < r.n; ++i, u += r.du, v += r.dv) {
    const int x = wholeOf(u);
    const std::uint32_t* r0 = r.row(wholeOf(v));
    const std::uint32_t* r1 = r0 + r.width;
    const std::uint32_t wy = weightOf(v);
    r.out[i] = mix(mix(r0[x], r1[x], wy), mix(r0[x + 1], r1[x + 1], wy), weightOf(u));
  }
}

#ifdef TL_BITMAP_SSE2
// a + (b - a) * w / 256 in each 16-bit lane, rounded, w 0..256: the same value as
// (a * (256 - w) + b * w + 128) >> 8, whose true sum fits 16 bits, so lanes may wrap on the way.
TL_SSE2 inline __m128i lerp16(__m128i a, __m128i b, __m128i w) {
  const __m128i sum = _mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// The same with both weights given (256 - w and w, the same in every lane), as two rows are mixed
// at one weight: one operation fewer, and no lane wraps on the way.
TL_SSE2 inline __m128i lerp16Weights(__m128i a, __m128i b, __m128i keep, __m128i w) {
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, w));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

// Pixels x and x + 1 of two rows (16-bit lanes: left pixel low) mixed into one.
TL_SSE2 inline std::uint32_t bilinearSse2(const std::uint32_t* top, const std::uint32_t* bottom, __m128i wy,
                                          std::uint32_t wx) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
  const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)), zero);
  const __m128i columns = lerp16(t, b, wy);
  const __m128i p = lerp16(columns, _mm_srli_si128(columns, 8), _mm_set1_epi16(static_cast<short>(wx)));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
}

// Samples along one row four at a time. Their weights come from the fractions of their positions
// (the low 32 bits, which add up modulo 2^32 as the positions do), kept in one register.
struct FourSamples {
  __m128i fractions, step;

  TL_SSE2 FourSamples(std::int64_t u, std::int64_t du) {
    const auto f = static_cast<std::uint32_t>(u), d = static_cast<std::uint32_t>(du);
    fractions = _mm_set_epi32(static_cast<int>(f + 3 * d), static_cast<int>(f + 2 * d), static_cast<int>(f + d),
                              static_cast<int>(f));
    step = _mm_set1_epi32(static_cast<int>(4 * d));
  }

  // weightOf() of each: the fraction in 256ths, rounded (256 where it rounds up to the next pixel).
  TL_SSE2 __m128i weights() const {
    return _mm_add_epi32(_mm_srli_epi32(fractions, 24), _mm_and_si128(_mm_srli_epi32(fractions, 23), _mm_set1_epi32(1)));
  }

  // Pixels x and x + 1 of `row` mixed for the four samples at u, u + du, ... (x their whole
  // position less `base`), packed; then on to the next four.
  TL_SSE2 __m128i next(const std::uint32_t* row, int base, std::int64_t u, std::int64_t du) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + (wholeOf(u) - base)));
    const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + (wholeOf(u + du) - base)));
    const __m128i p2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + (wholeOf(u + 2 * du) - base)));
    const __m128i p3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + (wholeOf(u + 3 * du) - base)));
    // The left pixels of two samples, then their right ones.
    const __m128i s01 = _mm_unpacklo_epi32(p0, p1), s23 = _mm_unpacklo_epi32(p2, p3);
    // Each sample's weight in the four lanes of its pixel.
    const __m128i w = weights();
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    const __m128i q01 = lerp16(_mm_unpacklo_epi8(s01, zero), _mm_unpackhi_epi8(s01, zero), _mm_unpacklo_epi32(pairs, pairs));
    const __m128i q23 = lerp16(_mm_unpacklo_epi8(s23, zero), _mm_unpackhi_epi8(s23, zero), _mm_unpackhi_epi32(pairs, pairs));
    fractions = _mm_add_epi32(fractions, step);
    return _mm_packus_epi16(q01, q23);
  }

  // The same from columns already widened to 16-bit lanes (a pixel in 8 bytes), as the two rows
  // are mixed into: no unpacking on the way.
  TL_SSE2 __m128i nextWide(const std::uint64_t* columns, int base, std::int64_t u, std::int64_t du) {
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + (wholeOf(u) - base)));
    const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + (wholeOf(u + du) - base)));
    const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + (wholeOf(u + 2 * du) - base)));
    const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + (wholeOf(u + 3 * du) - base)));
    const __m128i w = weights();
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    const __m128i q01 = lerp16(_mm_unpacklo_epi64(p0, p1), _mm_unpackhi_epi64(p0, p1), _mm_unpacklo_epi32(pairs, pairs));
    const __m128i q23 = lerp16(_mm_unpacklo_epi64(p2, p3), _mm_unpackhi_epi64(p2, p3), _mm_unpackhi_epi32(pairs, pairs));
    fractions = _mm_add_epi32(fractions, step);
    return _mm_packus_epi16(q01, q23);
  }
};

TL_SSE2 void rowLerpSse2(const std::uint32_t* row, std::int64_t u, std::int64_t du, int n, std::uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  FourSamples four(u, du);
  for (; i + 4 <= n; i += 4, u += 4 * du) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four.next(row, 0, u, du));
  for (; i < n; ++i, u += du) {
    const __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + wholeOf(u))), zero);
    const __m128i p = lerp16(two, _mm_srli_si128(two, 8), _mm_set1_epi16(static_cast<short>(weightOf(u))));
    out[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
  }
}

TL_SSE2 void rowsLerpSse2(const std::uint32_t* r0, const std::uint32_t* r1, std::uint32_t wy, int n,
                          std::uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_set1_epi16(static_cast<short>(wy)), keep = _mm_set1_epi16(static_cast<short>(256 - wy));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
    const __m128i lo = lerp16Weights(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), keep, w);
    const __m128i hi = lerp16Weights(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), keep, w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  rowsLerpScalar(r0 + i, r1 + i, wy, n - i, out + i);
}

// Two rows mixed at one weight into 16-bit lanes, a pixel in each of `out`'s entries.
TL_SSE2 void rowsLerpWideSse2(const std::uint32_t* r0, const std::uint32_t* r1, std::uint32_t wy, int n,
                              std::uint64_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_set1_epi16(static_cast<short>(wy)), keep = _mm_set1_epi16(static_cast<short>(256 - wy));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     lerp16Weights(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), keep, w));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 2),
                     lerp16Weights(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), keep, w));
  }
  for (; i < n; ++i) {
    const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r0[i])), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(r1[i])), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), lerp16(a, b, w));
  }
}

TL_SSE2 void twoRowsSse2(const std::uint32_t* r0, const std::uint32_t* r1, std::uint32_t wy, std::int64_t u,
                         std::int64_t du, int n, std::uint32_t* out) {
  // Up to two columns a sample, mixing each column once is less work than two a sample.
  if (du <= 0 || du > 2 * kOne) {
    const __m128i w = _mm_set1_epi16(static_cast<short>(wy));
    for (int i = 0; i < n; ++i, u += du) {
      const int x = wholeOf(u);
      out[i] = bilinearSse2(r0 + x, r1 + x, w, weightOf(u));
    }
    return;
  }
  // Neighbouring samples share columns, so the two rows are mixed once per column,
  // a chunk of columns at a time, and the samples then mix neighbouring columns of the chunk.
  constexpr int kChunk = 1024;
  std::uint64_t columns[kChunk];  // mixed columns, kept in 16-bit lanes
  for (int i = 0; i < n;) {
    const int base = wholeOf(u);
    // Samples whose right column still falls within the chunk.
    const std::int64_t end = static_cast<std::int64_t>(base + kChunk - 1) << 32;
    const int count = static_cast<int>(std::min<std::int64_t>(n - i, quotientUpTo(end - 1 - u, du, n - i) + 1));
    rowsLerpWideSse2(r0 + base, r1 + base, wy, wholeOf(u + (count - 1) * du) + 2 - base, columns);
    int j = 0;
    FourSamples four(u, du);
    for (; j + 4 <= count; j += 4, u += 4 * du)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + j), four.nextWide(columns, base, u, du));
    for (; j < count; ++j, u += du) {
      const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + (wholeOf(u) - base)));
      const __m128i p = lerp16(two, _mm_srli_si128(two, 8), _mm_set1_epi16(static_cast<short>(weightOf(u))));
      out[i + j] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(p, p)));
    }
    i += count;
  }
}

TL_SSE2 void bilinearSse2Run(const Run& r) {
  std::int64_t u = r.u, v = r.v;
  for (int i = 0; i < r.n; ++i, u += r.du, v += r.dv) {
    const std::uint32_t* r0 = r.row(wholeOf(v)) + wholeOf(u);
    r.out[i] = bilinearSse2(r0, r0 + r.width, _mm_set1_epi16(static_cast<short>(weightOf(v))), weightOf(u));
  }
}
// Pieces of a colour transform on four pixels, channel by channel in single precision: the same
// operations, in the same order, as transformPixel(). (Functions, not lambdas, so that they carry
// the SSE2 target of the 32-bit build.)
TL_SSE2 inline __m128 clamp255(__m128 v) { return _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(255.0f)), _mm_setzero_ps()); }

// One channel (at `shift`) of four pixels as straight colour, times the multiplier, plus the offset, clamped;
// `k` is 255 / alpha, and `seen` masks out clear pixels, which have no colour.
TL_SSE2 inline __m128 transformedChannel(__m128i p, int shift, __m128 k, __m128 seen, float times, float plus) {
  const __m128 c = _mm_cvtepi32_ps(_mm_and_si128(_mm_srl_epi32(p, _mm_cvtsi32_si128(shift)), _mm_set1_epi32(255)));
  const __m128 straight = _mm_and_ps(seen, _mm_min_ps(_mm_mul_ps(c, k), _mm_set1_ps(255.0f)));
  return clamp255(_mm_add_ps(_mm_mul_ps(straight, _mm_set1_ps(times)), _mm_set1_ps(plus)));
}

// A straight channel premultiplied by `keep` (alpha / 255), rounded.
TL_SSE2 inline __m128i premultipliedChannel(__m128 v, __m128 keep) {
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, keep), _mm_set1_ps(0.5f)));
}

TL_SSE2 inline __m128i transformFourSse2(__m128i p, const ColorTransform& cx) {
  const __m128 a = _mm_cvtepi32_ps(_mm_srli_epi32(p, 24));
  const __m128 k = _mm_div_ps(_mm_set1_ps(255.0f), a);
  const __m128 seen = _mm_cmpgt_ps(a, _mm_setzero_ps());
  const __m128 r = transformedChannel(p, 16, k, seen, cx.mr, cx.ar);
  const __m128 g = transformedChannel(p, 8, k, seen, cx.mg, cx.ag);
  const __m128 b = transformedChannel(p, 0, k, seen, cx.mb, cx.ab);
  const __m128 alpha = clamp255(_mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(cx.ma)), _mm_set1_ps(cx.aa)));
  const __m128 keep = _mm_div_ps(alpha, _mm_set1_ps(255.0f));
  const __m128i ar = _mm_or_si128(_mm_slli_epi32(_mm_cvttps_epi32(_mm_add_ps(alpha, _mm_set1_ps(0.5f))), 24),
                                  _mm_slli_epi32(premultipliedChannel(r, keep), 16));
  const __m128i gb = _mm_or_si128(_mm_slli_epi32(premultipliedChannel(g, keep), 8), premultipliedChannel(b, keep));
  return _mm_or_si128(ar, gb);
}

TL_SSE2 void transformSpanSse2(std::uint32_t* out, int n, const ColorTransform& cx) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(at, transformFourSse2(_mm_loadu_si128(at), cx));
  }
  for (; i < n; ++i) out[i] = transformPixel(out[i], cx);
}
#endif


// Smoothed samples, every one with both neighbours inside the bitmap on the axes that move.
void bilinearRun(const Run& r, bool simd) {
  if (r.dv == 0) {
    // No turn: two fixed rows at one weight, or one row when the weight picks it whole.
    const std::uint32_t wy = weightOf(r.v);
    const std::uint32_t* r0 = r.row(wholeOf(r.v));
    const std::uint32_t* r1 = r0 + r.width;
    const std::uint32_t wx = weightOf(r.u);
    // Drawn at the bitmap's own width on whole pixels: columns line up, nothing to mix across.
    const bool columnsWhole = r.du == kOne && (wx == 0 || wx == 256);
    const int x = wholeOf(r.u) + (wx == 256 ? 1 : 0);
    if (wy == 0 || wy == 256) {
      const std::uint32_t* row = wy == 0 ? r0 : r1;
      if (columnsWhole) {
        std::memcpy(r.out, row + x, static_cast<std::size_t>(r.n) * 4);
      } else {
#ifdef TL_BITMAP_SSE2
        if (simd) return rowLerpSse2(row, r.u, r.du, r.n, r.out);
#endif
        rowLerpScalar(row, r.u, r.du, r.n, r.out);
      }
      return;
    }
    if (columnsWhole) {
#ifdef TL_BITMAP_SSE2
      if (simd) return rowsLerpSse2(r0 + x, r1 + x, wy, r.n, r.out);
#endif
      return rowsLerpScalar(r0 + x, r1 + x, wy, r.n, r.out);
    }
#ifdef TL_BITMAP_SSE2
    if (simd) return twoRowsSse2(r0, r1, wy, r.u, r.du, r.n, r.out);
#endif
    return twoRowsScalar(r0, r1, wy, r.u, r.du, r.n, r.out);
  }
#ifdef TL_BITMAP_SSE2
  if (simd) return bilinearSse2Run(r);
#endif
  bilinearScalar(r);
}

// Smoothed samples clamped to one column of a clipped bitmap while the rows move.
void columnLerp(const Run& r, int column) {
  std::int64_t v = r.v;
  for (int i = 0; i < r.n; ++i, v += r.dv) {
    const std::uint32_t* p = r.row(wholeOf(v)) + column;
    r.out[i] = mix(p[0], p[r.width], weightOf(v));
  }
}

// One smoothed sample anywhere: neighbours wrapped or clamped.
std::uint32_t edgeSample(const BitmapView& bm, const Axis& ax, const Axis& ay) {
  int x0, x1, y0, y1;
  ax.pair(x0, x1);
  ay.pair(y0, y1);
  const std::uint32_t* r0 = bm.pixels + static_cast<std::size_t>(y0) * bm.width;
  const std::uint32_t* r1 = bm.pixels + static_cast<std::size_t>(y1) * bm.width;
  const std::uint32_t wy = weightOf(ay.pos);
  return mix(mix(r0[x0], r1[x0], wy), mix(r0[x1], r1[x1], wy), weightOf(ax.pos));
}

// The same samples stepped in floating point, for spans the fixed-point axes cannot hold.
void paintSpanInFloatingPoint(const Paint& paint, double u, double v, int n, std::uint32_t* out) {
  const BitmapView& bm = *paint.bitmap;
  const int w = bm.width, h = bm.height;
  const double su = paint.ua, sv = paint.ub;
  if (!paint.smooth) {
    for (int i = 0; i < n; ++i, u += su, v += sv) {
      const int bx = bitmapIndex(std::floor(u), w, paint.repeat);
      const int by = bitmapIndex(std::floor(v), h, paint.repeat);
      out[i] = bm.pixels[static_cast<std::size_t>(by) * w + bx];
    }
    return;
  }
  for (int i = 0; i < n; ++i, u += su, v += sv) {
    const double fu = std::floor(u - 0.5), fv = std::floor(v - 0.5);
    const std::uint32_t wx = static_cast<std::uint32_t>((u - 0.5 - fu) * 256.0 + 0.5);
    const std::uint32_t wy = static_cast<std::uint32_t>((v - 0.5 - fv) * 256.0 + 0.5);
    const int x0 = bitmapIndex(fu, w, paint.repeat), y0 = bitmapIndex(fv, h, paint.repeat);
    // Clipped bitmaps clamp the far neighbour; a position left of the first centre keeps x0 at 0.
    const int x1 = fu < 0 && !paint.repeat ? 0 : wrapIndex(x0 + 1, w, paint.repeat);
    const int y1 = fv < 0 && !paint.repeat ? 0 : wrapIndex(y0 + 1, h, paint.repeat);
    const std::uint32_t* r0 = bm.pixels + static_cast<std::size_t>(y0) * w;
    const std::uint32_t* r1 = bm.pixels + static_cast<std::size_t>(y1) * w;
    out[i] = mix(mix(r0[x0], r1[x0], wy), mix(r0[x1], r1[x1], wy), wx);
  }
}

// The pixel a sample takes whole on one axis: smoothed samples whose weight picks one pixel of
// the two (0 or 256), or any nearest sample; -1 when a smoothed one mixes two. Wrapped or clamped
// as the run loops do.
int wholePixel(const Axis& axis, bool smooth) {
  int i = wholeOf(axis.pos);
  if (smooth) {
    const std::uint32_t w = weightOf(axis.pos);
    if (w != 0 && w != 256) return -1;
    if (w == 256) ++i;
  }
  return wrapIndex(i, axis.size, axis.repeat);
}

// A span drawn 1:1 without a turn, its samples on pixel centres (as placed on whole pixels, or any
// nearest one): part of one bitmap row, copied, wrapped where the bitmap repeats and its edge
// pixels repeated where it is clipped. The same colours as the run loops, which mix nothing here.
bool copyRowSpan(const BitmapView& bm, bool smooth, const Axis& ax, const Axis& ay, int n, std::uint32_t* out) {
  const int column = wholePixel(ax, smooth), rowIndex = wholePixel(ay, smooth);
  if (column < 0 || rowIndex < 0) return false;
  const std::uint32_t* row = bm.pixels + static_cast<std::size_t>(rowIndex) * bm.width;
  if (ax.repeat) {
    for (int i = 0, x = column; i < n; x = 0) {
      const int count = std::min(n - i, bm.width - x);
      std::memcpy(out + i, row + x, static_cast<std::size_t>(count) * 4);
      i += count;
    }
    return true;
  }
  // Clamped: column is the first pixel's, but for samples left of the bitmap, which take pixel 0.
  const std::int64_t first = wholeOf(ax.pos) + (smooth && weightOf(ax.pos) == 256 ? 1 : 0);
  const int before = static_cast<int>(std::clamp<std::int64_t>(-first, 0, n));
  const int inside = static_cast<int>(std::clamp<std::int64_t>(bm.width - std::max<std::int64_t>(first, 0), 0, n - before));
  std::fill(out, out + before, row[0]);
  if (inside > 0) std::memcpy(out + before, row + std::max<std::int64_t>(first, 0), static_cast<std::size_t>(inside) * 4);
  std::fill(out + before + inside, out + n, row[bm.width - 1]);
  return true;
}

void paintSpanOnce(const Paint& paint, int x, int y, int n, std::uint32_t* out, bool simd, bool copies) {
  const BitmapView& bm = *paint.bitmap;
  const double px = x + 0.5, py = y + 0.5;
  // Smoothed samples are measured from the first pixel's centre.
  const double centre = paint.smooth ? 0.5 : 0.0;
  const double u = paint.ua * px + paint.uc * py + paint.utx;
  const double v = paint.ub * px + paint.ud * py + paint.uty;
  Axis ax, ay;
  if (!ax.init(u - centre, paint.ua, n, bm.width, paint.repeat) ||
      !ay.init(v - centre, paint.ub, n, bm.height, paint.repeat)) {
    paintSpanInFloatingPoint(paint, u, v, n, out);
    return;
  }
  // 1:1 without a turn: one step of a whole pixel along a row.
  if (copies && ax.step == kOne && ay.step == 0 && copyRowSpan(bm, paint.smooth, ax, ay, n, out)) return;
  // Inside, a smoothed sample reads its pixel and the next one, so the last pixel is left out.
  const int edge = paint.smooth ? 1 : 0;
  const std::int64_t limitX = static_cast<std::int64_t>(bm.width - edge) << 32;
  const std::int64_t limitY = static_cast<std::int64_t>(bm.height - edge) << 32;
  for (int i = 0; i < n;) {
    const int count = std::min(ax.run(limitX, n - i), ay.run(limitY, n - i));
    if (count == 0) {
      out[i++] = paint.smooth ? edgeSample(bm, ax, ay)
                              : bm.pixels[static_cast<std::size_t>(ay.nearest()) * bm.width + ax.nearest()];
      ax.advance();
      ay.advance();
      continue;
    }
    // An axis outside a clipped bitmap stays on its edge pixel for the whole run.
    const bool insideX = ax.zone(limitX) == Axis::Zone::Inside;
    const bool insideY = ay.zone(limitY) == Axis::Zone::Inside;
    const int clampX = ax.nearest(), clampY = ay.nearest();
    const Run run{bm.pixels, static_cast<std::size_t>(bm.width),
                  insideX ? ax.pos : std::int64_t{clampX} << 32, insideX ? ax.step : 0,
                  insideY ? ay.pos : std::int64_t{clampY} << 32, insideY ? ay.step : 0,
                  count, out + i};
    if (!paint.smooth) {
      nearestRun(run);
    } else if (insideX && insideY) {
      bilinearRun(run, simd);
    } else if (insideX) {
#ifdef TL_BITMAP_SSE2
      if (simd) {
        rowLerpSse2(run.row(clampY), run.u, run.du, count, run.out);
      } else
#endif
        rowLerpScalar(run.row(clampY), run.u, run.du, count, run.out);
    } else if (insideY) {
      columnLerp(run, clampX);
    } else {
      std::fill(run.out, run.out + count, run.row(clampY)[clampX]);
    }
    ax.pos += ax.step * count;
    ay.pos += ay.step * count;
    ax.wrap();
    ay.wrap();
    i += count;
  }
}

bool detectSimd() {
#if defined(__x86_64__)
  return true;
#elif defined(TL_BITMAP_SSE2)
  return __builtin_cpu_supports("sse2");
#else
  return false;
#endif
}

}  // namespace

namespace detail {

bool simdAvailable() {
  static const bool available = detectSimd();
  return available;
}

void paintBitmapSpan(const Paint& paint, int x, int y, int n, std::uint32_t* out, bool simd) {
  const bool vectors = simd && simdAvailable();
  paintSpanOnce(paint, x, y, n, out, vectors, simd);
  if (!paint.transform) return;
#ifdef TL_BITMAP_SSE2
  if (vectors) return transformSpanSse2(out, n, paint.cx);
#endif
  for (int i = 0; i < n; ++i) out[i] = transformPixel(out[i], paint.cx);
}

}  // namespace detail

void paintBitmapSpan(const Paint& paint, int x, int y, int n, std::uint32_t* out) {
  detail::paintBitmapSpan(paint, x, y, n, out, true);
}

}  // namespace swf::render
