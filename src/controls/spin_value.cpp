/*
 * Clamps a spin value to its bounds and reads its text as a decimal integer; any text that is not
 * a number counts as the lower bound.
 */
#include "controls/spin_value.h"

#include <climits>

namespace controls {

int SpinCheckValue(long long value, int minValue, int maxValue) {
  // Equal bounds apply no bound at all, so with 0 and 0 a value of 5000 stays 5000.
  if (minValue != maxValue) {
    if (value < minValue) value = minValue;
    else if (value > maxValue) value = maxValue;
  }
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

int SpinTextValue(std::string_view text, int minValue) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  if (pos == text.size()) return minValue;
  long long value = 0;
  for (; pos < text.size(); ++pos) {
    if (text[pos] < '0' || text[pos] > '9') return minValue;
    value = value * 10 + (text[pos] - '0');
    // The check runs after each digit, so a long digit run stops here before the long long can
    // overflow.
    if (value > INT_MAX) return minValue;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace controls
