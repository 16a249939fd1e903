#pragma once

#include <string>
#include <string_view>
#include <vector>

// Command-line splitting as the player reads its own arguments.
//
// Arguments are separated by runs of bytes with codes 1 to 32. A double quote
// opens or closes a quoted stretch in which those bytes belong to the argument;
// the quotes themselves are dropped and a backslash is an ordinary character.
// A stretch made only of quotes (such as "" standing alone) yields no argument.
// A NUL byte ends the text.

// The arguments in `argsAfterProgramName`, in order.
std::vector<std::string> SplitCommandLine(std::string_view argsAfterProgramName);

// What follows the program name in a full command line (as GetCommandLineA
// returns it), the program name being read by the same rule as the arguments.
std::string_view SkipProgramName(std::string_view fullCommandLine);
