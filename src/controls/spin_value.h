#pragma once
// The value rule of the page field (a spin edit): values are brought within the bounds, except
// when the two bounds are equal, which applies no bound at all; a text that is no number counts
// as the lower bound.
#include <string_view>

namespace controls {

int SpinCheckValue(long long value, int minValue, int maxValue);
int SpinTextValue(std::string_view text, int minValue);

}  // namespace controls
