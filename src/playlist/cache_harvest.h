#pragma once
// What the browser-cache scan keeps: the cached copies of movies, sorted, and of those the
// ones the playlist does not hold yet.
#include <string>
#include <vector>

#include "playlist/playlist_model.h"

// A cached copy counts as a movie when its file name ends in ".swf", letter case ignored.
bool IsCachedMovie(const std::string& localFileName);

// Sorts by `compare`; paths equal under it keep the order they were found in.
void SortNoCase(std::vector<std::string>& paths, const NoCaseComparison& compare);

// The paths of `sorted` (as SortNoCase leaves them) to append to a playlist holding `listed`,
// in order: those equal under `compare` to no listed entry, and of several equal to each other
// only the first, since appending it makes the others listed.
std::vector<std::string> UnlistedPaths(const std::vector<std::string>& sorted, std::vector<std::string> listed,
                                       const NoCaseComparison& compare);
