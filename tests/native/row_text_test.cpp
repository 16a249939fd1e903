#include "playlist/row_text.h"

#include <gtest/gtest.h>

namespace {

// 0x00BBGGRR
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kRed = 0x0000FF;

struct RowCase {
  std::string_view entry;
  bool existsAsFile;
  std::string_view text;
  uint32_t color;
};

TEST(PlaylistRowText, NamesAndColoursEachKindOfEntry) {
  const RowCase cases[] = {
      {"http://x.com/flash/movie.swf?id=3", false, "movie.swf", kBlue},
      {"http://x.com/MOVIE.SWF?x=1", false, "MOVIE.SWF", kBlue},
      {"http://x.com/show.php?id=3", false, "show.php?id=3", kBlue},
      {"http://x.com/a.swf.swf?q", false, "a.swf", kBlue},
      {"http://x.com/dir/", false, "?", kRed},
      {"", false, "?", kRed},
      {"D:\\swf\\a.swf", true, "a.swf", kGreen},
      // The same entry once its file is gone: no "/", and the "\" marks it unknown.
      {"D:\\swf\\a.swf", false, "?", kRed},
      {"C:a.swf", true, "a.swf", kGreen},
      {"movie.swf", false, "movie.swf", kBlue},
      // "乗" ends in the byte of "\", which is neither a folder separator nor a bad character.
      {"D:\\动画\\乗.swf", true, "乗.swf", kGreen},
      {"http://x.com/乗.SWF?a=1", false, "乗.SWF", kBlue},
      {"http://x.com/a\\b.swf", false, "?", kRed},
  };
  for (const RowCase& c : cases) {
    const RowText row = PlaylistRowText(c.entry, c.existsAsFile);
    EXPECT_EQ(row.text, c.text) << "entry: " << c.entry;
    EXPECT_EQ(row.color, c.color) << "entry: " << c.entry;
  }
}

}  // namespace
