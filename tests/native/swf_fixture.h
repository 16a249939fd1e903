// A tiny SWF writer for the engine's tests: FWS bytes from a list of tags, and their CWS (zlib)
// and ZWS (liblzma, when available) forms.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef TL_HAVE_LIBLZMA
#include <lzma.h>
#endif

namespace swftest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The RECT record: 5 bits of width, then four signed fields of that width.
inline Bytes rect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax) {
  auto need = [](std::int32_t v) {
    unsigned n = 1;
    while (n < 32 && (v < -(std::int64_t{1} << (n - 1)) || v >= (std::int64_t{1} << (n - 1)))) ++n;
    return n;
  };
  unsigned nbits = std::max({need(xmin), need(xmax), need(ymin), need(ymax)});
  Bytes out;
  std::uint32_t acc = 0;
  unsigned used = 0;
  auto bits = [&](std::uint32_t v, unsigned n) {
    for (unsigned i = n; i-- > 0;) {
      acc = (acc << 1) | ((v >> i) & 1u);
      if (++used == 8) {
        out.push_back(static_cast<std::uint8_t>(acc));
        acc = 0;
        used = 0;
      }
    }
  };
  bits(nbits, 5);
  for (std::int32_t v : {xmin, xmax, ymin, ymax}) bits(static_cast<std::uint32_t>(v), nbits);
  if (used) out.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
  return out;
}

// AVM1 action records.
namespace act {
inline Bytes stop() { return {0x07}; }
inline Bytes play() { return {0x06}; }
inline Bytes nextFrame() { return {0x04}; }
inline Bytes prevFrame() { return {0x05}; }
inline Bytes gotoFrame(std::uint16_t f) { return {0x81, 2, 0, std::uint8_t(f & 0xFF), std::uint8_t(f >> 8)}; }
inline Bytes gotoLabel(const std::string& s) {
  Bytes b{0x8C};
  put16(b, static_cast<std::uint32_t>(s.size() + 1));
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  return b;
}
// ActionPush of a string: an action the timeline ignores, skipped by its length.
inline Bytes pushString(const std::string& s) {
  Bytes b{0x96};
  put16(b, static_cast<std::uint32_t>(s.size() + 2));
  b.push_back(0);
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  return b;
}
}  // namespace act

struct SwfBuilder {
  std::uint8_t version = 8;
  std::int32_t xmin = 0, xmax = 8000, ymin = 0, ymax = 6000;
  std::uint16_t rateFixed = 12 << 8;
  std::uint16_t frameCount = 1;
  Bytes tagBytes;

  SwfBuilder& tag(std::uint16_t code, const Bytes& payload, bool longForm = false) {
    if (longForm || payload.size() >= 0x3F) {
      put16(tagBytes, (code << 6) | 0x3F);
      put32(tagBytes, static_cast<std::uint32_t>(payload.size()));
    } else {
      put16(tagBytes, (code << 6) | static_cast<std::uint32_t>(payload.size()));
    }
    tagBytes.insert(tagBytes.end(), payload.begin(), payload.end());
    return *this;
  }
  SwfBuilder& showFrame() { return tag(1, {}); }
  SwfBuilder& end() { return tag(0, {}); }
  SwfBuilder& background(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return tag(9, {r, g, b}); }
  SwfBuilder& label(const std::string& name) {
    Bytes p(name.begin(), name.end());
    p.push_back(0);
    return tag(43, p);
  }
  SwfBuilder& doAction(std::initializer_list<Bytes> actions) {
    Bytes p;
    for (const Bytes& a : actions) p.insert(p.end(), a.begin(), a.end());
    p.push_back(0);
    return tag(12, p);
  }
  // PlaceObject2 placing character `id` at `depth` (no matrix).
  SwfBuilder& place(std::uint16_t id, std::uint16_t depth) {
    Bytes p{0x02};
    put16(p, depth);
    put16(p, id);
    return tag(26, p);
  }

  Bytes body() const {
    Bytes b = rect(xmin, xmax, ymin, ymax);
    put16(b, rateFixed);
    put16(b, frameCount);
    b.insert(b.end(), tagBytes.begin(), tagBytes.end());
    return b;
  }
  static Bytes head(char sig, std::uint8_t version, std::uint32_t length) {
    Bytes h{std::uint8_t(sig), 'W', 'S', version};
    put32(h, length);
    return h;
  }
  Bytes fws() const {
    Bytes b = body();
    Bytes out = head('F', version, static_cast<std::uint32_t>(b.size() + 8));
    out.insert(out.end(), b.begin(), b.end());
    return out;
  }
  Bytes cws() const { return cwsOf(fws()); }
#ifdef TL_HAVE_LIBLZMA
  Bytes zws(bool endMarker = true) const { return zwsOf(fws(), endMarker); }
#endif

  // The CWS form of an FWS file: same version and FileLength, body deflated.
  static Bytes cwsOf(const Bytes& fws) {
    uLongf n = compressBound(static_cast<uLong>(fws.size()));
    Bytes z(n);
    if (compress2(z.data(), &n, fws.data() + 8, static_cast<uLong>(fws.size() - 8), 9) != Z_OK)
      throw std::runtime_error("compress2 failed");
    z.resize(n);
    Bytes out(fws.begin(), fws.begin() + 8);
    out[0] = 'C';
    out.insert(out.end(), z.begin(), z.end());
    return out;
  }

#ifdef TL_HAVE_LIBLZMA
  // Raw LZMA1 by liblzma, with or without end marker, and its 5 property bytes.
  static Bytes lzmaRaw(const Bytes& data, bool endMarker, Bytes* props, std::uint32_t lc = 3,
                       std::uint32_t lp = 0, std::uint32_t pb = 2) {
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, 6)) throw std::runtime_error("lzma preset");
    opt.lc = lc;
    opt.lp = lp;
    opt.pb = pb;
    opt.dict_size = 1u << 16;
    opt.ext_flags = 0;  // LZMA1EXT without LZMA_LZMA1EXT_ALLOW_EOPM: no end marker
    lzma_filter filters[2] = {{endMarker ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &opt},
                              {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&s, filters) != LZMA_OK) throw std::runtime_error("lzma encoder");
    Bytes out(data.size() + data.size() / 2 + 1024);
    s.next_in = data.data();
    s.avail_in = data.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    lzma_ret r = lzma_code(&s, LZMA_FINISH);
    std::size_t n = out.size() - s.avail_out;
    lzma_end(&s);
    if (r != LZMA_STREAM_END) throw std::runtime_error("lzma encode");
    out.resize(n);
    *props = {std::uint8_t((pb * 5 + lp) * 9 + lc)};
    put32(*props, opt.dict_size);
    return out;
  }

  // The ZWS form of an FWS file: "ZWS", version, FileLength (uncompressed), compressed length,
  // 5 property bytes, raw LZMA data.
  static Bytes zwsOf(const Bytes& fws, bool endMarker = true) {
    Bytes props;
    Bytes raw = lzmaRaw(Bytes(fws.begin() + 8, fws.end()), endMarker, &props);
    Bytes out(fws.begin(), fws.begin() + 8);
    out[0] = 'Z';
    put32(out, static_cast<std::uint32_t>(raw.size()));
    out.insert(out.end(), props.begin(), props.end());
    out.insert(out.end(), raw.begin(), raw.end());
    return out;
  }
#endif
};

inline void setLength(Bytes& file, std::uint32_t length) {
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

}  // namespace swftest
