/*
 * Parses drag and clipboard blocks as plain bytes: little-endian numbers, zero-terminated name
 * runs, shortcut text and group descriptors. Each public function takes a view over the whole
 * block and checks its size before reading any fixed offset. A short block gives an empty list,
 * empty text or nullopt. The helpers in the unnamed namespace do the byte and line work these
 * functions share.
 */
#include "playlist/drop_data.h"

#include "base/text.h"

namespace drop_data {

namespace {

constexpr size_t kDropFilesHeaderSize = 20;     // pFiles, pt (x, y), fNC, fWide
constexpr size_t kGroupDescriptorCountSize = 4;  // cItems
constexpr size_t kDescriptorNameOffset = 72;     // flags, clsid, size, point, attributes, 3 times, 2 sizes
constexpr size_t kDescriptorNameLength = 260;
constexpr size_t kMaxShortcutAddress = 250;

// Little-endian: bytes 01 00 00 00 at the offset give 1. The caller must first check that four
// bytes follow the offset.
std::uint32_t ReadU32(std::string_view block, size_t offset) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(block[offset + static_cast<size_t>(i)]);
  return v;
}

// The line that starts at `pos`, without its line break.
std::string_view LineAt(std::string_view text, size_t pos) {
  // A line ends at CR or LF; with neither, it runs to the end of the text, and a position at the
  // very end gives an empty line.
  size_t end = text.find_first_of("\r\n", pos);
  return text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// At most `limit` bytes of `text`, never cutting a two-byte character in half.
std::string WholeCharsUpTo(std::string_view text, size_t limit) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t len = GbkCharLength(text, pos);
    // A character that would cross the limit is left out whole: with limit 250 and a two-byte
    // character starting at 249, 249 bytes are kept.
    if (pos + len > limit) break;
    pos += len;
  }
  return std::string(text.substr(0, pos));
}

}  // namespace

std::vector<Name> ReadNameRun(std::string_view block, size_t offset, bool wide) {
  std::vector<Name> names;
  if (offset > block.size()) return names;
  size_t pos = offset;
  while (pos < block.size()) {
    Name name;
    name.wide = wide;
    if (wide) {
      // Units are little-endian byte pairs; a name ends at a zero unit, or at the block's end
      // without one.
      while (pos + 1 < block.size()) {
        char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(block[pos]) |
                                              (static_cast<unsigned char>(block[pos + 1]) << 8));
        pos += 2;
        if (unit == 0) break;
        name.utf16.push_back(unit);
      }
      // A single leftover byte cannot form a unit, so the walk jumps to the end and stops.
      if (pos + 1 >= block.size() && pos < block.size()) pos = block.size();  // an odd last byte
      if (name.utf16.empty()) break;
    } else {
      size_t end = block.find('\0', pos);
      if (end == std::string_view::npos) end = block.size();
      name.ansi.assign(block.substr(pos, end - pos));
      // With no zero, the rest of the block is the last name and pos passes the end, which ends
      // the loop.
      pos = end + 1;
      if (name.ansi.empty()) break;
    }
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<Name> ReadFileDrop(std::string_view block) {
  if (block.size() < kDropFilesHeaderSize) return {};
  std::uint32_t listOffset = ReadU32(block, 0);
  // The list offset sits at byte 0 of the header and the wide flag at byte 16.
  bool wide = ReadU32(block, 16) != 0;
  if (listOffset < kDropFilesHeaderSize || listOffset > block.size()) return {};
  return ReadNameRun(block, listOffset, wide);
}

std::string TextUpToZero(std::string_view block) {
  size_t end = block.find('\0');
  return std::string(block.substr(0, end));
}

std::optional<std::string> AddressFromShortcutContents(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // The text was first cut at its first zero; the address runs from just after the four key
  // characters to the end of that line.
  size_t at = FindTextNoCase(text, "URL=");
  if (at == std::string_view::npos) return std::nullopt;
  return WholeCharsUpTo(LineAt(text, at + 4), kMaxShortcutAddress);
}

std::optional<std::string> AddressFromShortcutFile(std::string_view text) {
  bool inSection = false;
  size_t pos = 0;
  while (pos < text.size()) {
    std::string_view line = LineAt(text, pos);
    pos += line.size();
    // CRLF, a lone LF or a lone CR each end one line.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    std::string_view trimmed = Trim(line);
    if (!trimmed.empty() && trimmed.front() == '[') {
      size_t close = trimmed.find(']');
      // A header line with no ']' leaves the section, and so does any other section name.
      inSection = close != std::string_view::npos && EqualsNoCase(trimmed.substr(1, close - 1), "InternetShortcut");
    } else if (inSection) {
      size_t eq = line.find('=');  // '=' is never the second byte of a GBK character
      if (eq != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, eq)), "URL"))
        return std::string(line.substr(eq + 1));
    }
  }
  return std::nullopt;
}

std::optional<std::string> FirstGroupDescriptorName(std::string_view block) {
  // The name starts at byte 76: a four-byte count, then 72 bytes of descriptor fields before the
  // name.
  const size_t nameStart = kGroupDescriptorCountSize + kDescriptorNameOffset;
  if (block.size() < nameStart + kDescriptorNameLength) return std::nullopt;
  if (ReadU32(block, 0) == 0) return std::nullopt;
  return TextUpToZero(block.substr(nameStart, kDescriptorNameLength));
}

bool HasUrlExtension(std::string_view path) {
  return path.size() >= 4 && EqualsNoCase(path.substr(path.size() - 4), ".url");
}

std::string WithoutLastFour(std::string_view name) {
  // "a.swf" gives "a"; a name of four characters or fewer gives empty.
  return name.size() > 4 ? std::string(name.substr(0, name.size() - 4)) : std::string();
}

std::string FileNamePart(std::string_view path) {
  size_t slash = FindLastOfChars(path, "\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace drop_data
