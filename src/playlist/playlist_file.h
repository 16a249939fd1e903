#pragma once

#include <string>
#include <string_view>
#include <vector>

// The playlist file: one entry per line, in the ANSI code page, every line
// ended by CR LF. Entries carry nothing but their text.

// The entries of a playlist file's text. Lines end at CR LF, a lone CR or a
// lone LF; a last line without an ending still counts, an ending at the very
// end adds nothing, and a NUL byte ends the text. Lines are kept as they are:
// an empty line in the middle is an empty entry.
std::vector<std::string> ParsePlaylistText(std::string_view bytes);

// The file text: every entry followed by CR LF.
std::string SerializePlaylist(const std::vector<std::string>& entries);

