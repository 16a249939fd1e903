#include "swf/player/filter_list.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace swf {

namespace {

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> d) : d_(d) {}
  bool has(std::size_t n) const { return d_.size() - at_ >= n; }
  std::uint8_t u8() { return d_[at_++]; }
  std::uint32_t u32() {
    std::uint32_t v = d_[at_] | d_[at_ + 1] << 8 | d_[at_ + 2] << 16 |
                      static_cast<std::uint32_t>(d_[at_ + 3]) << 24;
    at_ += 4;
    return v;
  }
  float fixed16() { return static_cast<float>(static_cast<std::int32_t>(u32())) / 65536.0f; }
  float fixed8() {
    const auto v = static_cast<std::int16_t>(d_[at_] | d_[at_ + 1] << 8);
    at_ += 2;
    return static_cast<float>(v) / 256.0f;
  }
  float f32() {
    const float v = std::bit_cast<float>(u32());
    return std::isfinite(v) ? v : 0.0f;
  }
  render::Rgba rgba() {
    render::Rgba c;
    c.r = u8();
    c.g = u8();
    c.b = u8();
    c.a = u8();
    return c;
  }
  void skip(std::size_t n) { at_ += n; }

 private:
  std::span<const std::uint8_t> d_;
  std::size_t at_ = 0;
};

// Blur sizes beyond any screen are cut here, so a hostile value costs no more than a big one.
float blurSize(float v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

std::vector<Filter> readFilterList(std::span<const std::uint8_t> list) {
  std::vector<Filter> out;
  Reader r(list);
  if (!r.has(1)) return out;
  const int count = r.u8();
  for (int i = 0; i < count; ++i) {
    if (!r.has(1)) break;
    const std::uint8_t id = r.u8();
    switch (id) {
      case 0: {  // drop shadow
        if (!r.has(23)) return out;
        render::ShadowFilter s;
        s.color = r.rgba();
        s.blurX = blurSize(r.fixed16());
        s.blurY = blurSize(r.fixed16());
        s.angle = r.fixed16();
        s.distance = std::clamp(r.fixed16(), -1024.0f, 1024.0f);
        s.strength = std::clamp(r.fixed8(), 0.0f, 255.0f);
        const std::uint8_t flags = r.u8();
        s.inner = flags & 0x80;
        s.knockout = flags & 0x40;
        s.hideObject = !(flags & 0x20);  // without "composite source" only the shadow shows
        s.passes = render::boundedPasses(flags & 0x1F);
        out.push_back(s);
        break;
      }
      case 1: {  // blur
        if (!r.has(9)) return out;
        render::BlurFilter b;
        b.blurX = blurSize(r.fixed16());
        b.blurY = blurSize(r.fixed16());
        b.passes = render::boundedPasses(r.u8() >> 3);
        out.push_back(b);
        break;
      }
      case 2: {  // glow
        if (!r.has(15)) return out;
        render::GlowFilter g;
        g.color = r.rgba();
        g.blurX = blurSize(r.fixed16());
        g.blurY = blurSize(r.fixed16());
        g.strength = std::clamp(r.fixed8(), 0.0f, 255.0f);
        const std::uint8_t flags = r.u8();
        g.inner = flags & 0x80;
        g.knockout = flags & 0x40;
        g.passes = render::boundedPasses(flags & 0x1F);
        out.push_back(g);
        break;
      }
      case 3:  // bevel
        if (!r.has(27)) return out;
        r.skip(27);
        break;
      case 4:    // gradient glow
      case 7: {  // gradient bevel
        if (!r.has(1)) return out;
        const std::size_t colours = r.u8();
        if (!r.has(colours * 5 + 19)) return out;
        r.skip(colours * 5 + 19);
        break;
      }
      case 5: {  // convolution
        if (!r.has(2)) return out;
        const std::size_t w = r.u8(), h = r.u8();
        if (!r.has(8 + 4 * w * h + 5)) return out;
        r.skip(8 + 4 * w * h + 5);
        break;
      }
      case 6: {  // colour matrix
        if (!r.has(80)) return out;
        render::ColorMatrixFilter m;
        for (float& v : m.m) v = r.f32();
        out.push_back(m);
        break;
      }
      default:
        return out;  // an unknown filter's size is unknown: the rest cannot be read
    }
  }
  return out;
}

double filterSpread(const FilterList& filters, double scale) {
  // A box blur reaches half its width each pass; a shadow is moved by its distance too.
  auto reach = [&](float blurX, float blurY, int passes) {
    const double widest = std::max(std::fabs(blurX), std::fabs(blurY)) * scale;
    if (!std::isfinite(widest)) return HUGE_VAL;
    return (std::min(widest, 4096.0) / 2 + 1) * render::boundedPasses(passes);
  };
  double spread = 0;
  for (const Filter& f : filters) {
    if (auto* s = std::get_if<render::ShadowFilter>(&f)) {
      spread += reach(s->blurX, s->blurY, s->passes) + std::fabs(s->distance) * scale + 1;
    } else if (auto* b = std::get_if<render::BlurFilter>(&f)) {
      spread += reach(b->blurX, b->blurY, b->passes);
    } else if (auto* g = std::get_if<render::GlowFilter>(&f)) {
      spread += reach(g->blurX, g->blurY, g->passes);
    } else if (auto* m = std::get_if<render::ColorMatrixFilter>(&f)) {
      if (!(m->m[19] <= 0)) return HUGE_VAL;
    }
  }
  return std::isfinite(spread) ? spread : HUGE_VAL;
}

}  // namespace swf
