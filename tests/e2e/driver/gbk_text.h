#pragma once
// The player speaks GBK (code page 936); the window system hands text out as UTF-16.
// The driver converts with code page 936 explicitly, so what it reads compares byte for
// byte with the narrow literals of the tests whatever the ANSI code page of the run.
#include <string>
#include <string_view>

namespace tldriver {

std::string WideToGbk(std::wstring_view wide);
std::wstring GbkToWide(std::string_view gbk);

}  // namespace tldriver
