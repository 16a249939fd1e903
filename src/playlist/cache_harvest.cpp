#include "playlist/cache_harvest.h"

#include <algorithm>

#include "base/text.h"

bool IsCachedMovie(const std::string& localFileName) {
  return localFileName.size() >= 4 && ToLowerAscii(localFileName.substr(localFileName.size() - 4)) == ".swf";
}

void SortNoCase(std::vector<std::string>& paths, const NoCaseComparison& compare) {
  std::stable_sort(paths.begin(), paths.end(),
                   [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; });
}

std::vector<std::string> UnlistedPaths(const std::vector<std::string>& sorted, std::vector<std::string> listed,
                                       const NoCaseComparison& compare) {
  // One walk through both lists in the same order: each membership test is a step, not a
  // search through the whole playlist, so thousands of cached movies stay quick.
  SortNoCase(listed, compare);
  std::vector<std::string> unlisted;
  auto next = listed.begin();
  for (const std::string& path : sorted) {
    if (!unlisted.empty() && compare(unlisted.back(), path) == 0) continue;
    while (next != listed.end() && compare(*next, path) < 0) ++next;
    if (next != listed.end() && compare(*next, path) == 0) continue;
    unlisted.push_back(path);
  }
  return unlisted;
}
