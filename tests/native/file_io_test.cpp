/*
 * Checks WriteFileAtomically and ReadWholeFile in a scratch folder for each test. Bytes written
 * come back unchanged, and a second write replaces the first whole. A refused replacement leaves
 * the old file and no ".tmp" file behind. Missing folders and files report failure. The fixture
 * makes a fresh folder, named after the running test, under the system temporary directory and
 * deletes it afterwards.
 */
#include "base/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / (std::string("tl_file_io_") + test->name());
    // Clearing first removes anything a crashed earlier run left, so each test starts from an
    // empty folder.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

// Passed to WriteFileAtomically as the replacing function; its false result makes the write fail,
// as the test below expects.
bool RefuseToReplace(const std::string&, const std::string&) { return false; }

TEST_F(FileIoTest, WritesBytesExactlyAndReadsThemBack) {
  // CR LF, a NUL, a lone LF, 0x1A and 0xFF are bytes a text-mode stream would alter or stop at;
  // the length 9 keeps the NUL inside the string.
  const std::string bytes("a\r\nb\0c\n\x1a\xff", 9);
  const std::string path = PathOf("list.ini");
  ASSERT_TRUE(WriteFileAtomically(path, bytes));
  EXPECT_EQ(ReadWholeFile(path), bytes);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(FileIoTest, ReplacesAnExistingFileWhole) {
  const std::string path = PathOf("list.ini");
  ASSERT_TRUE(WriteFileAtomically(path, std::string(100000, 'x')));
  ASSERT_TRUE(WriteFileAtomically(path, "short"));
  EXPECT_EQ(ReadWholeFile(path), "short");
}

TEST_F(FileIoTest, FailedReplaceKeepsThePreviousFileAndCleansUp) {
  const std::string path = PathOf("list.ini");
  ASSERT_TRUE(WriteFileAtomically(path, "old"));
  EXPECT_FALSE(WriteFileAtomically(path, "new", &RefuseToReplace));
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(FileIoTest, ReportsFilesThatCannotBeWrittenOrRead) {
  // The folder is never created, so writing there must fail and reading must give nullopt.
  const std::string inMissingFolder = PathOf("no such folder/list.ini");
  EXPECT_FALSE(WriteFileAtomically(inMissingFolder, "x"));
  EXPECT_EQ(ReadWholeFile(inMissingFolder), std::nullopt);
  EXPECT_EQ(ReadWholeFile(PathOf("missing.ini")), std::nullopt);
}

TEST_F(FileIoTest, EmptyFileReadsAsEmptyText) {
  const std::string path = PathOf("empty.ini");
  ASSERT_TRUE(WriteFileAtomically(path, ""));
  EXPECT_EQ(ReadWholeFile(path), std::string());
}

}  // namespace
