#include "playlist/locale_comparison.h"

#include <windows.h>

int CompareUserLocaleNoCase(std::string_view a, std::string_view b) {
  const int order = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                   b.data(), static_cast<int>(b.size()));
  // A refused comparison still has to order the two consistently.
  if (order == 0) return a.compare(b);
  return order - CSTR_EQUAL;
}
