#pragma once
// Wide text from the system (dropped paths, dialog answers) into the ANSI code page, exactly or
// not at all: a character the code page cannot hold would otherwise become '?' or a look-alike
// and name another file, or none.
#include <optional>
#include <string>
#include <string_view>

namespace base {

std::optional<std::string> ToAnsiExactly(std::wstring_view wide);

}  // namespace base
