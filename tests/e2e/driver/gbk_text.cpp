/*
 * Converts between UTF-16 and GBK with code page 936 in two passes: the first call only measures
 * the output, and the second fills a buffer of exactly that size.
 */
#include "gbk_text.h"

#include <windows.h>

namespace tldriver {

namespace {
constexpr UINT kGbkCodePage = 936;
}

std::string WideToGbk(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // The length is passed explicitly rather than as -1, so no terminating null is converted and n
  // is the exact size of the text.
  const int n = WideCharToMultiByte(kGbkCodePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kGbkCodePage, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring GbkToWide(std::string_view gbk) {
  if (gbk.empty()) return {};
  const int size = static_cast<int>(gbk.size());
  const int n = MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), size, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kGbkCodePage, 0, gbk.data(), size, out.data(), n);
  return out;
}

}  // namespace tldriver
