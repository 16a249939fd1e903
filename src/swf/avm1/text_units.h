#pragma once
// Characters of script strings: movies before version 6 keep text in the ANSI code page (GBK
// here: a lead byte 0x81-0xFE starts a two-byte character), later movies in UTF-8. Malformed
// sequences count one byte per character, so every walk ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace swf::avm1 {

enum class TextEncoding : std::uint8_t { Gbk, Utf8 };

// Byte offsets at which each character starts, plus the end offset.
std::vector<std::size_t> CharOffsets(const std::string& s, TextEncoding enc);
std::size_t CharCount(const std::string& s, TextEncoding enc);
// `count` characters from character `start` (clamped to the string).
std::string CharSubstring(const std::string& s, std::size_t start, std::size_t count, TextEncoding enc);
// Code of the first character (0 for an empty string): a code point in UTF-8, the two bytes
// (lead * 256 + trail) of a GBK character.
std::uint32_t FirstCharCode(const std::string& s, TextEncoding enc);
// The character with the given code; empty for codes that have none.
std::string CharFromCode(std::uint32_t code, TextEncoding enc);
// Characters at given positions as codes.
std::uint32_t CharCodeAt(const std::string& s, std::size_t byteOffset, std::size_t byteEnd, TextEncoding enc);

}  // namespace swf::avm1
