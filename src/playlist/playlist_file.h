#pragma once

#include <functional>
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

// Compares two entries without regard to letter case, as the user's locale
// orders text: negative, zero or positive.
using NoCaseComparison = std::function<int(const std::string&, const std::string&)>;

// Sorts by `compareNoCase` (entries that compare equal keep their order), then
// walks from the last entry down to the second and removes each entry that is
// byte for byte equal to the one before it. Entries differing only in letter
// case both stay, and exact twins left apart by the sort both stay too.
void SortAndRemoveExactDuplicates(std::vector<std::string>& entries, const NoCaseComparison& compareNoCase);

// The file text: every entry followed by CR LF.
std::string SerializePlaylist(const std::vector<std::string>& entries);

// Index of the first entry equal to `text` without regard to letter case, or -1.
int FindNoCase(const std::vector<std::string>& entries, std::string_view text);
