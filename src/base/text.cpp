/*
 * Searches and case-folds GBK byte strings. Every loop steps with GbkCharLength, so each position
 * it visits starts a character. FindOnBoundary serves both FindText and FindTextNoCase, with
 * identity or A-Z folding. Contains, ContainsNoCase and EqualsNoCase are built on those two.
 */
#include "base/text.h"

namespace {

char LowerAsciiChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Shared search: `fold` is applied to every compared byte of the haystack's
// single-byte characters and of the needle alike.
template <typename Fold>
size_t FindOnBoundary(std::string_view haystack, std::string_view needle, Fold fold) {
  if (needle.empty()) return 0;
  // Only character starts are tried as match positions, so a match never begins on a second byte.
  for (size_t pos = 0; pos + needle.size() <= haystack.size(); pos += GbkCharLength(haystack, pos)) {
    // Compare character by character so that a folded byte is never a second byte.
    size_t i = 0;
    while (i < needle.size()) {
      // Character lengths come from the haystack. A two-byte character must match two needle bytes
      // exactly and unfolded, and a needle that ends after its first byte does not match.
      const size_t length = GbkCharLength(haystack, pos + i);
      if (length == 1) {
        if (fold(haystack[pos + i]) != fold(needle[i])) break;
      } else if (i + 1 >= needle.size() || haystack.compare(pos + i, 2, needle, i, 2) != 0) {
        break;
      }
      i += length;
    }
    if (i == needle.size()) return pos;
  }
  return std::string_view::npos;
}

}  // namespace

bool IsGbkLeadByte(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 0x81 && code <= 0xFE;
}

size_t GbkCharLength(std::string_view text, size_t pos) {
  // A lead byte in the last position counts as one byte so that nothing is read past the end; for
  // "A\x81" at position 1, 1 + 1 < 2 fails, giving 1.
  return (IsGbkLeadByte(text[pos]) && pos + 1 < text.size()) ? 2 : 1;
}

std::string ToLowerAscii(std::string_view text) {
  std::string lowered(text);
  for (size_t pos = 0; pos < lowered.size(); pos += GbkCharLength(lowered, pos)) {
    lowered[pos] = LowerAsciiChar(lowered[pos]);
  }
  return lowered;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // With equal sizes, a match at position 0 covers all of a.
  return a.size() == b.size() && FindTextNoCase(a, b) == 0;
}

size_t FindText(std::string_view haystack, std::string_view needle) {
  return FindOnBoundary(haystack, needle, [](char c) { return c; });
}

size_t FindTextNoCase(std::string_view haystack, std::string_view needle) {
  return FindOnBoundary(haystack, needle, LowerAsciiChar);
}

bool Contains(std::string_view haystack, std::string_view needle) {
  return FindText(haystack, needle) != std::string_view::npos;
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
  return FindTextNoCase(haystack, needle) != std::string_view::npos;
}

size_t FindLastOfChars(std::string_view text, std::string_view asciiChars) {
  size_t found = std::string_view::npos;
  // The scan runs forward and keeps the last hit, because only a forward walk can tell a second
  // byte from a character of its own.
  for (size_t pos = 0; pos < text.size(); pos += GbkCharLength(text, pos)) {
    if (GbkCharLength(text, pos) == 1 && asciiChars.find(text[pos]) != std::string_view::npos) found = pos;
  }
  return found;
}
