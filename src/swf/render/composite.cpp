#include "swf/render/composite.h"

#include <algorithm>

#include "swf/render/bitmap_span.h"

#if defined(__i386__) || defined(__x86_64__)
#define TL_COMPOSITE_SSE2 1
#include <emmintrin.h>
// As in bitmap_span.cpp: used only when the processor says it has SSE2.
#define TL_SSE2 __attribute__((target("sse2")))
#endif

namespace swf::render {
namespace {

// Colours over the pixels below, every one at full coverage.
void overScalar(std::uint32_t* dst, int n, const std::uint32_t* colors) {
  // Opaque colours replace what lies below: most of a photo, all of a plain bitmap.
  for (int i = 0; i < n; ++i) dst[i] = colors[i] >= 0xFF000000u ? colors[i] : over(colors[i], dst[i]);
}

// Colours, each first scaled by `cover` (0..254), over the pixels below.
void overScaledScalar(std::uint32_t* dst, int n, const std::uint32_t* colors, std::uint32_t cover) {
  for (int i = 0; i < n; ++i) dst[i] = over(scalePixel(colors[i], cover), dst[i]);
}

#ifdef TL_COMPOSITE_SSE2
// Each 16-bit lane times its factor / 255, rounded as scalePixel rounds: (t + (t >> 8)) >> 8 with
// t = x * k + 128, which stays within 16 bits for x, k <= 255. That is (t * 257) >> 16, the high
// half of one multiplication.
TL_SSE2 inline __m128i scale16(__m128i x, __m128i k) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, k), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// 255 less the alpha of each of two pixels in 16-bit lanes, in all four lanes of its pixel.
TL_SSE2 inline __m128i keepOf(__m128i pixels16) {
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels16, 0xFF), 0xFF);
  return _mm_sub_epi16(_mm_set1_epi16(255), alpha);
}

// Four premultiplied colours over four pixels: src + dst * (255 - src alpha) / 255, the same
// values as over().
TL_SSE2 inline __m128i over4(__m128i src, __m128i dst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = scale16(_mm_unpacklo_epi8(dst, zero), keepOf(_mm_unpacklo_epi8(src, zero)));
  const __m128i hi = scale16(_mm_unpackhi_epi8(dst, zero), keepOf(_mm_unpackhi_epi8(src, zero)));
  return _mm_add_epi8(src, _mm_packus_epi16(lo, hi));
}

TL_SSE2 void overSse2(std::uint32_t* dst, int n, const std::uint32_t* colors) {
  const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + i));
    // Four opaque colours hide what lies below; four clear ones leave it.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(src, alphaBits), alphaBits)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), src);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(src, zero)) == 0xFFFF) continue;
    __m128i* at = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(at, over4(src, _mm_loadu_si128(at)));
  }
  overScalar(dst + i, n - i, colors + i);
}

TL_SSE2 void overScaledSse2(std::uint32_t* dst, int n, const std::uint32_t* colors, std::uint32_t cover) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c = _mm_set1_epi16(static_cast<short>(cover));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + i));
    const __m128i src = _mm_packus_epi16(scale16(_mm_unpacklo_epi8(raw, zero), c),
                                         scale16(_mm_unpackhi_epi8(raw, zero), c));
    __m128i* at = reinterpret_cast<__m128i*>(dst + i);
    _mm_storeu_si128(at, over4(src, _mm_loadu_si128(at)));
  }
  overScaledScalar(dst + i, n - i, colors + i, cover);
}
#endif

}  // namespace

namespace detail {

void compositeColorsRun(std::uint32_t* dst, float coverRun, int n, const std::uint32_t* colors, bool simd) {
  const std::uint32_t c = coverage8(coverRun);
  if (c == 0) return;
#ifdef TL_COMPOSITE_SSE2
  if (simd && simdAvailable()) {
    if (c == 255) return overSse2(dst, n, colors);
    return overScaledSse2(dst, n, colors, c);
  }
#else
  (void)simd;
#endif
  if (c == 255) return overScalar(dst, n, colors);
  overScaledScalar(dst, n, colors, c);
}

}  // namespace detail

void compositeSolid(std::uint32_t* dst, const float* cover, int n, std::uint32_t color) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = coverage8(cover[i]);
    if (c == 0) continue;
    dst[i] = over(c == 255 ? color : scalePixel(color, c), dst[i]);
  }
}

void compositeSolidRun(std::uint32_t* dst, int n, float cover, std::uint32_t color) {
  const std::uint32_t c = coverage8(cover);
  if (c == 0) return;
  const std::uint32_t src = c == 255 ? color : scalePixel(color, c);
  if (src >> 24 == 255) {
    std::fill(dst, dst + n, src);
    return;
  }
  const std::uint32_t keep = 255u - (src >> 24);
  for (int i = 0; i < n; ++i) dst[i] = src + scalePixel(dst[i], keep);
}

void compositeColors(std::uint32_t* dst, const float* cover, float coverRun, int n,
                     const std::uint32_t* colors) {
  if (!cover) return detail::compositeColorsRun(dst, coverRun, n, colors, true);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = coverage8(cover[i]);
    if (c == 0) continue;
    dst[i] = over(c == 255 ? colors[i] : scalePixel(colors[i], c), dst[i]);
  }
}

void compositeSums(std::uint32_t* dst, int n, const float* rgba) {
  auto ch = [](float v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
  for (int i = 0; i < n; ++i) {
    const float* s = rgba + 4 * i;
    if (s[3] <= 0.0f && s[0] <= 0.0f && s[1] <= 0.0f && s[2] <= 0.0f) continue;
    const std::uint32_t a = ch(s[3]);
    const std::uint32_t src = a << 24 | std::min(ch(s[0]), a) << 16 | std::min(ch(s[1]), a) << 8 |
                              std::min(ch(s[2]), a);
    dst[i] = over(src, dst[i]);
  }
}

}  // namespace swf::render
