#include "playlist/adding_merge.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string_view>

namespace {

struct NoCaseLess {
  const NoCaseComparison* compare;
  bool operator()(std::string_view a, std::string_view b) const { return (*compare)(a, b) < 0; }
};

// Every text equal without regard to case under one key, with what the caller keeps for it.
template <typename Value>
using NoCaseMap = std::map<std::string_view, Value, NoCaseLess>;

}  // namespace

DroppedFilesMerge MergeDroppedFiles(const std::vector<std::string>& listed, const std::vector<std::string>& dropped,
                                    const NoCaseComparison& compare) {
  // The first entry of each text; the files appended join it as they come.
  NoCaseMap<int> firstIndex(NoCaseLess{&compare});
  for (size_t i = 0; i < listed.size(); ++i) firstIndex.emplace(listed[i], static_cast<int>(i));
  DroppedFilesMerge merge;
  for (const std::string& path : dropped) {
    auto [found, isNew] = firstIndex.emplace(path, static_cast<int>(listed.size() + merge.appended.size()));
    if (isNew) merge.appended.push_back(path);
    merge.toPlay = found->second;
  }
  return merge;
}

ChosenFilesMerge MergeChosenFiles(const std::vector<std::string>& listed, const std::vector<std::string>& chosen,
                                  const NoCaseComparison& compare) {
  // All entries as they stand, then the chosen ones; for each text, the places of those still
  // there, in list order.
  std::vector<std::string_view> all(listed.begin(), listed.end());
  all.insert(all.end(), chosen.begin(), chosen.end());
  std::vector<bool> removed(all.size(), false);
  NoCaseMap<std::deque<size_t>> places(NoCaseLess{&compare});
  for (size_t i = 0; i < listed.size(); ++i) places[all[i]].push_back(i);
  ChosenFilesMerge merge;
  for (size_t i = listed.size(); i < all.size(); ++i) {
    std::deque<size_t>& same = places[all[i]];
    if (!same.empty()) {
      removed[same.front()] = true;
      same.pop_front();
      merge.removedAny = true;
    }
    same.push_back(i);
  }
  const size_t firstPlace = chosen.empty() ? all.size() : places[chosen.front()].front();
  merge.entries.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    if (removed[i]) continue;
    if (i == firstPlace) merge.toPlay = static_cast<int>(merge.entries.size());
    merge.entries.emplace_back(all[i]);
  }
  return merge;
}
