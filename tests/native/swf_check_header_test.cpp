// CheckSwfHeader: the structural check behind the playlist's hints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "swf/format/check_swf_header.h"
#include "swf_fixture.h"

namespace {

using swftest::Bytes;

// An uncompressed movie of stage width xmax twips (which sets the rectangle's first byte),
// ending with ShowFrame and End (40 00 00 00).
Bytes movie(std::int32_t xmax) {
  swftest::SwfBuilder b;
  b.xmax = xmax;
  b.background(0, 0, 0).tag(2, Bytes(20, 0)).showFrame().end();
  return b.fws();
}

Bytes with(Bytes f, std::size_t pos, std::uint8_t value) {
  f[pos] = value;
  return f;
}

class SwfCheckHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("swf_check_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The answer for these bytes, which must be the same in memory and from a file.
  bool check(const Bytes& bytes) {
    const std::filesystem::path file = dir_ / "movie.swf";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    bool fromFile = swf::CheckSwfHeader(file.string());
    bool fromBytes = swf::CheckSwfHeaderBytes(bytes);
    EXPECT_EQ(fromFile, fromBytes);
    return fromFile;
  }

  std::filesystem::path dir_;
};

TEST_F(SwfCheckHeaderTest, Cases) {
  const Bytes base = movie(11000);  // 15-bit fields: rectangle byte 0x78
  ASSERT_EQ(base[8], 0x78);
  ASSERT_EQ(Bytes(base.end() - 4, base.end()), (Bytes{0x40, 0, 0, 0}));
  const Bytes wide = movie(40000);  // 17-bit fields: 0x88, then 9 rectangle bytes
  ASSERT_EQ(wide[8], 0x88);
  const std::size_t n = base.size();

  Bytes lengthOff = base;
  swftest::setLength(lengthOff, static_cast<std::uint32_t>(n + 1));
  Bytes cws = swftest::SwfBuilder::cwsOf(base);  // FileLength is the uncompressed length
  Bytes zws = with(base, 0, 'Z');
  // Rectangle byte 0x50 (10-bit fields): the check reads 9 + 5 + 9 = 23 bytes, so the last four
  // must start beyond offset 23.
  Bytes tight = {'F', 'W', 'S', 5, 0, 0, 0, 0, 0x50};
  tight.resize(28, 0);
  tight[24] = 0x40;
  swftest::setLength(tight, 28);
  Bytes tooTight(tight.begin(), tight.begin() + 23);  // 27 bytes: last four start at 23
  tooTight.insert(tooTight.end(), {0x40, 0, 0, 0});
  swftest::setLength(tooTight, 27);

  struct Case {
    const char* name;
    Bytes bytes;
    bool pass;
  };
  const std::vector<Case> cases{
      {"plain movie, 0x78, 40 00 00 00", base, true},
      {"last byte changed", with(base, n - 1, 0x77), true},
      {"fourth-last byte changed", with(base, n - 4, 0x41), false},
      {"rectangle byte 0x88 with 9 bytes behind", wide, true},
      {"first letter C, length = size", with(base, 0, 'C'), true},
      {"CWS (length = uncompressed size)", cws, false},
      {"ZWS", zws, false},
      {"length field off by one", lengthOff, false},
      {"second letter wrong", with(base, 1, 'X'), false},
      {"rectangle byte 0x48", with(base, 8, 0x48), false},
      {"rectangle byte 0x90", with(base, 8, 0x90), false},
      {"rectangle byte 0x7C", with(base, 8, 0x7C), false},
      {"last four just beyond the head", tight, true},
      {"last four right at the head's end", tooTight, false},
      {"empty", {}, false},
      {"signature only", {'F', 'W', 'S'}, false},
      {"header only", {'F', 'W', 'S', 8, 8, 0, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.bytes), c.pass) << c.name;
}

TEST_F(SwfCheckHeaderTest, UnopenablePathsFail) {
  EXPECT_FALSE(swf::CheckSwfHeader((dir_ / "missing.swf").string()));
  EXPECT_FALSE(swf::CheckSwfHeader(dir_.string()));  // a folder
  EXPECT_FALSE(swf::CheckSwfHeader(""));
}

}  // namespace
