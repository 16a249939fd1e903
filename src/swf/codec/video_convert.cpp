#include "swf/codec/video_convert.h"

#include "swf/codec/video_convert_rows.h"

#include <cstddef>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
// The i686 build targets processors before SSE2 by default; these functions alone use it.
#define TL_VIDEO_SSE2 1
#define TL_SSE2_FUNCTION __attribute__((target("sse2")))
#endif

namespace swf::codec {

namespace {

// Luma: (Y - 16) * 255/219 with six fractional bits, taken as the high half of (Y << 8) times
// kLumaScale (what the vector multiply gives), then the offset of 16 and half a unit for
// rounding. Chroma: the BT.601 terms with six fractional bits. Every sum fits 16 signed bits
// except blue's top end, which the vector path saturates; both clamp it to 255 anyway.
constexpr int kLumaScale = 19077;
constexpr int kLumaOffset = 32 - 1192;
constexpr int kRedFromV = 102, kGreenFromU = 25, kGreenFromV = 52, kBlueFromU = 129;

inline int lumaTerm(int y) { return (((y << 8) * kLumaScale) >> 16) + kLumaOffset; }
inline std::uint32_t channel(int sum) {
  const int v = sum >> 6;
  return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
// Rounded c * a / 255, exactly, without a division.
inline std::uint32_t premultiply(std::uint32_t c, std::uint32_t a) {
  const std::uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

// Pixels [from, to) of one row; `as` nullptr for an opaque picture.
void convertRowPlain(const std::uint8_t* ys, const std::uint8_t* us, const std::uint8_t* vs, const std::uint8_t* as,
                     int from, int to, std::uint32_t* dst) {
  for (int x = from; x < to; ++x) {
    const int u = us[x / 2] - 128, v = vs[x / 2] - 128;
    const int y = lumaTerm(ys[x]);
    std::uint32_t r = channel(y + kRedFromV * v);
    std::uint32_t g = channel(y - kGreenFromU * u - kGreenFromV * v);
    std::uint32_t b = channel(y + kBlueFromU * u);
    std::uint32_t a = 255;
    if (as) {
      a = as[x];
      r = premultiply(r, a);
      g = premultiply(g, a);
      b = premultiply(b, a);
    }
    dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

#ifdef TL_VIDEO_SSE2

// Eight 16-bit sums of one channel per half, the chroma term shared by pixel pairs: to bytes.
TL_SSE2_FUNCTION inline __m128i channelBytes(__m128i lumaLo, __m128i lumaHi, __m128i chroma, bool subtract) {
  const __m128i lo = _mm_unpacklo_epi16(chroma, chroma), hi = _mm_unpackhi_epi16(chroma, chroma);
  const __m128i sumLo = subtract ? _mm_subs_epi16(lumaLo, lo) : _mm_adds_epi16(lumaLo, lo);
  const __m128i sumHi = subtract ? _mm_subs_epi16(lumaHi, hi) : _mm_adds_epi16(lumaHi, hi);
  return _mm_packus_epi16(_mm_srai_epi16(sumLo, 6), _mm_srai_epi16(sumHi, 6));
}

TL_SSE2_FUNCTION inline __m128i premultiplyHalf(__m128i c, __m128i a) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, a), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

TL_SSE2_FUNCTION inline __m128i premultiplyBytes(__m128i c, __m128i a) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(premultiplyHalf(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(a, zero)),
                          premultiplyHalf(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(a, zero)));
}

// Sixteen premultiplied pixels stored in B, G, R, A byte order.
TL_SSE2_FUNCTION inline void storePixels(__m128i r, __m128i g, __m128i b, __m128i a, std::uint32_t* dst) {
  const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
  const __m128i raLo = _mm_unpacklo_epi8(r, a), raHi = _mm_unpackhi_epi8(r, a);
  __m128i* out = reinterpret_cast<__m128i*>(dst);
  _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLo, raLo));
  _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLo, raLo));
  _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHi, raHi));
  _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHi, raHi));
}

// One row's sixteen pixels from its luma and the chroma terms of its pairs.
TL_SSE2_FUNCTION inline void convertSixteen(const std::uint8_t* ys, const std::uint8_t* as, __m128i red, __m128i green,
                                            __m128i blue, std::uint32_t* dst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lumaScale = _mm_set1_epi16(kLumaScale), lumaOffset = _mm_set1_epi16(kLumaOffset);
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys));
  const __m128i lumaLo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, y), lumaScale), lumaOffset);
  const __m128i lumaHi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(zero, y), lumaScale), lumaOffset);
  __m128i r = channelBytes(lumaLo, lumaHi, red, false);
  __m128i g = channelBytes(lumaLo, lumaHi, green, true);
  __m128i b = channelBytes(lumaLo, lumaHi, blue, false);
  __m128i a = _mm_set1_epi8(-1);
  if (as) {
    a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(as));
    r = premultiplyBytes(r, a);
    g = premultiplyBytes(g, a);
    b = premultiplyBytes(b, a);
  }
  storePixels(r, g, b, a, dst);
}

