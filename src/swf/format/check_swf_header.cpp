#include "swf/format/check_swf_header.h"

#include <array>
#include <cstddef>
#include <fstream>

namespace swf {
namespace {

// The longest head the check reads: 8 bytes, the rectangle's first byte, at most 9 more of it,
// then 9 bytes.
constexpr std::size_t kMaxHead = 8 + 1 + 9 + 9;

// The steps of the check over the file's size, its first bytes (as many as the file has, up to
// kMaxHead) and its last 4 bytes (when size >= 4).
bool check(std::uint64_t size, std::span<const std::uint8_t> head,
           std::span<const std::uint8_t> tail) {
  if (size == 0) return false;
  if (head.size() < 8) return false;
  if ((head[0] != 'F' && head[0] != 'C') || head[1] != 'W' || head[2] != 'S') return false;
  std::uint32_t length = head[4] | (std::uint32_t{head[5]} << 8) |
                         (std::uint32_t{head[6]} << 16) | (std::uint32_t{head[7]} << 24);
  if (length != size) return false;
  if (head.size() < 9) return false;
  const std::uint8_t b = head[8];
  // Field width 10..17 bits, the next three bits 0: 0x50, 0x58, ..., 0x88.
  if (b < 0x50 || b > 0x88 || (b & 0x07) != 0) return false;
  const std::size_t rest = (b >> 4) + ((b & 0x0F) == 8 ? 1 : 0);
  const std::size_t noted = 9 + rest + 9;
  if (head.size() < noted) return false;
  if (size < 4 || size - 4 <= noted) return false;
  return tail.size() == 4 && tail[0] == 0x40;
}

}  // namespace

bool CheckSwfHeaderBytes(std::span<const std::uint8_t> file) {
  std::span<const std::uint8_t> head = file.first(std::min(file.size(), kMaxHead));
  std::span<const std::uint8_t> tail;
  if (file.size() >= 4) tail = file.last(4);
  return check(file.size(), head, tail);
}

bool CheckSwfHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size <= 0) return false;
  std::array<std::uint8_t, kMaxHead> head{};
  std::size_t headLen = static_cast<std::size_t>(std::min<std::streamoff>(size, kMaxHead));
  in.seekg(0, std::ios::beg);
  if (!in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(headLen)))
    return false;
  std::array<std::uint8_t, 4> tail{};
  std::size_t tailLen = 0;
  if (size >= 4) {
    in.seekg(size - 4, std::ios::beg);
    if (!in.read(reinterpret_cast<char*>(tail.data()), 4)) return false;
    tailLen = 4;
  }
  return check(static_cast<std::uint64_t>(size), std::span(head.data(), headLen),
               std::span(tail.data(), tailLen));
}

}  // namespace swf
