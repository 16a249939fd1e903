/*
 * Exercises the drop-data readers on hand-built byte blocks: file-drop lists in single-byte and
 * UTF-16 form, name runs, shortcut-file text, group descriptors and the name helpers. The helpers
 * lay those blocks out as the readers expect. DropHeader writes a 20-byte header whose first word
 * is the offset of the name list and whose last word marks a UTF-16 list. Utf16Bytes writes code
 * units low byte first. Each test checks well-formed blocks and also blocks that are cut short,
 * wrongly offset or unterminated, expecting the readers to return only what the bytes hold.
 */
#include "playlist/drop_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace drop_data;
using namespace std::string_literals;

namespace {

// Little-endian: byte i holds bits 8*i to 8*i+7, so U32(20) gives the bytes 14 00 00 00.
std::string U32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Five 32-bit words make 20 bytes, so an offset of 20 points just past the header; the middle
// three words stay zero and the fifth is 1 only for a UTF-16 list.
std::string DropHeader(std::uint32_t offset, bool wide) {
  return U32(offset) + U32(0) + U32(0) + U32(0) + U32(wide ? 1 : 0);
}

// Each code unit becomes its low byte then its high byte, so u"m" gives 6D 00.
std::string Utf16Bytes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Keeps only the single-byte form of each name, so a whole list can be compared in one
// expectation.
std::vector<std::string> Ansi(const std::vector<Name>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(n.ansi);
  return out;
}

}  // namespace

TEST(DropData, FileDropAnsiListKeepsOrderAndBytes) {
  // Each name ends in a NUL and one more NUL ends the list; the s suffix keeps those embedded NULs
  // in the string.
  std::string block = DropHeader(20, false) + "C:\\b.swf\0C:\\\xd6\xd0\\a.swf\0\0"s;
  auto names = ReadFileDrop(block);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_FALSE(names[0].wide);
  EXPECT_EQ(Ansi(names), (std::vector<std::string>{"C:\\b.swf", "C:\\\xd6\xd0\\a.swf"}));
}

TEST(DropData, FileDropWideListGivesUtf16Names) {
  // The offset of 24 skips the four "pad!" bytes after the header, which shows the reader follows
  // the offset rather than assuming the list starts at byte 20.
  std::string block = DropHeader(24, true) + "pad!"s + Utf16Bytes(u"C:\\x.swf") + "\0\0"s +
                      Utf16Bytes(u"D:\\\u00e9") + "\0\0\0\0"s;
  auto names = ReadFileDrop(block);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].wide);
  EXPECT_EQ(names[0].utf16, u"C:\\x.swf");
  EXPECT_EQ(names[1].utf16, u"D:\\\u00e9");
}

TEST(DropData, MalformedFileDropBlocksReadWhatTheyHoldAndNoMore) {
  struct Case {
    const char* what;
    std::string block;
    size_t names;
  };
  // In single-byte form "a\0b" still yields two names, the last ending at the end of the block; in
  // UTF-16 form "a\0" is one code unit and the odd "b" byte is dropped, giving one name.
  const Case cases[] = {
      {"header cut short", "\x14\0\0\0"s, 0},
      {"offset past the end", DropHeader(400, false) + "a\0\0"s, 0},
      {"offset inside the header", DropHeader(4, false) + "a\0\0"s, 0},
      {"empty list", DropHeader(20, false) + "\0"s, 0},
      {"list without its final terminator", DropHeader(20, false) + "a\0b"s, 2},
      {"wide list with an odd last byte", DropHeader(20, true) + "a\0b"s, 1},
      {"offset exactly at the end", DropHeader(20, false), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadFileDrop(c.block).size(), c.names) << c.what;
}

TEST(DropData, NameMapRunsReadInBothForms) {
  // ReadNameRun takes the bytes, a start offset and the UTF-16 flag; a start of 9 in a three-byte
  // text gives an empty list.
  EXPECT_EQ(Ansi(ReadNameRun("one\0two\0\0"s, 0, false)), (std::vector<std::string>{"one", "two"}));
  auto wide = ReadNameRun(Utf16Bytes(u"m") + "\0\0\0\0"s, 0, true);
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].utf16, u"m");
  EXPECT_TRUE(ReadNameRun("abc", 9, false).empty());
}

