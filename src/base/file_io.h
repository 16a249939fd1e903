#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whole-file reading and writing. Paths are byte strings in the ANSI code page
// and go to the C runtime's narrow file functions unchanged.

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Moves the file `from` onto `to`, replacing `to` if it exists; false on failure.
using ReplaceFileFunction = bool (*)(const std::string& from, const std::string& to);

// std::rename. It replaces an existing target on POSIX systems only; the
// Windows C runtime refuses, so Windows code passes a replacing move instead.
bool RenameOver(const std::string& from, const std::string& to);

// Writes `bytes` to `path` + ".tmp" and then moves that file over `path`, so a
// failed write leaves the previous file as it was. Returns false (and removes
// the temporary file) when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         ReplaceFileFunction replace = &RenameOver);
