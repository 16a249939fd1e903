/*
 * Holds the entries, the selected index and the top row, and tells one listener of each change by
 * a Change kind and an index. The mutators keep selected_ either -1 or the index of the same entry
 * it named before, and keep top_ within 0..Count()-1, or 0 for an empty list. SaveOrder sorts a
 * copy through SortAndRemoveExactDuplicates with the comparison given to the constructor.
 */
#include "playlist/playlist_model.h"

#include <algorithm>
#include <iterator>

void SortAndRemoveExactDuplicates(std::vector<std::string>& entries, const NoCaseComparison& compareNoCase) {
  // The byte order among entries equal without regard to case makes the order total, so exact
  // twins always end up side by side, whatever stood between them before.
  std::sort(entries.begin(), entries.end(), [&](const std::string& a, const std::string& b) {
    const int order = compareNoCase(a, b);
    if (order != 0) return order < 0;
    return a < b;
  });
  // unique compares with ==, byte for byte, so "A" and "a" both survive while a second "a" goes.
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
}

PlaylistModel::PlaylistModel(NoCaseComparison compareNoCase) : compareNoCase_(std::move(compareNoCase)) {}

void PlaylistModel::Notify(Change change, int index) const {
  if (listener_) listener_(change, index);
}

// max keeps the upper bound at 0 for an empty list; without it clamp would get a bound below its
// lower one.
int PlaylistModel::ClampTop(int index) const { return std::clamp(index, 0, std::max(Count() - 1, 0)); }

void PlaylistModel::Assign(std::vector<std::string> entries) {
  entries_ = std::move(entries);
  selected_ = -1;
  top_ = 0;
  Notify(Change::Reset, -1);
}

void PlaylistModel::Insert(int index, std::string entry) {
  index = std::clamp(index, 0, Count());
  entries_.insert(entries_.begin() + index, std::move(entry));
  // Example: with entry 3 selected, inserting at 3 makes the selection 4, still on the same entry.
  if (selected_ >= index) ++selected_;
  Notify(Change::Inserted, index);
}

void PlaylistModel::Append(std::string entry) { Insert(Count(), std::move(entry)); }

void PlaylistModel::AppendAll(std::vector<std::string> entries) {
  if (entries.empty()) return;
  const int first = Count();
  entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  Notify(Change::Appended, first);
}

void PlaylistModel::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  // The list may have shrunk below the top row, so the top row is clamped again.
  top_ = ClampTop(top_);
  Notify(Change::Removed, index);
}

void PlaylistModel::Select(int index) {
  if (index < 0 || index >= Count()) index = -1;
  // Nothing changes and no notice goes out when the index is already selected.
  if (index == selected_) return;
  selected_ = index;
  Notify(Change::Selection, index);
}

void PlaylistModel::SetTopIndex(int index) {
  top_ = ClampTop(index);
  Notify(Change::TopIndex, top_);
}

int PlaylistModel::Find(std::string_view text) const {
  for (int i = 0; i < Count(); ++i) {
    // A linear scan; the first case-blind match wins even when a later entry matches byte for
    // byte.
    if (compareNoCase_(entries_[static_cast<size_t>(i)], text) == 0) return i;
  }
  return -1;
}

std::vector<std::string> PlaylistModel::SaveOrder() const {
  std::vector<std::string> order = entries_;
  SortAndRemoveExactDuplicates(order, compareNoCase_);
  return order;
}
