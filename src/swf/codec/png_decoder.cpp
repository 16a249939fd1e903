/*
 * Decodes a PNG into premultiplied 32-bit pixels in two stages. decodePng first walks the chunks
 * once, keeping the header, palette and transparency and joining the image data. It then sizes the
 * output with allocateImage and inflates everything into one buffer whose length it predicts from
 * the header. Each pass of rows (one pass, or seven when interlaced) is unfiltered in place
 * against the previous row of the same pass. RowConverter then turns that row's samples into
 * pixels, which are stored at the pass's positions in the image. Failures come back as ImageResult
 * values marked corrupt, truncated or too large.
 */
#include "swf/codec/png_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_reader.h"

namespace swf::codec {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

enum ColorType : std::uint8_t { Gray = 0, Rgb = 2, Indexed = 3, GrayAlpha = 4, Rgba = 6 };

// The IHDR fields; decodePng only keeps colour type and depth pairs that validDepth accepts.
struct Header {
  std::uint32_t width = 0, height = 0;
  unsigned depth = 0;
  unsigned colorType = 0;
  bool interlaced = false;

  // Samples per pixel; Gray and Indexed take the default of one.
  unsigned channels() const {
    switch (colorType) {
      case Rgb: return 3;
      case GrayAlpha: return 2;
      case Rgba: return 4;
      default: return 1;
    }
  }
  unsigned bitsPerPixel() const { return channels() * depth; }
  // Bytes of one filtered row of `w` pixels, without its filter-type byte.
  std::size_t rowBytes(std::uint32_t w) const {
    // Rounded up to whole bytes: 3 pixels of 1-bit gray are 3 bits, so one byte; 5 pixels of
    // 16-bit RGB are 240 bits, so 30 bytes.
    return (std::size_t{w} * bitsPerPixel() + 7) / 8;
  }
};

// Any colour type outside the five listed is rejected whatever its depth.
bool validDepth(unsigned colorType, unsigned depth) {
  switch (colorType) {
    case Gray: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case Indexed: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case Rgb:
    case GrayAlpha:
    case Rgba: return depth == 8 || depth == 16;
    default: return false;
  }
}

using base::be16;
using base::be32;

// The transparency chunk: alpha per palette entry, or the one colour that is transparent (in
// sample values of the image's own depth).
struct Transparency {
  // Starts at 255 for every entry, so entries past the end of a short tRNS chunk stay opaque.
  std::array<std::uint8_t, 256> paletteAlpha;
  bool hasKey = false;
  // Only the first entry is used for gray, all three for RGB.
  unsigned key[3] = {0, 0, 0};
  Transparency() { paletteAlpha.fill(255); }
};

struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
// Start column, start row, column step and row step of each of the seven Adam7 passes.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// A non-interlaced picture read as a single pass over every pixel.
constexpr Pass kProgressive[1] = {{0, 0, 1, 1}};

std::uint32_t passExtent(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
  // Pixels or rows of a pass along one axis: size 10, start 4, step 8 gives (10-4+7)/8 = 1. A size
  // not past the start gives 0, and such a pass has no rows in the data.
  return size > start ? (size - start + step - 1) / step : 0;
}

// Returns whichever of left, up and upper-left is nearest to left+up-upperLeft, with ties going to
// left, then up. For a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so c wins.
std::uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes the row filter in place. `prior` is the previous unfiltered row of the same pass, or
// null for a pass's first row (which filters against zeros).
bool unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior, std::size_t length,
              std::size_t bpp) {
  // Types 0 to 4 are none, sub, up, average and Paeth; any other type makes the row corrupt. bpp
  // is the distance to the same byte of the pixel on the left, at least 1 even for depths below 8.
  switch (type) {
    case 0: return true;
    case 1:
      // The first bpp bytes have no left neighbour and stay as stored.
      for (std::size_t i = bpp; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
      return true;
    case 2:
      // Up with no prior row would add zeros, so the row is left as it is.
      if (prior)
        for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
      return true;
    case 3:
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned left = i >= bpp ? row[i - bpp] : 0;
        const unsigned up = prior ? prior[i] : 0;
        // Left and up are summed as unsigned before halving, so 200+200 gives 200 instead of
        // wrapping.
        row[i] = static_cast<std::uint8_t>(row[i] + ((left + up) >> 1));
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < length; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = prior ? prior[i] : 0;
        const int upLeft = (prior && i >= bpp) ? prior[i - bpp] : 0;
        row[i] = static_cast<std::uint8_t>(row[i] + paeth(left, up, upLeft));
      }
      return true;
    default: return false;
  }
}

