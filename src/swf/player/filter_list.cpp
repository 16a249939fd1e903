/*
 * Parses a filter list into drawable filters and estimates how far those filters reach beyond a
 * clip's bounds. Parsing reads a count byte, then each record by its id, sized with
 * filterRecordLength before any field is read. Drop shadows, blurs, glows and colour matrices are
 * decoded with their values clamped; other known filters are skipped. filterSpread sums each
 * filter's reach in pixels at a given scale, with HUGE_VAL standing for no finite bound.
 */
#include "swf/player/filter_list.h"

#include <algorithm>
#include <cmath>

#include "base/byte_reader.h"
#include "swf/format/filter_records.h"

namespace swf {

namespace {

// 16.16 fixed point: 0x00018000 gives 1.5; fixed8 reads 8.8, where 0x0180 gives 1.5.
float fixed16(base::ByteReader& r) { return static_cast<float>(r.s32()) / 65536.0f; }
float fixed8(base::ByteReader& r) { return static_cast<float>(r.s16()) / 256.0f; }
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }
render::Rgba rgba(base::ByteReader& r) {
  render::Rgba c;
  c.r = r.u8();
  c.g = r.u8();
  c.b = r.u8();
  c.a = r.u8();
  return c;
}

// Blur sizes beyond any screen are cut here, so a hostile value costs no more than a big one.
float blurSize(float v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

std::vector<Filter> readFilterList(std::span<const std::uint8_t> list) {
  std::vector<Filter> out;
  base::ByteReader r(list);
  if (!r.has(1)) return out;
  const int count = r.u8();
  for (int i = 0; i < count; ++i) {
    if (!r.has(1)) break;
    const std::uint8_t id = r.u8();
    // Unknown filters have no known size: the rest cannot be read.
    const std::size_t length = filterRecordLength(id, r);
    // A record that cannot be sized or read ends parsing; the filters decoded before it are kept.
    if (length == 0 || r.overrun() || !r.has(length)) return out;
    switch (id) {
      case filter::DropShadow: {
        render::ShadowFilter s;
        s.color = rgba(r);
        s.blurX = blurSize(fixed16(r));
        s.blurY = blurSize(fixed16(r));
        s.angle = fixed16(r);
        s.distance = std::clamp(fixed16(r), -1024.0f, 1024.0f);
        s.strength = std::clamp(fixed8(r), 0.0f, 255.0f);
        const std::uint8_t flags = r.u8();
        s.inner = flags & 0x80;
        s.knockout = flags & 0x40;
        s.hideObject = !(flags & 0x20);  // without "composite source" only the shadow shows
        // The low five bits give the pass count, put through boundedPasses.
        s.passes = render::boundedPasses(flags & 0x1F);
        out.push_back(s);
        break;
      }
      case filter::Blur: {
        render::BlurFilter b;
        b.blurX = blurSize(fixed16(r));
        b.blurY = blurSize(fixed16(r));
        // A blur keeps its passes in the top five bits of its last byte.
        b.passes = render::boundedPasses(r.u8() >> 3);
        out.push_back(b);
        break;
      }
      case filter::Glow: {
        render::GlowFilter g;
        g.color = rgba(r);
        g.blurX = blurSize(fixed16(r));
        g.blurY = blurSize(fixed16(r));
        g.strength = std::clamp(fixed8(r), 0.0f, 255.0f);
        const std::uint8_t flags = r.u8();
        g.inner = flags & 0x80;
        g.knockout = flags & 0x40;
        g.passes = render::boundedPasses(flags & 0x1F);
        out.push_back(g);
        break;
      }
      case filter::ColorMatrix: {
        render::ColorMatrixFilter m;
        // Each entry is read as a float, and non-finite ones become 0.
        for (float& v : m.m) v = finite(r.f32());
        out.push_back(m);
        break;
      }
      default:  // filters not drawn: bevels, gradient glows and bevels, convolutions
        // Skipping the whole record keeps the reader on the next filter's id.
        r.skip(length);
        break;
    }
  }
  return out;
}

double filterSpread(const FilterList& filters, double scale) {
  // A box blur reaches half its width each pass; a shadow is moved by its distance too.
  auto reach = [&](float blurX, float blurY, int passes) {
    // Example: blurX 8 at scale 2 gives widest 16, so the reach is 16/2+1 = 9 pixels times
    // boundedPasses(passes).
    const double widest = std::max(std::fabs(blurX), std::fabs(blurY)) * scale;
    if (!std::isfinite(widest)) return HUGE_VAL;
    // Widths are capped at 4096 before halving, so a huge finite blur adds at most 2049 per pass.
    return (std::min(widest, 4096.0) / 2 + 1) * render::boundedPasses(passes);
  };
  double spread = 0;
  for (const Filter& f : filters) {
    if (auto* s = std::get_if<render::ShadowFilter>(&f)) {
      // A shadow adds its blur reach, its distance at this scale, and one more pixel.
      spread += reach(s->blurX, s->blurY, s->passes) + std::fabs(s->distance) * scale + 1;
    } else if (auto* b = std::get_if<render::BlurFilter>(&f)) {
      spread += reach(b->blurX, b->blurY, b->passes);
    } else if (auto* g = std::get_if<render::GlowFilter>(&f)) {
      spread += reach(g->blurX, g->blurY, g->passes);
    } else if (auto* m = std::get_if<render::ColorMatrixFilter>(&f)) {
      // Unless entry 19 is at most zero (a NaN fails this test too), the reach is taken as
      // unbounded.
      if (!(m->m[19] <= 0)) return HUGE_VAL;
    }
  }
  // A sum that overflowed to infinity also comes back as HUGE_VAL.
  return std::isfinite(spread) ? spread : HUGE_VAL;
}

}  // namespace swf