TEST(DropData, ShortcutContentsGiveTheAddressAfterUrlEquals) {
  EXPECT_EQ(AddressFromShortcutContents("[InternetShortcut]\r\nURL=http://a.example/m.swf\r\nX=1\r\n"),
            "http://a.example/m.swf");
  // The key matches without regard to case, and a NUL ends the address, so the later "URL=x" is
  // never read.
  EXPECT_EQ(AddressFromShortcutContents("url=http://b/\0junk URL=x"s), "http://b/");
  EXPECT_FALSE(AddressFromShortcutContents("[InternetShortcut]\r\nIcon=1\r\n").has_value());
  // Capped at 250 bytes, never splitting a two-byte character.
  std::string longAddress = "http://c/" + std::string(240, 'a') + "\xd6\xd0\xd6\xd0";
  // The address is 9 + 240 = 249 ASCII bytes followed by two two-byte characters, 253 bytes in
  // all; a 250-byte cut would keep only the first byte of the first character, so the result stops
  // at 249.
  std::string got = AddressFromShortcutContents("URL=" + longAddress).value();
  EXPECT_EQ(got, longAddress.substr(0, 249));
}

TEST(DropData, ShortcutFileTakesTheFirstUrlLineOfItsSection) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::string> address;
  };
  // The section name and the key match without regard to case, and only URL lines inside that
  // section count. The next section header ends the search, and a lone CR ends a line. An address
  // with no line break after it is still read.
  const Case cases[] = {
      {"plain", "[InternetShortcut]\r\nURL=http://a/x.swf\r\n", "http://a/x.swf"},
      {"case of section and key", "[internetshortcut]\nurl=http://a/\n", "http://a/"},
      {"other section first", "[Other]\r\nURL=http://no/\r\n[InternetShortcut]\r\nURL=http://yes/\r\n",
       "http://yes/"},
      {"first of two", "[InternetShortcut]\r\nURL=http://1/\r\nURL=http://2/\r\n", "http://1/"},
      {"section after", "[InternetShortcut]\r\nIcon=1\r\n[Next]\r\nURL=http://no/\r\n", std::nullopt},
      {"no section", "URL=http://no/\r\n", std::nullopt},
      {"no line break at end", "[InternetShortcut]\rURL=http://cr/", "http://cr/"},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressFromShortcutFile(c.text), c.address) << c.what;
}

TEST(DropData, GroupDescriptorGivesTheFirstFileName) {
  // A count of 1, then one 332-byte descriptor whose name starts at its byte 72; the 72 filler
  // bytes are 0x7f, so the name must be found by position.
  std::string block = U32(1) + std::string(72, '\x7f') + "\xd6\xd0 page.url"s;
  block.resize(4 + 332, '\0');
  EXPECT_EQ(FirstGroupDescriptorName(block), "\xd6\xd0 page.url");
  // 200 bytes cannot hold the 4 + 332 that one descriptor needs.
  EXPECT_FALSE(FirstGroupDescriptorName(block.substr(0, 200)).has_value());
  std::string none = U32(0) + std::string(332, 'a');
  // A count of zero gives no name even though descriptor bytes follow.
  EXPECT_FALSE(FirstGroupDescriptorName(none).has_value());
  std::string unterminated = U32(1) + std::string(72, '\0') + std::string(260, 'n');
  // A name that fills all 260 bytes with no NUL is returned whole.
  EXPECT_EQ(FirstGroupDescriptorName(unterminated)->size(), 260u);
}

TEST(DropData, NamesAndTitles) {
  // Only the last extension counts, its case is ignored, and a bare "url" with no dot is not an
  // extension.
  EXPECT_TRUE(HasUrlExtension("C:\\a\\Link.URL"));
  EXPECT_FALSE(HasUrlExtension("C:\\a\\Link.url.swf"));
  EXPECT_FALSE(HasUrlExtension("url"));
  EXPECT_EQ(WithoutLastFour("Page.url"), "Page");
  // Exactly four bytes are dropped, so ".url" leaves an empty title.
  EXPECT_EQ(WithoutLastFour(".url"), "");
  // 0x5C as the second byte of a two-byte character is not a separator.
  EXPECT_EQ(FileNamePart("C:\\dir\\\x95\x5c.url"), "\x95\x5c.url");
  // With no backslash the whole text is the file name.
  EXPECT_EQ(FileNamePart("noslash.url"), "noslash.url");
}
