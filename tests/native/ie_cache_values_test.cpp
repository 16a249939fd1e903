/*
 * Checks the cache-value helpers. FilterValue folds a set of filter options into one mask, and an
 * empty set gives 0. DateTimeFromParts turns calendar parts into a count of days, with the time of
 * day as the fraction.
 */
#include "playlist/ie_cache_values.h"

#include <gtest/gtest.h>

TEST(IECacheValues, FilterValueOfAllNineOptionsAndOfTheDefaultSet) {
  using O = TFilterOption;
  EXPECT_EQ(FilterValue({O::NORMAL_ENTRY, O::STABLE_ENTRY, O::STICKY_ENTRY, O::COOKIE_ENTRY, O::URLHISTORY_ENTRY,
                         O::TRACK_OFFLINE_ENTRY, O::TRACK_ONLINE_ENTRY, O::SPARSE_ENTRY, O::OCX_ENTRY}),
            0x330037u);
  // The default set is the nine options without STABLE_ENTRY, SPARSE_ENTRY and OCX_ENTRY.
  EXPECT_EQ(FilterValue({O::NORMAL_ENTRY, O::STICKY_ENTRY, O::COOKIE_ENTRY, O::URLHISTORY_ENTRY,
                         O::TRACK_OFFLINE_ENTRY, O::TRACK_ONLINE_ENTRY}),
            0x300035u);
  EXPECT_EQ(FilterValue({}), 0u);
}

TEST(IECacheValues, DateTimeCountsDaysFromTheEndOf1899) {
  struct Case {
    int y, m, d, h, mi, s, ms;
    double expected;
  };
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0, 0.0},
      {1900, 1, 1, 12, 0, 0, 0, 2.5},
      {2000, 1, 1, 0, 0, 0, 0, 36526.0},
      {2024, 2, 29, 6, 0, 0, 0, 45351.25},
      {1899, 12, 29, 6, 0, 0, 0, -1.25},
      {1601, 1, 1, 0, 0, 0, 0, -109205.0},
  };
  for (const auto& c : cases) {
    double v = -1;
    ASSERT_TRUE(DateTimeFromParts(c.y, c.m, c.d, c.h, c.mi, c.s, c.ms, v)) << c.y;
    EXPECT_DOUBLE_EQ(v, c.expected) << c.y << "-" << c.m << "-" << c.d;
  }
  // Each refused date must leave the output as it was, so v starts at 7 and is checked after all
  // three calls.
  double v = 7;
  EXPECT_FALSE(DateTimeFromParts(2023, 2, 29, 0, 0, 0, 0, v));
  EXPECT_FALSE(DateTimeFromParts(30828, 1, 1, 0, 0, 0, 0, v));
  EXPECT_FALSE(DateTimeFromParts(2000, 13, 1, 0, 0, 0, 0, v));
  EXPECT_EQ(v, 7);
}
