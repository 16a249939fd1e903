// The characters of text stored in a movie: UTF-8 from version 6 on, the ANSI code page before
// (GBK, code page 936, for our users' movies). Bytes that make no character become U+FFFD.
#pragma once

#include <cstdint>
#include <string_view>

#include <string>

namespace swf {

std::u32string decodeUtf8(std::string_view bytes);
std::u32string decodeGbk(std::string_view bytes);
// UTF-8 when `swfVersion` is 6 or later, GBK before.
std::u32string decodeMovieText(std::string_view bytes, std::uint8_t swfVersion);

// The character of one GBK code: a single byte (0..0xFF), or lead * 256 + trail. U+FFFD when
// the code is no character.
char32_t gbkCodeToUnicode(std::uint16_t code);
// The character of a font's code: UCS-2 from version 6 on, a GBK code before.
char32_t fontCodeToUnicode(std::uint16_t code, std::uint8_t swfVersion);

}  // namespace swf