// Holds references to decodePng's header, palette and transparency, which outlive it, and builds
// each pixel with packArgb or premultiply.
class RowConverter {
 public:
  RowConverter(const Header& h, const std::uint8_t (*palette)[3], unsigned paletteSize,
               const Transparency& trns)
      : h_(h), palette_(palette), paletteSize_(paletteSize), trns_(trns) {}

  // Pixel `i` of an unfiltered row, premultiplied.
  std::uint32_t pixel(const std::uint8_t* row, std::uint32_t i) const {
    switch (h_.colorType) {
      case Gray: {
        const unsigned v = sample(row, i);
        // The key is compared with the sample at its stored depth, before scaling; a match becomes
        // fully transparent 0.
        if (trns_.hasKey && v == trns_.key[0]) return 0;
        const unsigned g = to8(v);
        return packArgb(255, g, g, g);
      }
      case Indexed: {
        const unsigned index = sample(row, i);
        // An index past the palette gives opaque black instead of reading beyond the entries.
        if (index >= paletteSize_) return packArgb(255, 0, 0, 0);
        const std::uint8_t* c = palette_[index];
        return premultiply(trns_.paletteAlpha[index], c[0], c[1], c[2]);
      }
      case Rgb: {
        const unsigned r = sample(row, 3 * i), g = sample(row, 3 * i + 1), b = sample(row, 3 * i + 2);
        if (trns_.hasKey && r == trns_.key[0] && g == trns_.key[1] && b == trns_.key[2]) return 0;
        return packArgb(255, to8(r), to8(g), to8(b));
      }
      case GrayAlpha: {
        const unsigned g = to8(sample(row, 2 * i));
        return premultiply(to8(sample(row, 2 * i + 1)), g, g, g);
      }
      default:  // Rgba
        return premultiply(to8(sample(row, 4 * i + 3)), to8(sample(row, 4 * i)),
                           to8(sample(row, 4 * i + 1)), to8(sample(row, 4 * i + 2)));
    }
  }

 private:
  // Sample number `n` of the row at the image's depth, as stored.
  unsigned sample(const std::uint8_t* row, std::uint32_t n) const {
    switch (h_.depth) {
      case 16: return be16(row + 2 * std::size_t{n});
      case 8: return row[n];
      default: {
        // Samples are packed from the high bit down: at depth 2, sample 5 starts at bit 10, so it
        // is in byte 1 with shift 8-2-2 = 4.
        const std::size_t bit = std::size_t{n} * h_.depth;
        const unsigned shift = 8 - h_.depth - static_cast<unsigned>(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << h_.depth) - 1);
      }
    }
  }
  // A sample scaled to 8 bits: low depths spread over 0..255, 16 bits keep their high byte.
  unsigned to8(unsigned v) const {
    switch (h_.depth) {
      case 16: return v >> 8;
      case 8: return v;
      // Spreads low depths over 0..255: depth 1 maps 1 to 255, depth 2 maps 2 to 170, depth 4 maps
      // 15 to 255.
      default: return v * 255 / ((1u << h_.depth) - 1);
    }
  }

  const Header& h_;
  const std::uint8_t (*palette_)[3];
  unsigned paletteSize_;
  const Transparency& trns_;
};

ImageResult corrupt(const std::string& why) { return {ImageError::Corrupt, "PNG: " + why}; }

}  // namespace

