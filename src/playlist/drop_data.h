#pragma once
// Reading the blocks a drag source hands over: the file-drop list, link text, the text of an
// Internet shortcut, the first name of a file group descriptor and a file-name map. The
// layouts are the system's published ones, read here from plain bytes: every offset and length
// is checked against the block, and a block that does not hold what it claims reads as empty.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drop_data {

// A name from a block: ANSI bytes, or UTF-16 units when the block was wide. The Windows side
// turns wide names into ANSI and refuses those the code page cannot hold.
struct Name {
  bool wide = false;
  std::string ansi;
  std::u16string utf16;
};

// A run of zero-terminated names ended by an empty one (or by the end of the block).
std::vector<Name> ReadNameRun(std::string_view block, size_t offset, bool wide);

// The file-drop block: a header that gives the offset of the list and whether it is wide,
// then the list. A header that does not fit, or an offset outside the block, gives no names.
std::vector<Name> ReadFileDrop(std::string_view block);

// Link text as a source hands it over: the bytes up to the first zero, at most the block.
std::string TextUpToZero(std::string_view block);

// The address after "URL=" in the text of an Internet shortcut (key compared ignoring case),
// up to the end of its line, at most 250 characters; nullopt when there is none.
std::optional<std::string> AddressFromShortcutContents(std::string_view text);

// The value of the first "URL=" line (key ignoring case) inside the "[InternetShortcut]"
// section (ignoring case) of an Internet shortcut file; nullopt when there is none.
std::optional<std::string> AddressFromShortcutFile(std::string_view text);

// The file name of the first descriptor of an ANSI file group descriptor block; nullopt when
// the block holds no whole first descriptor.
std::optional<std::string> FirstGroupDescriptorName(std::string_view block);

// True when `path` ends in ".url", ignoring case.
bool HasUrlExtension(std::string_view path);

// A file name without its last four characters (its ".xxx" extension), as titles are shown;
// empty when the name is shorter.
std::string WithoutLastFour(std::string_view name);

// The final component of a path (after the last '\' or '/'), for GBK text: a trail byte that
// equals '\' is not a separator.
std::string FileNamePart(std::string_view path);

}  // namespace drop_data
