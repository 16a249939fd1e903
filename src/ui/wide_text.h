#pragma once
// Interface text is GBK bytes inside the program; the window system gets it through the
// wide APIs, converted from code page 936, so it reads right whatever the system locale is.
#include <string>
#include <string_view>

namespace ui {

std::wstring ToWide(std::string_view gbk);
std::string FromWide(std::wstring_view wide);

}  // namespace ui