ImageResult decodePng(std::span<const std::uint8_t> data, const ImageLimits& limits) {
  // Anything shorter than the signature, or not starting with it, is refused before any chunk is
  // read.
  if (data.size() < sizeof kSignature || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0) {
    return corrupt("no signature");
  }
  Header h;
  bool haveHeader = false, ended = false;
  std::uint8_t palette[256][3] = {};
  unsigned paletteSize = 0;
  Transparency trns;
  std::vector<std::uint8_t> compressed;

  std::size_t pos = sizeof kSignature;
  // Stops at IEND, or when fewer than the 8 bytes of a chunk's length and type remain.
  while (!ended && pos + 8 <= data.size()) {
    const std::uint32_t length = be32(&data[pos]);
    const std::uint8_t* type = &data[pos + 4];
    pos += 8;
    // A chunk cut short keeps what there is: an IDAT so cut may still hold the whole picture.
    const std::size_t available = std::min<std::size_t>(length, data.size() - pos);
    const std::uint8_t* body = data.data() + pos;
    // After a cut-short chunk pos may pass the end; the loop test then ends the walk.
    pos += available + 4;  // and the CRC, unchecked

    if (!haveHeader) {
      // The first chunk must be IHDR with at least its 13 bytes; anything else first is corrupt.
      if (std::memcmp(type, "IHDR", 4) != 0 || available < 13) return corrupt("no IHDR first");
      h.width = be32(body);
      h.height = be32(body + 4);
      h.depth = body[8];
      h.colorType = body[9];
      if (!validDepth(h.colorType, h.depth)) return corrupt("bad colour type or depth");
      // Compression and filter method must be 0, and interlace 0 or 1.
      if (body[10] != 0 || body[11] != 0 || body[12] > 1) return corrupt("unknown method");
      h.interlaced = body[12] == 1;
      haveHeader = true;
    } else if (std::memcmp(type, "PLTE", 4) == 0) {
      // Keeps at most 256 entries and drops a trailing partial entry; a later PLTE overwrites the
      // first entries and sets the size.
      paletteSize = std::min<unsigned>(static_cast<unsigned>(available / 3), 256);
      std::memcpy(palette, body, std::size_t{paletteSize} * 3);
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      if (h.colorType == Indexed) {
        // Alpha values for the first entries only; entries the chunk does not reach keep 255.
        std::memcpy(trns.paletteAlpha.data(), body, std::min<std::size_t>(available, 256));
      } else if (h.colorType == Gray && available >= 2) {
        trns.hasKey = true;
        trns.key[0] = be16(body);
      } else if (h.colorType == Rgb && available >= 6) {
        trns.hasKey = true;
        for (int c = 0; c < 3; ++c) trns.key[c] = be16(body + 2 * c);
      }
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // IDAT bodies are joined in file order into one zlib stream.
      compressed.insert(compressed.end(), body, body + available);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    }
  }
  if (!haveHeader) return corrupt("no IHDR");
  // Only indexed pictures need a palette; other types ignore one.
  if (h.colorType == Indexed && paletteSize == 0) return corrupt("no palette");

  // A failed allocation result is returned as it stands.
  ImageResult result = allocateImage(h.width, h.height, limits);
  if (!result) return result;
  Image& image = result.value();

  // The inflated data: each pass's rows, each with a filter-type byte in front.
  const std::span<const Pass> passes =
      h.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kProgressive);
  // Each pass row is one filter byte plus rowBytes, and empty passes add nothing. A 10x10 8-bit
  // RGB non-interlaced picture needs 10 × (1+30) = 310 bytes.
  std::uint64_t rawSize = 0;
  for (const Pass& p : passes) {
    const std::uint32_t w = passExtent(h.width, p.x0, p.dx), rows = passExtent(h.height, p.y0, p.dy);
    if (w && rows) rawSize += std::uint64_t{rows} * (1 + h.rowBytes(w));
  }
  // Refuses to allocate past a fixed cap, which is lower when size_t is 32 bits.
  if (rawSize > (std::size_t{1} << (sizeof(std::size_t) > 4 ? 40 : 30))) {
    return {ImageError::TooLarge, "PNG: image data too large"};
  }
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(rawSize));
  std::size_t written = 0;
  // Only a completely filled buffer goes on to unfiltering; a stream that ends early is reported
  // as truncation.
  switch (inflateInto(compressed, raw, written)) {
    case InflateStatus::Filled: break;
    case InflateStatus::Short: return {ImageError::Truncated, "PNG: image data ends early"};
    case InflateStatus::Corrupt: return corrupt("bad zlib data");
  }

  // Bytes per whole pixel, raised to 1 for depths below 8: 16-bit RGBA gives 8, 2-bit gray gives
  // 1.
  const std::size_t bpp = std::max<std::size_t>(1, h.bitsPerPixel() / 8);
  const RowConverter convert(h, palette, paletteSize, trns);
  std::uint8_t* cursor = raw.data();
  for (const Pass& p : passes) {
    const std::uint32_t w = passExtent(h.width, p.x0, p.dx), rows = passExtent(h.height, p.y0, p.dy);
    if (!w || !rows) continue;
    const std::size_t length = h.rowBytes(w);
    // Each pass's first row unfilters against zeros.
    const std::uint8_t* prior = nullptr;
    for (std::uint32_t r = 0; r < rows; ++r) {
      std::uint8_t* row = cursor + 1;
      if (!unfilter(cursor[0], row, prior, length, bpp)) return corrupt("unknown row filter");
      // Pass row r goes to image row y0 + r*dy and pixel i to column x0 + i*dx; in the pass
      // starting at column 4 with step 8, pixel 1 lands in column 12.
      std::uint32_t* out = &image.pixels[std::size_t{p.y0 + r * p.dy} * h.width];
      for (std::uint32_t i = 0; i < w; ++i) out[p.x0 + i * p.dx] = convert.pixel(row, i);
      // The row just unfiltered, still in raw, is the prior row for the next one.
      prior = row;
      cursor += 1 + length;
    }
  }
  return result;
}

}  // namespace swf::codec
