/*
 * Computes one number standing for what a clip's picture depends on, by walking its display list
 * and the clips nested in it. It also tells whether a kept picture can be shown again for a new
 * matrix and colour transform. keep stores that signature along with the linear part of the matrix
 * and the translation relative to the picture corner. shows accepts a later draw only if these
 * match, so a clip moved by whole pixels along with its corner reuses the picture.
 */
#include "swf/player/clip_picture.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>

#include "swf/player/timeline_instance.h"

namespace swf {

namespace {

// Folds each value in by xor, a multiply by an odd constant and the old value shifted right by 29;
// equal sequences of values give equal results.
struct Signature {
  std::uint64_t value = 1469598103934665603ull;
  // Any integer (ids, counts, addresses, whatever their width on this build) as 64 bits.
  template <std::integral T>
  void add(T v) {
    value = (value ^ static_cast<std::uint64_t>(v)) * 1099511628211ull + (value >> 29);
  }
  void add(double v) {
    std::uint64_t bits;
    // A double goes in by its bit pattern, so 0.0 and -0.0 differ, and so do NaNs with different
    // payloads.
    std::memcpy(&bits, &v, sizeof bits);
    add(bits);
  }
  void add(const render::Matrix& m) {
    for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) add(v);
  }
  void add(const render::ColorTransform& c) {
    for (float v : {c.mr, c.mg, c.mb, c.ma, c.ar, c.ag, c.ab, c.aa}) add(static_cast<double>(v));
  }
};

void walk(const TimelineInstance& clip, unsigned nesting, unsigned maxNesting, Signature& s, bool& cacheable) {
  if (clip.maskedBy || clip.masking) cacheable = false;
  if (const ClipDrawing* drawing = clip.drawing()) {
    // The drawing's address together with its version tells a replaced drawing from a changed one.
    s.add(reinterpret_cast<std::uintptr_t>(drawing));
    s.add(drawing->version());
  }
  for (const auto& [depth, object] : clip.displayList()) {
    s.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(depth)));
    // Packs the small fields into one word: the character id in bits 0–15, the ratio in 16–31, the
    // clip depth in 32–47, the blend mode from 48, visibility in bit 56 and cacheAsBitmap in bit
    // 57.
    s.add(std::uint64_t{object.characterId} | std::uint64_t{object.ratio} << 16 |
          std::uint64_t{object.clipDepth} << 32 | std::uint64_t{object.blendMode} << 48 |
          std::uint64_t{object.visible} << 56 | std::uint64_t{object.cacheAsBitmap} << 57);
    s.add(object.matrix);
    s.add(object.colorTransform);
    // Filters count by the list's address, so a new list object with the same filters still
    // changes the signature.
    s.add(reinterpret_cast<std::uintptr_t>(object.filters.get()));
    s.add(std::uint64_t{object.buttonState});
    if (object.text || object.video) cacheable = false;
    // Once anything uncacheable is found the signature no longer matters, so the walk stops early.
    if (!cacheable) return;
    // Children at the last drawn level still count by their own fields, but their insides are not
    // walked.
    if (nesting + 1 >= maxNesting) continue;  // drawn no deeper
    if (object.sprite) walk(*object.sprite, nesting + 1, maxNesting, s, cacheable);
    for (const auto& [record, sprite] : object.buttonSprites) {
      s.add(std::uint64_t{record});
      if (sprite) walk(*sprite, nesting + 1, maxNesting, s, cacheable);
    }
  }
}

}  // namespace

std::uint64_t pictureSignature(const TimelineInstance& clip, unsigned nesting, unsigned maxNesting,
                               bool& cacheable) {
  Signature s;
  walk(clip, nesting, maxNesting, s, cacheable);
  return s.value;
}

bool ClipPicture::shows(std::uint64_t sig, const render::Matrix& m, double x0, double y0,
                        const render::ColorTransform& cx, int width, int height) const {
  // Translations a hair apart (the same place reached by other sums) look the same.
  constexpr double kSamePlace = 1e-7;
  // The linear part must match exactly. The translation is compared relative to the corner: tx
  // 10.3 with corner 10 gives 0.3, matching a kept fx of 0.3.
  return drawn && sig == signature && m.a == a && m.b == b && m.c == c && m.d == d &&
         std::fabs((m.tx - x0) - fx) < kSamePlace && std::fabs((m.ty - y0) - fy) < kSamePlace && cx == color &&
         width == pixels.width() && height == pixels.height();
}

void ClipPicture::keep(std::uint64_t sig, const render::Matrix& m, double x0, double y0,
                       const render::ColorTransform& cx) {
  drawn = true;
  signature = sig;
  a = m.a;
  b = m.b;
  c = m.c;
  d = m.d;
  fx = m.tx - x0;
  fy = m.ty - y0;
  color = cx;
}

}  // namespace swf