// Sixteen pixels a step from `from` (even) towards `to`, of one row or of two that share their
// chroma row (`ys1` non-null: the chroma terms are worked out once for both); returns where it
// stopped (the rest go to the plain loop).
TL_SSE2_FUNCTION int convertRowsSse2(const std::uint8_t* ys, const std::uint8_t* ys1, const std::uint8_t* us,
                                     const std::uint8_t* vs, const std::uint8_t* as, const std::uint8_t* as1, int from,
                                     int to, std::uint32_t* dst, std::uint32_t* dst1) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i redFromV = _mm_set1_epi16(kRedFromV), blueFromU = _mm_set1_epi16(kBlueFromU);
  const __m128i greenFromU = _mm_set1_epi16(kGreenFromU), greenFromV = _mm_set1_epi16(kGreenFromV);
  int x = from;
  for (; x + 16 <= to; x += 16) {
    const __m128i u =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(us + x / 2)), zero), half);
    const __m128i v =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + x / 2)), zero), half);
    const __m128i red = _mm_mullo_epi16(v, redFromV);
    const __m128i green = _mm_add_epi16(_mm_mullo_epi16(u, greenFromU), _mm_mullo_epi16(v, greenFromV));
    const __m128i blue = _mm_mullo_epi16(u, blueFromU);
    convertSixteen(ys + x, as ? as + x : nullptr, red, green, blue, dst + x);
    if (ys1) convertSixteen(ys1 + x, as1 ? as1 + x : nullptr, red, green, blue, dst1 + x);
  }
  return x;
}

#endif

}  // namespace

namespace detail {

void convertYuvRow(const YuvRow& row, int from, int to, std::uint32_t* dst, ConvertPath path) {
  int done = from;
#ifdef TL_VIDEO_SSE2
  if (path == ConvertPath::Fastest && from % 2 == 0)
    done = convertRowsSse2(row.y, nullptr, row.u, row.v, row.a, nullptr, from, to, dst, nullptr);
#else
  (void)path;
#endif
  convertRowPlain(row.y, row.u, row.v, row.a, done, to, dst);
}

void convertYuvRect(const YuvPlanes& p, int top, int bottom, int from, int to, Image& out, ConvertPath path) {
  const auto pixels = [&](int row) {
    return out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width);
  };
  int row = top;
#ifdef TL_VIDEO_SSE2
  // Rows in pairs that share a chroma row: their chroma terms are worked out once.
  if (path == ConvertPath::Fastest && from % 2 == 0) {
    if (row % 2 == 1 && row < bottom) {
      convertYuvRow(yuvRow(p, row), from, to, pixels(row), path);
      ++row;
    }
    for (; row + 1 < bottom; row += 2) {
      const YuvRow first = yuvRow(p, row), second = yuvRow(p, row + 1);
      const int done = convertRowsSse2(first.y, second.y, first.u, first.v, first.a, second.a, from, to, pixels(row),
                                       pixels(row + 1));
      convertRowPlain(first.y, first.u, first.v, first.a, done, to, pixels(row));
      convertRowPlain(second.y, second.u, second.v, second.a, done, to, pixels(row + 1));
    }
  }
#endif
  for (; row < bottom; ++row) convertYuvRow(yuvRow(p, row), from, to, pixels(row), path);
}

void convertBgrRow(const std::uint8_t* src, int from, int to, int width, std::uint32_t* dst) {
  // Four bytes read per pixel, the fourth (the next pixel's blue) replaced by opaque alpha; the
  // row's last pixel is read byte by byte so as not to read past it.
  const int whole = to < width ? to : width - 1;
  for (int x = from; x < whole; ++x) {
    std::uint32_t bgrx;
    std::memcpy(&bgrx, src + 3 * x, 4);
    dst[x] = bgrx | 0xFF000000u;
  }
  for (int x = whole > from ? whole : from; x < to; ++x) {
    const std::uint8_t* p = src + 3 * x;
    dst[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
}

YuvRow yuvRow(const YuvPlanes& p, int row) {
  return {p.y + static_cast<std::ptrdiff_t>(row) * p.yStride, p.u + static_cast<std::ptrdiff_t>(row / 2) * p.uStride,
          p.v + static_cast<std::ptrdiff_t>(row / 2) * p.vStride,
          p.a ? p.a + static_cast<std::ptrdiff_t>(row) * p.aStride : nullptr};
}

void sizeFor(Image& out, int width, int height) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

}  // namespace detail

void convertYuv420(const YuvPlanes& p, int width, int height, Image& out, ConvertPath path) {
  detail::sizeFor(out, width, height);
  detail::convertYuvRect(p, 0, height, 0, width, out, path);
}

void convertBgr24(const std::uint8_t* rows, int stride, int width, int height, Image& out) {
  detail::sizeFor(out, width, height);
  for (int row = 0; row < height; ++row)
    detail::convertBgrRow(rows + static_cast<std::ptrdiff_t>(row) * stride, 0, width, width,
                          out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width));
}

}  // namespace swf::codec
