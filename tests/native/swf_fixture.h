// The engine tests' movies: the shared SWF writer, and the ZWS form of its movies (liblzma,
// when available).
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef TL_HAVE_LIBLZMA
#include <lzma.h>
#endif

#include "swf_writer/swf_writer.h"

namespace swftest {

using swfwrite::Bytes;
using swfwrite::put16;
using swfwrite::put32;
using swfwrite::rect;
namespace act = swfwrite::act;

// The shared writer, plus the ZWS form made with liblzma (an oracle of the tests only).
struct SwfBuilder : swfwrite::SwfBuilder {
#ifdef TL_HAVE_LIBLZMA
  Bytes zws(bool endMarker = true) const { return zwsOf(fws(), endMarker); }
#endif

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
