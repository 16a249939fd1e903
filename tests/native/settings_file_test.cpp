/*
 * Checks that SettingsFile reads and writes an INI-style profile. Writes use CRLF endings, replace
 * a key where it stands, add new keys after the section's last entry and keep every other line.
 * Reads match section and key names without regard to case, use only the first section of a name,
 * and give values back byte for byte. A failed replace raises SettingsWriteError and leaves the
 * earlier file. Each test works in its own temporary folder.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file_io.h"

namespace {

namespace fs = std::filesystem;
using app::SettingsFile;

class SettingsFileTest : public ::testing::Test {
 protected:
  // The folder is named after the test and emptied first, so tests never share a file and
  // leftovers from an earlier run cannot change a result.
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("tl_settings_") + test->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "tlflash.ini").string();
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Puts raw bytes on disk, so tests can start from files that SettingsFile did not write itself.
  void Write(const std::string& bytes) { ASSERT_TRUE(WriteFileAtomically(path_, bytes)); }
  // "<missing>" shows when the file could not be read, which lets a test tell an absent file from
  // an empty one.
  std::string Contents() const { return ReadWholeFile(path_).value_or("<missing>"); }

  fs::path folder_;
  std::string path_;
};

// The first write creates the file, new sections go to the end in the order they are first
// written, and true is stored as 1.
TEST_F(SettingsFileTest, WritesTheProfileFormatKeyByKey) {
  SettingsFile settings(path_);
  settings.WriteInteger("preview", "play", 0);
  EXPECT_EQ(Contents(), "[preview]\r\nplay=0\r\n");
  settings.WriteInteger("run", "first", 0);
  settings.WriteString("filename", "last", "");
  settings.WriteBool("config", "disableclick", true);
  settings.WriteInteger("config", "xx", -999);
  settings.WriteInteger("run", "first", 1);  // replaced where it stands
  EXPECT_EQ(Contents(), "[preview]\r\nplay=0\r\n[run]\r\nfirst=1\r\n[filename]\r\nlast=\r\n"
                        "[config]\r\ndisableclick=1\r\nxx=-999\r\n");
}

// Values are stored with no quoting or escaping, even a trailing DBCS lead byte or a trail byte
// equal to ']'.
TEST_F(SettingsFileTest, EveryByteOfAValueComesBack) {
  SettingsFile settings(path_);
  const std::string values[] = {
      "C:\\\xd6\xd0\xce\xc4\\a.swf\x81",  // a lone lead byte at the very end
      "C:\\\xb1\x5d.swf",                 // a trail byte that is ']' in ASCII
      "http://a/?x=1&y=[2]",
      " leading and trailing blanks\t",
      "\"quoted\"",
      "'",
      "",
  };
  for (const std::string& value : values) {
    settings.WriteString("filename", "last", value);
    EXPECT_EQ(settings.ReadString("filename", "last", "<default>"), value);
  }
  // A value containing CR/LF reads back only up to its first line break.
  settings.WriteString("filename", "last", "first line\r\nsecond line");
  EXPECT_EQ(settings.ReadString("filename", "last", ""), "first line");
}

// Handles LF-only lines, a key before any section, names in other cases, blanks around keys and
// values, hex numbers and double-quoted values.
TEST_F(SettingsFileTest, ReadsFilesOtherToolsWrote) {
  Write("; a comment\nstray=1\n[Config]\n  DisableClick = 0 \nxx=0x10\n\n[filename]\nlast=\"C:\\a b.swf\"\n"
        "[run]\r\nfirst=2\r\n[config]\r\nyy=5\r\n[preview]\r\nplay=abc");
  SettingsFile settings(path_);
  EXPECT_FALSE(settings.ReadBool("config", "disableclick", true));
  EXPECT_EQ(settings.ReadInteger("CONFIG", "XX", -999), 16);
  EXPECT_EQ(settings.ReadString("filename", "last", ""), "C:\\a b.swf");
  EXPECT_EQ(settings.ReadInteger("run", "first", 1), 2);
  // Only the first section of a name counts; a key before any section belongs to none.
  EXPECT_EQ(settings.ReadInteger("config", "yy", -999), -999);
  EXPECT_EQ(settings.ReadInteger("", "stray", -1), -1);
  EXPECT_EQ(settings.ReadInteger("preview", "play", 0), 0);  // not a number
  EXPECT_EQ(settings.ReadInteger("config", "cc", 7), 7);      // missing

  // A write keeps every other line and puts a new key after its section's last entry.
  settings.WriteInteger("config", "cc", 0);
  settings.WriteString("filename", "last", "x");
  // Every line end becomes CRLF, the last line gains one, and "cc" goes after "xx", before the
  // blank line that ends the section.
  EXPECT_EQ(Contents(), "; a comment\r\nstray=1\r\n[Config]\r\n  DisableClick = 0 \r\nxx=0x10\r\ncc=0\r\n\r\n"
                        "[filename]\r\nlast=x\r\n[run]\r\nfirst=2\r\n[config]\r\nyy=5\r\n[preview]\r\nplay=abc\r\n");
}

// Reading alone never creates the file.
TEST_F(SettingsFileTest, NoFileGivesDefaults) {
  SettingsFile settings(path_);
  EXPECT_TRUE(settings.ReadBool("config", "disableclick", true));
  EXPECT_EQ(settings.ReadString("filename", "last", "none"), "none");
  EXPECT_EQ(Contents(), "<missing>");
}

// Stands in for the replace step, always failing, so a write can be made to fail without touching
// the disk.
bool RefuseToReplace(const std::string&, const std::string&) { return false; }

// The error message names the path, and no ".tmp" file is left behind.
TEST_F(SettingsFileTest, AFailedWriteRaisesAndKeepsThePreviousFile) {
  Write("[run]\r\nfirst=0\r\n");
  SettingsFile refused(path_, &RefuseToReplace);
  try {
    refused.WriteInteger("run", "first", 1);
    ADD_FAILURE() << "no error";
  } catch (const app::SettingsWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_);
  }
  EXPECT_EQ(Contents(), "[run]\r\nfirst=0\r\n");
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));

  // A settings file that is a folder is neither read nor replaced.
  fs::remove(path_);
  // A folder at the settings path cannot be read as a file or replaced by one.
  fs::create_directory(path_);
  SettingsFile folder(path_);
  EXPECT_EQ(folder.ReadInteger("run", "first", 1), 1);
  EXPECT_THROW(folder.WriteInteger("run", "first", 0), app::SettingsWriteError);
  EXPECT_TRUE(fs::is_directory(path_));
}

// Parses decimal with an optional minus, or 0x/0X hex, with a leading blank allowed. 4294967295
// wraps to -1, out-of-range values fail, and a failed parse leaves the output untouched.
TEST(ParseProfileInteger, DecimalOrHexadecimalOnly) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},          {"-999", true, -999}, {"0x10", true, 16},     {"0XfF", true, 255},
      {"4294967295", true, -1}, {"", false, 0},      {"1a", false, 0},      {"0x", false, 0},
      {"0x-1", false, 0},      {" 1", true, 1},      {"99999999999", false, 0},
  };
  for (const Case& c : cases) {
    int value = 12345;
    EXPECT_EQ(app::ParseProfileInteger(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;  // a failed parse leaves the value alone
  }
}

}  // namespace
