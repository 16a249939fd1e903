/*
 * Converts wide text to the ANSI code page in two passes, first for the size and then to fill the
 * buffer, with best-fit mapping turned off. The result is refused unless converting it back gives
 * exactly the same wide string.
 */
#include "base/ansi_text.h"

#include <windows.h>

namespace base {

std::optional<std::string> ToAnsiExactly(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int wideLength = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0, nullptr,
                                 &usedDefault);
  // A size of zero means the call failed, and usedDefault means at least one character had no
  // mapping, so a default byte would have taken its place.
  if (size <= 0 || usedDefault) return std::nullopt;
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, ansi.data(), size, nullptr,
                      &usedDefault);
  if (usedDefault) return std::nullopt;
  // The way back must give the same characters; anything else was a substitution.
  int backSize = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0);
  std::wstring back(static_cast<size_t>(backSize > 0 ? backSize : 0), L'\0');
  // Strict decoding of the converted bytes, plus an exact comparison with the input, catches any
  // change the first pass did not report.
  if (backSize <= 0 ||
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, back.data(), backSize) != backSize ||
      back != wide)
    return std::nullopt;
  return ansi;
}

}  // namespace base
