#pragma once
// The user's locale order of text, letter case ignored: the comparison the playlist is
// searched and sorted by.
#include <string_view>

// Negative, zero or positive, as CompareString orders the two ANSI texts.
int CompareUserLocaleNoCase(std::string_view a, std::string_view b);
