#include "base/command_line.h"

#include <optional>

namespace {

bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

// Reads the next argument from `rest` and advances `rest` past it. Stretches
// made only of quotes produce nothing and are passed over. Returns nothing at
// the end of the text.
std::optional<std::string> TakeArgument(std::string_view& rest) {
  while (true) {
    size_t pos = 0;
    while (pos < rest.size() && IsSeparator(rest[pos])) ++pos;
    if (pos == rest.size() || rest[pos] == '\0') {
      rest = rest.substr(rest.size());
      return std::nullopt;
    }

    std::string argument;
    bool quoted = false;
    for (; pos < rest.size() && rest[pos] != '\0'; ++pos) {
      const char c = rest[pos];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && IsSeparator(c)) {
        break;
      } else {
        argument += c;
      }
    }
    rest = rest.substr(pos);
    if (!argument.empty()) return argument;
  }
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view argsAfterProgramName) {
  std::vector<std::string> arguments;
  std::string_view rest = argsAfterProgramName;
  while (auto argument = TakeArgument(rest)) arguments.push_back(std::move(*argument));
  return arguments;
}

std::string_view SkipProgramName(std::string_view fullCommandLine) {
  std::string_view rest = fullCommandLine;
  TakeArgument(rest);
  return rest;
}
