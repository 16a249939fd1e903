#pragma once

#include <functional>

// The playlist searches of sequential play, which plays only entries that are
// existing local files. Entries are named by index in 0..count-1.
using IsExistingFile = std::function<bool(int index)>;

// The first existing file at `start` or after it, else the first before it;
// -1 when there is none. A start outside the list counts as 0.
int FindFirstPlayableFrom(int start, int count, const IsExistingFile& isExistingFile);

// The entry sequential play moves on to from `selected`: the next existing file
// after it, wrapping from the last entry to the first, or `selected` itself when
// the walk comes back round without finding one. -1 when `selected` is outside
// the list.
int NextForAdvance(int selected, int count, const IsExistingFile& isExistingFile);
