/*
 * Converts between numbers and their script text, and wraps numbers to 32-bit integers.
 * NumberToString prints with fifteen significant digits and trims exponent zeros.
 * NumberToRadixString uses NumberToString for radix 10, bad radices and non-finite numbers, and
 * otherwise goes through ToInt32. StringToNumber checks the whole text by hand before handing the
 * number part to strtod, so text with trailing junk yields `invalid` rather than a partial value.
 */
#include "swf/avm1/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace swf::avm1 {

std::string NumberToString(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  if (n == 0) return "0";
  char buf[40];
  // Fifteen digits hide binary noise: 0.1 + 0.2 prints "0.3".
  std::snprintf(buf, sizeof buf, "%.15g", n);
  // "1e-05" is written "1e-5" and "1e+21" stays as it is.
  std::string s(buf);
  const auto e = s.find('e');
  if (e != std::string::npos) {
    std::string mantissa = s.substr(0, e);
    const char sign = s[e + 1];
    // Skips leading zeros of the exponent but always keeps its last digit.
    std::size_t digits = e + 2;
    while (digits + 1 < s.size() && s[digits] == '0') ++digits;
    s = mantissa + 'e' + sign + s.substr(digits);
  }
  return s;
}

std::string NumberToRadixString(double n, int radix) {
  if (radix < 2 || radix > 36 || radix == 10 || !std::isfinite(n)) return NumberToString(n);
  // Whole numbers only, as 32-bit values; negative ones keep their sign.
  std::int64_t v = static_cast<std::int64_t>(ToInt32(n));
  const bool negative = v < 0;
  std::uint64_t u = negative ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[u % radix]);
    u /= radix;
  } while (u);
  return negative ? "-" + digits : digits;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

double StringToNumber(const std::string& text, double invalid) {
  std::size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  if (b == e) return invalid;
  std::string t = text.substr(b, e - b);
  const char* s = t.c_str();
  bool negative = false;
  // The sign is taken before the hex check, so "-0x10" gives -16.
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    // "0x" with no digits is not a number.
    if (!s[2]) return invalid;
    double v = 0;
    for (const char* p = s + 2; *p; ++p) {
      int d;
      if (*p >= '0' && *p <= '9') d = *p - '0';
      else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
      else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
      else return invalid;
      v = v * 16 + d;
    }
    return negative ? -v : v;
  }
  if (std::strcmp(s, "Infinity") == 0) return negative ? -INFINITY : INFINITY;
  // Digits, an optional fraction and an optional exponent; nothing else.
  const char* p = s;
  bool any = false;
  while (*p >= '0' && *p <= '9') ++p, any = true;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, any = true;
  }
  // At least one digit must appear before or after the point: "." fails, while ".5" and "5." pass.
  if (!any) return invalid;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    // An exponent needs a digit, so "1e" and "1e+" fail.
    if (!(*q >= '0' && *q <= '9')) return invalid;
    while (*q >= '0' && *q <= '9') ++q;
    p = q;
  }
  if (*p) return invalid;
  const double v = std::strtod(s, nullptr);
  return negative ? -v : v;
}

// NaN becomes 0 and infinities stay; anything else truncates toward zero, so -2.7 gives -2.
double ToInteger(double n) {
  if (std::isnan(n)) return 0;
  if (std::isinf(n)) return n;
  return std::trunc(n);
}

std::uint32_t ToUint32(double n) {
  if (!std::isfinite(n)) return 0;
  // fmod keeps the sign of its argument, so -1 stays -1 here and becomes 4294967295 after adding
  // 2^32.
  double m = std::fmod(std::trunc(n), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<std::uint32_t>(m);
}

// Values from 2^31 upward wrap negative: 4294967295 gives -1.
std::int32_t ToInt32(double n) { return static_cast<std::int32_t>(ToUint32(n)); }

}  // namespace swf::avm1
