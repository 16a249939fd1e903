#include "swf/format/container.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "base/byte_reader.h"
#include "swf/format/lzma_decoder.h"

namespace swf {
namespace {

constexpr std::size_t kHeaderSize = 8;     // signature, version, FileLength
constexpr std::size_t kZwsPrefixSize = 17;  // + LZMA compressed length and 5 property bytes

using base::le32;

// Gives back what a growing buffer reserved beyond its contents.
void shrink(std::vector<std::uint8_t>& v) {
  if (v.capacity() - v.size() > v.size() / 8) v.shrink_to_fit();
}

Error tooLarge(std::size_t maxImage) {
  return Error{ErrorCode::TooLarge,
               "uncompressed movie larger than the cap of " + std::to_string(maxImage) + " bytes"};
}

// Movies compress their bodies a few times over; a header that claims far more than this of its
// input is believed only once the data bears it out.
constexpr std::size_t kFirstGuessRatio = 16;
constexpr std::size_t kFirstGuessSlack = 64 * 1024;

struct RestOfStream {
  std::size_t bytes = 0;  // what the stream still gives, at most the limit asked for
  int status = Z_OK;      // how the measuring inflate ended
};

// Measures the output the stream still holds, by inflating a copy of it into a small scratch
// buffer: the real buffer then grows once, to the right size, however wrong FileLength was.
RestOfStream measureRest(z_stream& stream, std::span<const std::uint8_t> in, std::size_t inPos,
                         std::size_t limit) {
  RestOfStream rest;
  z_stream probe{};
  if (inflateCopy(&probe, &stream) != Z_OK) return {0, Z_MEM_ERROR};
  std::vector<std::uint8_t> scratch(64 * 1024);
  while (rest.bytes < limit) {
    const std::size_t inChunk = std::min<std::size_t>(in.size() - inPos, std::numeric_limits<uInt>::max());
    probe.next_in = const_cast<Bytef*>(in.data() + inPos);
    probe.avail_in = static_cast<uInt>(inChunk);
    probe.next_out = scratch.data();
    probe.avail_out = static_cast<uInt>(scratch.size());
    rest.status = inflate(&probe, Z_NO_FLUSH);
    inPos += inChunk - probe.avail_in;
    rest.bytes += scratch.size() - probe.avail_out;
    if (rest.status != Z_OK) break;  // the end, the input exhausted, or broken data
  }
  inflateEnd(&probe);
  rest.bytes = std::min(rest.bytes, limit);
  return rest;
}

// Inflates `in` after the 8 header bytes already in `image`. A stream that ends early keeps
// what it gave (the tag walk then finds the movie truncated). FileLength (`claimed`) is only a
// first guess of the size: the buffer grows whenever the data holds more, and the first guess
// is bounded by the input's size, so a small file claiming a huge length allocates little.
Result<bool> inflateBody(std::span<const std::uint8_t> in, std::uint32_t claimed,
                         std::size_t maxImage, std::vector<std::uint8_t>& image) {
  const std::size_t bound = in.size() < (maxImage / kFirstGuessRatio)
                                ? kHeaderSize + kFirstGuessRatio * in.size() + kFirstGuessSlack
                                : maxImage + 1;
  const std::size_t guess = std::min({std::max<std::size_t>(claimed, kHeaderSize + 1), bound, maxImage + 1});
  image.resize(guess);

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return Error{ErrorCode::BadCompression, "zlib init failed"};
  std::size_t inPos = 0, outPos = kHeaderSize;
  int rc = Z_OK;
  while (true) {
    if (outPos == image.size()) {
      // Full before the stream's end: grow to what the rest of the stream really holds (up to
      // one byte past the cap).
      const RestOfStream rest = measureRest(zs, in, inPos, maxImage + 1 - outPos);
      if (outPos + rest.bytes > maxImage) {
        inflateEnd(&zs);
        return tooLarge(maxImage);  // known without allocating it
      }
      if (rest.bytes == 0) {  // nothing more comes: the end, the input exhausted, or an error
        rc = rest.status;
        break;
      }
      image.resize(outPos + rest.bytes);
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
    // Z_BUF_ERROR with room left in the buffer: the input ran out mid-stream. With the buffer
    // full it only means that there is more to come.
    if (rc == Z_BUF_ERROR && zs.avail_out != 0) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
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
