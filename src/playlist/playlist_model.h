#pragma once
// The playlist: its entries as exact byte strings, the selected entry and the first visible
// row. The list box on screen is only a view of it. Entries are never converted, so an entry
// comes back byte for byte whatever its bytes are, valid in the code page or not.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Compares two texts without regard to letter case, as the user's locale orders text:
// negative, zero or positive. The Windows side passes the locale's comparison.
using NoCaseComparison = std::function<int(std::string_view a, std::string_view b)>;

// Sorts by `compareNoCase`, entries equal under it ordered by their bytes, then removes exact
// (byte for byte) duplicates, which the order has made neighbours. Entries that differ only in
// letter case all stay.
void SortAndRemoveExactDuplicates(std::vector<std::string>& entries, const NoCaseComparison& compareNoCase);

class PlaylistModel {
 public:
  enum class Change {
    Reset,      // every entry may have changed
    Inserted,   // an entry was inserted at `index`
    Appended,   // entries were appended, the first of them at `index`
    Removed,    // the entry at `index` was removed
    Selection,  // the selected index changed
    TopIndex,   // the first visible row changed
  };
  using Listener = std::function<void(Change change, int index)>;

  explicit PlaylistModel(NoCaseComparison compareNoCase);

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  // `index` must lie in 0..Count()-1.
  const std::string& Entry(int index) const { return entries_.at(static_cast<size_t>(index)); }
  const std::vector<std::string>& Entries() const { return entries_; }

  // Replaces every entry; nothing is selected and the first row is on top.
  void Assign(std::vector<std::string> entries);
  // Inserts before `index` (clamped to 0..Count()); a selection at or after it moves with its
  // entry.
  void Insert(int index, std::string entry);
  void Append(std::string entry);
  // Appends them all in order, told as one change: the view adds thousands in one go.
  void AppendAll(std::vector<std::string> entries);
  // Removes the entry at `index` (ignored outside the list); removing the selected entry
  // clears the selection.
  void Remove(int index);

  // The selected index, -1 for none.
  int Selected() const { return selected_; }
  // Selects `index`; an index outside the list clears the selection.
  void Select(int index);
  // The first visible row.
  int TopIndex() const { return top_; }
  // Clamped to the list; the view may report a different row when it cannot scroll that far.
  void SetTopIndex(int index);

  // The membership test: the index of the first entry equal to `text` without regard to
  // letter case, or -1.
  int Find(std::string_view text) const;
  // The order in which the playlist is saved: sorted without regard to letter case, ties by
  // bytes, and without exact duplicates. The playlist itself is not changed.
  std::vector<std::string> SaveOrder() const;
  const NoCaseComparison& CompareNoCase() const { return compareNoCase_; }

  // One listener (the view) hears of every change.
  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  void Notify(Change change, int index) const;
  int ClampTop(int index) const;

  NoCaseComparison compareNoCase_;
  std::vector<std::string> entries_;
  int selected_ = -1;
  int top_ = 0;
  Listener listener_;
};
