/*
 * Counts, cuts and converts strings by character rather than by byte, in either GBK or UTF-8;
 * charLength decides where each character ends, and every other function builds on those
 * boundaries.
 */
#include "swf/avm1/text_units.h"

namespace swf::avm1 {

namespace {

std::size_t charLength(const std::string& s, std::size_t i, TextEncoding enc) {
  const auto b = static_cast<unsigned char>(s[i]);
  const std::size_t left = s.size() - i;
  // A GBK lead byte from 0x81 to 0xFE takes the next byte as its second half without checking it;
  // in UTF-8 the lead byte's high bits give the length, and a truncated or malformed sequence
  // counts its first byte alone as one character.
  if (enc == TextEncoding::Gbk) return (b >= 0x81 && b <= 0xFE && left >= 2) ? 2 : 1;
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (n > left) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

std::vector<std::size_t> CharOffsets(const std::string& s, TextEncoding enc) {
  std::vector<std::size_t> offsets;
  offsets.reserve(s.size() + 1);
  for (std::size_t i = 0; i < s.size(); i += charLength(s, i, enc)) offsets.push_back(i);
  offsets.push_back(s.size());
  return offsets;
}

std::size_t CharCount(const std::string& s, TextEncoding enc) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += charLength(s, i, enc)) ++n;
  return n;
}

std::string CharSubstring(const std::string& s, std::size_t start, std::size_t count, TextEncoding enc) {
  const auto offsets = CharOffsets(s, enc);
  const std::size_t chars = offsets.size() - 1;
  if (start >= chars) return {};
  // Written as count >= chars - start so a huge count cannot overflow start + count. Example:
  // "héllo" in UTF-8 has offsets 0,1,3,4,5,6, so start 1 with count 2 takes bytes 1 to 4, "él".
  const std::size_t end = count >= chars - start ? chars : start + count;
  return s.substr(offsets[start], offsets[end] - offsets[start]);
}

std::uint32_t CharCodeAt(const std::string& s, std::size_t i, std::size_t end, TextEncoding enc) {
  if (i >= end) return 0;
  const auto b0 = static_cast<unsigned char>(s[i]);
  const std::size_t n = end - i;
  if (enc == TextEncoding::Gbk) return n == 2 ? (b0 << 8) | static_cast<unsigned char>(s[i + 1]) : b0;
  if (n == 1) return b0;
  // 0x7F >> n keeps the lead byte's payload bits: 5 for two bytes, 4 for three, 3 for four. For é
  // (C3 A9) that is 3, and 3 << 6 | 0x29 = 233; GBK pairs combine high byte first.
  std::uint32_t code = b0 & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return code;
}

std::uint32_t FirstCharCode(const std::string& s, TextEncoding enc) {
  if (s.empty()) return 0;
  return CharCodeAt(s, 0, charLength(s, 0, enc), enc);
}

std::string CharFromCode(std::uint32_t code, TextEncoding enc) {
  std::string out;
  if (code == 0) return out;
  // GBK codes above 0xFFFF and UTF-8 codes from 0x110000 up give an empty string, as does code 0.
  if (enc == TextEncoding::Gbk) {
    if (code > 0xFFFF) return out;
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
    return out;
  }
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x110000) {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return out;
}

}  // namespace swf::avm1
