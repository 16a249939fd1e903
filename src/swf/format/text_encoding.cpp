/*
 * Turns stored bytes into code points with a strict UTF-8 decoder and a GBK decoder that looks
 * each lead and trail pair up in a generated table of 126 rows by 191 columns. decodeMovieText and
 * fontCodeToUnicode choose between them by the movie's version.
 */
#include "swf/format/text_encoding.h"

namespace swf {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kFirstLead = 0x81, kLastLead = 0xFE, kFirstTrail = 0x40, kLastTrail = 0xFE;
// There are 191 trail values per lead, so the pair (0x82, 0x41) sits at 1 * 191 + 1 = 192.
constexpr int kTrailCount = kLastTrail - kFirstTrail + 1;

// Rows of lead bytes 0x81..0xFE, columns of trail bytes 0x40..0xFE; 0 marks no character.
constexpr std::uint16_t kGbkTable[] = {
#include "swf/format/gbk_table.inc"
};
static_assert(sizeof kGbkTable / sizeof kGbkTable[0] == (kLastLead - kFirstLead + 1) * kTrailCount);

bool isLead(unsigned char c) { return c >= kFirstLead && c <= kLastLead; }

char32_t pairToUnicode(unsigned char lead, unsigned char trail) {
  if (!isLead(lead) || trail < kFirstTrail || trail > kLastTrail) return kReplacement;
  std::uint16_t cp = kGbkTable[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)];
  return cp ? cp : kReplacement;
}

char32_t byteToUnicode(unsigned char c) {
  if (c < 0x80) return c;
  if (c == 0x80) return 0x20AC;  // the euro sign of code page 936
  return kReplacement;
}

}  // namespace

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Continuation bytes and leads 0xF8..0xFF give -1. The check below also catches a sequence
    // that runs past the end.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no characters either.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (bad || cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      out.push_back(kReplacement);
      // Only one byte is consumed on error, so "\xC0\x80" gives two U+FFFD: one for an overlong
      // form, then one for a stray continuation byte.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::u32string decodeGbk(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (isLead(c) && i + 1 < s.size()) {
      const unsigned char t = static_cast<unsigned char>(s[i + 1]);
      // A trail byte outside the range is a character of its own: only the lead is lost.
      if (t >= kFirstTrail && t <= kLastTrail && t != 0x7F) {
        out.push_back(pairToUnicode(c, t));
        ++i;
        continue;
      }
      // The trail byte is left for the next pass, so 0x81 0x30 gives U+FFFD and then '0'.
      out.push_back(kReplacement);
      continue;
    }
    // A lead that is the last byte reaches here and becomes U+FFFD.
    out.push_back(byteToUnicode(c));
  }
  return out;
}

std::u32string decodeMovieText(std::string_view bytes, std::uint8_t swfVersion) {
  return swfVersion >= 6 ? decodeUtf8(bytes) : decodeGbk(bytes);
}

char32_t gbkCodeToUnicode(std::uint16_t code) {
  // Codes up to 0xFF are single bytes, so 0x0081 is a lone lead and gives U+FFFD.
  if (code <= 0xFF) return byteToUnicode(static_cast<unsigned char>(code));
  return pairToUnicode(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF));
}

char32_t fontCodeToUnicode(std::uint16_t code, std::uint8_t swfVersion) {
  // Below version 6, codes under 0x80 pass through unchanged and 0x80 becomes U+20AC.
  return swfVersion >= 6 || code < 0x80 ? code : gbkCodeToUnicode(code);
}

}  // namespace swf
