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

// Sixteen pixels a step from `from` (even) towards `to`; returns where it stopped (the rest go
// to the plain loop).
TL_SSE2_FUNCTION int convertRowSse2(const std::uint8_t* ys, const std::uint8_t* us, const std::uint8_t* vs,
                                    const std::uint8_t* as, int from, int to, std::uint32_t* dst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i lumaScale = _mm_set1_epi16(kLumaScale), lumaOffset = _mm_set1_epi16(kLumaOffset);
  const __m128i redFromV = _mm_set1_epi16(kRedFromV), blueFromU = _mm_set1_epi16(kBlueFromU);
  const __m128i greenFromU = _mm_set1_epi16(kGreenFromU), greenFromV = _mm_set1_epi16(kGreenFromV);
  const __m128i opaque = _mm_set1_epi8(-1);
  int x = from;
  for (; x + 16 <= to; x += 16) {
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + x));
    const __m128i u =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(us + x / 2)), zero), half);
    const __m128i v =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs + x / 2)), zero), half);
    const __m128i lumaLo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, y), lumaScale), lumaOffset);
    const __m128i lumaHi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(zero, y), lumaScale), lumaOffset);
    __m128i r = channelBytes(lumaLo, lumaHi, _mm_mullo_epi16(v, redFromV), false);
    __m128i g = channelBytes(lumaLo, lumaHi,
                             _mm_add_epi16(_mm_mullo_epi16(u, greenFromU), _mm_mullo_epi16(v, greenFromV)), true);
    __m128i b = channelBytes(lumaLo, lumaHi, _mm_mullo_epi16(u, blueFromU), false);
    __m128i a = opaque;
    if (as) {
      a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(as + x));
      r = premultiplyBytes(r, a);
      g = premultiplyBytes(g, a);
      b = premultiplyBytes(b, a);
    }
    const __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    const __m128i raLo = _mm_unpacklo_epi8(r, a), raHi = _mm_unpackhi_epi8(r, a);
    __m128i* out = reinterpret_cast<__m128i*>(dst + x);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLo, raLo));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLo, raLo));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHi, raHi));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHi, raHi));
  }
  return x;
}

#endif

}  // namespace

namespace detail {

void convertYuvRow(const YuvRow& row, int from, int to, std::uint32_t* dst, ConvertPath path) {
  int done = from;
#ifdef TL_VIDEO_SSE2
  if (path == ConvertPath::Fastest && from % 2 == 0) done = convertRowSse2(row.y, row.u, row.v, row.a, from, to, dst);
#else
  (void)path;
#endif
  convertRowPlain(row.y, row.u, row.v, row.a, done, to, dst);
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
  for (int row = 0; row < height; ++row)
    detail::convertYuvRow(detail::yuvRow(p, row), 0, width,
                          out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width), path);
}

void convertBgr24(const std::uint8_t* rows, int stride, int width, int height, Image& out) {
  detail::sizeFor(out, width, height);
  for (int row = 0; row < height; ++row)
    detail::convertBgrRow(rows + static_cast<std::ptrdiff_t>(row) * stride, 0, width, width,
                          out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width));
}

}  // namespace swf::codec
