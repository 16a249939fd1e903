#include "swf/format/container.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "swf/format/lzma_decoder.h"

namespace swf {
namespace {

constexpr std::size_t kHeaderSize = 8;     // signature, version, FileLength
constexpr std::size_t kZwsPrefixSize = 17;  // + LZMA compressed length and 5 property bytes

std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// Gives back what a growing buffer reserved beyond its contents.
void shrink(std::vector<std::uint8_t>& v) {
  if (v.capacity() - v.size() > v.size() / 8) v.shrink_to_fit();
}

Error tooLarge(std::size_t maxImage) {
  return Error{ErrorCode::TooLarge,
               "uncompressed movie larger than the cap of " + std::to_string(maxImage) + " bytes"};
}

// Inflates `in` after the 8 header bytes already in `image`. A stream that ends early keeps
// what it gave (the tag walk then finds the movie truncated).
Result<bool> inflateBody(std::span<const std::uint8_t> in, std::uint32_t claimed,
                         std::size_t maxImage, std::vector<std::uint8_t>& image) {
  // Start from the claimed size, but believe it only as far as deflate's best ratio (~1032:1)
  // allows for this input; grow by doubling when the data holds more.
  std::size_t guess = std::max<std::size_t>(claimed, kHeaderSize + 1024);
  constexpr std::size_t kMaxRatio = 1032;
  std::size_t plausible = in.size() < (maxImage / kMaxRatio) ? kHeaderSize + kMaxRatio * in.size() + 1024
                                                             : maxImage + 1;
  guess = std::min({guess, plausible, maxImage + 1});
  image.resize(std::max(guess, kHeaderSize + 1));

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return Error{ErrorCode::BadCompression, "zlib init failed"};
  std::size_t inPos = 0, outPos = kHeaderSize;
  int rc = Z_OK;
  while (true) {
    if (outPos == image.size()) {
      if (image.size() > maxImage) break;  // one byte past the cap: too large
      image.resize(std::min(image.size() * 2, maxImage + 1));
    }
    std::size_t inChunk = std::min<std::size_t>(in.size() - inPos, std::numeric_limits<uInt>::max());
    std::size_t outChunk =
        std::min<std::size_t>(image.size() - outPos, std::numeric_limits<uInt>::max());
    zs.next_in = const_cast<Bytef*>(in.data() + inPos);
    zs.avail_in = static_cast<uInt>(inChunk);
    zs.next_out = image.data() + outPos;
    zs.avail_out = static_cast<uInt>(outChunk);
    rc = inflate(&zs, Z_FINISH);  // no window copy when the whole output fits
    inPos += inChunk - zs.avail_in;
    outPos += outChunk - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_out != 0) break;  // input exhausted mid-stream
    if (rc != Z_OK) break;
    if (inPos == in.size() && zs.avail_out != 0) break;  // all input used, stream not ended
  }
  inflateEnd(&zs);
  if (outPos > maxImage) return tooLarge(maxImage);
  if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
    std::string what = zs.msg ? zs.msg : "error " + std::to_string(rc);
    return Error{ErrorCode::BadCompression, "zlib: " + what};
  }
  image.resize(outPos);
  shrink(image);
  return true;
}

Result<Container> unpack(std::span<const std::uint8_t> file, std::vector<std::uint8_t>* owned,
                         std::size_t maxImage) {
  if (file.size() < 3 || (file[0] != 'F' && file[0] != 'C' && file[0] != 'Z') ||
      file[1] != 'W' || file[2] != 'S')
    return Error{ErrorCode::NotSwf, "no FWS, CWS or ZWS signature"};
  if (file.size() < kHeaderSize) return Error{ErrorCode::Truncated, "file shorter than its header"};
  // Keep maxImage + 1 and doubling below the size_t limit (32-bit builds).
  // Tag offsets are 32-bit, which also bounds it.
  maxImage = std::clamp<std::size_t>(
      maxImage, kHeaderSize,
      std::min<std::size_t>(std::numeric_limits<std::size_t>::max() / 4, 0xFFFFFF00u));

  Container c;
  c.version = file[3];
  c.fileLength = le32(file.data() + 4);

  if (file[0] == 'F') {
    c.compression = Compression::None;
    if (file.size() > maxImage) return tooLarge(maxImage);
    if (owned) {
      c.image = std::move(*owned);
    } else {
      c.image.assign(file.begin(), file.end());
    }
    return c;
  }

  if (file[0] == 'C') {
    c.compression = Compression::Zlib;
    c.image.assign(file.begin(), file.begin() + kHeaderSize);
    auto r = inflateBody(file.subspan(kHeaderSize), c.fileLength, maxImage, c.image);
    if (!r) return r.error();
    return c;
  }

  c.compression = Compression::Lzma;
  if (file.size() < kZwsPrefixSize)
    return Error{ErrorCode::Truncated, "ZWS file shorter than its LZMA header"};
  c.lzmaCompressedLength = le32(file.data() + 8);
  // FileLength - 8 says where a stream without end marker stops; a lying value only makes the
  // decoder stop at the cap (checked below) or when the input runs out.
  std::size_t claimedBody = c.fileLength > kHeaderSize ? c.fileLength - kHeaderSize : 0;
  std::size_t bodyCap = maxImage - kHeaderSize;
  c.image.assign(file.begin(), file.begin() + kHeaderSize);
  auto status = lzma::decode(file.subspan(12, 5), file.subspan(kZwsPrefixSize),
                             std::min(claimedBody, bodyCap + 1), c.image);
  if (c.image.size() > maxImage) return tooLarge(maxImage);
  if (status == lzma::Status::BadProperties)
    return Error{ErrorCode::BadCompression, "LZMA: invalid properties"};
  if (status == lzma::Status::Corrupt) return Error{ErrorCode::BadCompression, "LZMA: corrupt data"};
  // Unlike inflate, a range decoder cut short produces garbage for its last symbols, so an
  // LZMA stream that runs out before its end is an error of its own.
  if (status == lzma::Status::InputExhausted)
    return Error{ErrorCode::Truncated, "LZMA stream ends before the movie does"};
  shrink(c.image);
  return c;
}

}  // namespace

Result<Container> unpackContainer(std::span<const std::uint8_t> file, std::size_t maxImage) {
  return unpack(file, nullptr, maxImage);
}

Result<Container> unpackContainer(std::vector<std::uint8_t>&& file, std::size_t maxImage) {
  return unpack(file, &file, maxImage);
}

}  // namespace swf
