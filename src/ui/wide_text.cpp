/*
 * Converts between the program's GBK bytes and the UTF-16 text of the wide Windows APIs with the
 * usual two calls: the first measures the result, the second fills a buffer of that size.
 */
#include "ui/wide_text.h"

#include <windows.h>

namespace ui {

constexpr UINT kInterfaceCodePage = 936;

std::wstring ToWide(std::string_view gbk) {
  // Empty input returns before the measuring call; because the length is passed explicitly, no
  // terminating NUL is read or written.
  if (gbk.empty()) return {};
  int n = MultiByteToWideChar(kInterfaceCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kInterfaceCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(), n);
  return out;
}

std::string FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(kInterfaceCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kInterfaceCodePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

}  // namespace ui
