#include "base/text.h"

#include <gtest/gtest.h>

namespace {

constexpr auto npos = std::string_view::npos;

// "乗" is 0x81 0x5C in GBK: its second byte is the backslash.
// 0x81 0x41 and 0x81 0x61 are two different characters whose second bytes are 'A' and 'a'.

TEST(ToLowerAscii, FoldsOnlySingleByteLetters) {
  EXPECT_EQ(ToLowerAscii("C:\\ABC.Swf"), "c:\\abc.swf");
  EXPECT_EQ(ToLowerAscii("播放ABC"), "播放abc");
  EXPECT_EQ(ToLowerAscii("\x81\x41Z"), "\x81\x41z");
  EXPECT_EQ(ToLowerAscii("A\x81"), "a\x81");
}

TEST(EqualsNoCase, ComparesWholeTextIgnoringAsciiCase) {
  EXPECT_TRUE(EqualsNoCase("C:\\A.SWF", "c:\\a.swf"));
  EXPECT_TRUE(EqualsNoCase("", ""));
  EXPECT_FALSE(EqualsNoCase("a.swf", "a.swf "));
  EXPECT_FALSE(EqualsNoCase("a", ""));
  EXPECT_FALSE(EqualsNoCase("\x81\x41", "\x81\x61"));
  EXPECT_TRUE(EqualsNoCase("动画A", "动画a"));
}

TEST(FindText, MatchesOnlyOnCharacterBoundaries) {
  EXPECT_EQ(FindTextNoCase("movie.SWF?x=1", ".swf"), 5u);
  EXPECT_EQ(FindText("movie.SWF?x=1", ".swf"), npos);
  EXPECT_EQ(FindText("abc", ""), 0u);
  EXPECT_EQ(FindText("ab", "abc"), npos);
  // 's' here is the second byte of 0x81 0x73, so "swf" is not in the text, though "wf" is.
  EXPECT_EQ(FindTextNoCase("\x81swf", "swf"), npos);
  EXPECT_EQ(FindText("\x81swf", "wf"), 2u);
  EXPECT_FALSE(Contains("\x81swf", "swf"));
  EXPECT_TRUE(ContainsNoCase("动画.SWF", ".swf"));
  EXPECT_TRUE(Contains("动画.swf", "画"));
}

TEST(FindLastOfChars, SkipsSecondBytesThatLookLikeAscii) {
  EXPECT_EQ(FindLastOfChars("D:\\乗.swf", "\\"), 2u);
  EXPECT_EQ(FindLastOfChars("乗", "\\"), npos);
  EXPECT_EQ(FindLastOfChars("C:a\\b:c", "\\:"), 5u);
  EXPECT_EQ(FindLastOfChars("", "/"), npos);
}

}  // namespace
