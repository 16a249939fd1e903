#include "base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  std::string_view text;
  Args expected;
};

TEST(SplitCommandLine, FollowsTheSeparatorAndQuoteRules) {
  const SplitCase cases[] = {
      {"", {}},
      {" \t ", {}},
      {"a.swf", {"a.swf"}},
      {"  a.swf\t b.swf ", {"a.swf", "b.swf"}},
      // Every code from 1 to 32 separates; 127 does not.
      {"a\x01" "b\x1f" "c\r\nd e\x7f", {"a", "b", "c", "d", "e\x7f"}},
      {"\"C:\\My Movies\\a.swf\"", {"C:\\My Movies\\a.swf"}},
      {"C:\\My\" \"Movies\\a.swf", {"C:\\My Movies\\a.swf"}},
      // A backslash does not escape the quote that follows it.
      {"\"a\\\" b\"", {"a\\", "b"}},
      {"\"open to the end", {"open to the end"}},
      // Quotes with nothing between them give no argument.
      {"\"\"", {}},
      {"a \"\" b", {"a", "b"}},
      {"\"\"\"\" a", {"a"}},
      {"x\"\"y", {"xy"}},
      {"\" \"", {" "}},
      // GBK text passes through byte for byte.
      {"\"D:\\我的 动画\\乗.swf\" 播放", {"D:\\我的 动画\\乗.swf", "播放"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(SplitCommandLine, NulEndsTheText) {
  EXPECT_EQ(SplitCommandLine(std::string_view("a b\0c d", 7)), (Args{"a", "b"}));
}

TEST(SkipProgramName, LeavesTheArgumentsAfterTheProgramName) {
  const SplitCase cases[] = {
      {"tlflash.exe", {}},
      {"\"C:\\Program Files\\tl\\tlflash.exe\" D:\\a.swf", {"D:\\a.swf"}},
      {"\"C:\\Program Files\\tl\\tlflash.exe\"\"\" \"x y\"", {"x y"}},
      {"C:\\tl\\tlflash.exe \"x y\" z", {"x y", "z"}},
      {"  \"\" prog.exe arg", {"arg"}},
      // A program name with a blank but no quotes ends at the blank.
      {"C:\\Program Files\\tlflash.exe a.swf", {"Files\\tlflash.exe", "a.swf"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitCommandLine(SkipProgramName(c.text)), c.expected) << "command line: " << c.text;
  }
}

}  // namespace
