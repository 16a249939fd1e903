#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a playlist row shows for its entry: a short name, coloured by the kind
// of entry. Colours are 0x00BBGGRR.
inline constexpr uint32_t kRowColorLocalFile = 0x008000;  // green
inline constexpr uint32_t kRowColorAddress = 0xFF0000;    // blue
inline constexpr uint32_t kRowColorUnknown = 0x0000FF;    // red

struct RowText {
  std::string text;
  uint32_t color = 0;
};

// An existing file shows its file name (after the last '\' or ':') in green.
// Anything else shows what follows the last '/', cut just after the first
// ".swf" (any letter case), in blue; when that is empty or still holds '\' or
// '/', the row shows "?" in red.
RowText PlaylistRowText(std::string_view entry, bool existsAsFile);
