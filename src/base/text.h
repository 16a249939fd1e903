#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Byte-string helpers for text in the GBK code page.
//
// A byte from 0x81 to 0xFE starts a two-byte character whose second byte may
// fall in the ASCII range (0x40 to 0x7E, which holds 'A'-'Z', 'a'-'z', '\' and
// more). Every helper here walks whole characters, so such a second byte is
// never changed by case folding nor taken for an ASCII character of its own.
// Letter case is folded for A-Z only.

// True for the first byte of a two-byte GBK character.
bool IsGbkLeadByte(char c);

// Number of bytes (1 or 2) of the character that starts at `pos`; a lead byte
// at the very end counts as a character of its own.
size_t GbkCharLength(std::string_view text, size_t pos);

// `text` with A-Z turned into a-z, leaving every other character as it is.
std::string ToLowerAscii(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);

// Position of the first occurrence of `needle` that starts on a character
// boundary of `haystack`, or npos. An empty needle is found at 0.
size_t FindText(std::string_view haystack, std::string_view needle);
size_t FindTextNoCase(std::string_view haystack, std::string_view needle);

bool Contains(std::string_view haystack, std::string_view needle);
bool ContainsNoCase(std::string_view haystack, std::string_view needle);

// Position of the last single-byte character of `text` that is one of
// `asciiChars`, or npos. Second bytes of two-byte characters never match.
size_t FindLastOfChars(std::string_view text, std::string_view asciiChars);
