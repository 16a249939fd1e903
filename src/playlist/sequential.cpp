/*
 * Searches the playlist by index for entries that are existing files, asking the caller's
 * predicate about each index; both searches wrap round the end of the list.
 */
#include "playlist/sequential.h"

int FindFirstPlayableFrom(int start, int count, const IsExistingFile& isExistingFile) {
  if (start < 0 || start >= count) start = 0;
  for (int i = start; i < count; ++i) {
    if (isExistingFile(i)) return i;
  }
  for (int i = 0; i < start; ++i) {
    if (isExistingFile(i)) return i;
  }
  return -1;
}

int NextForAdvance(int selected, int count, const IsExistingFile& isExistingFile) {
  if (selected < 0 || selected >= count) return -1;
  int index = selected;
  do {
    index = (index + 1) % count;
  } while (index != selected && !isExistingFile(index));
  return index;
}
