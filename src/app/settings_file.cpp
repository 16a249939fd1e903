#include "app/settings_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace app {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The file's lines without their line ends. Nothing when the file exists but cannot be read;
// no lines when there is no file.
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) {
    errno = 0;
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe) {
      std::fclose(probe);
      return std::nullopt;  // there, but not readable (a folder, a read error)
    }
    if (errno != ENOENT) return std::nullopt;
    return std::vector<std::string>{};
  }
  std::string_view text = *bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The name of a "[section]" line, or nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (!line.starts_with('[')) return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for other lines.
std::optional<std::string_view> KeyName(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos || SectionName(line)) return std::nullopt;
  return Trim(line.substr(0, equals));
}

std::string_view ValueOf(std::string_view line) {
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

// The value as it goes into the file: quoted when blanks at its ends or quotes around it would
// otherwise be lost on reading.
std::string EncodeValue(std::string_view value) {
  value = value.substr(0, value.find_first_of("\r\n"));
  const bool needsQuotes =
      !value.empty() && (kBlanks.find(value.front()) != std::string_view::npos ||
                         kBlanks.find(value.back()) != std::string_view::npos ||
                         (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
  std::string encoded;
  if (needsQuotes) encoded += '"';
  encoded.append(value);
  if (needsQuotes) encoded += '"';
  return encoded;
}

// The line of `key` in `section`, or of the section's last line when the key is missing (the
// section's header when it is empty), or nothing when the section is missing.
struct Place {
  std::optional<size_t> sectionLast;
  std::optional<size_t> keyLine;
};

Place Find(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
  Place place;
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::optional<std::string_view> name = SectionName(lines[i])) {
      if (place.sectionLast) break;  // the first section of that name is the one
      inSection = EqualsNoCase(*name, section);
      if (inSection) place.sectionLast = i;
      continue;
    }
    if (!inSection) continue;
    if (!Trim(lines[i]).empty()) place.sectionLast = i;
    std::optional<std::string_view> name = KeyName(lines[i]);
    if (name && EqualsNoCase(*name, key)) {
      place.keyLine = i;
      break;
    }
  }
  return place;
}

}  // namespace

bool ParseProfileInteger(const std::string& text, int& value) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  long long v;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) v = std::strtoll(begin + 2, &end, 16);
  else v = std::strtoll(begin, &end, 10);
  if (end == begin || *end != '\0' || errno == ERANGE) return false;
  if (hex && (end == begin + 2 || text[2] == '-' || text[2] == '+')) return false;
  if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return false;
  value = static_cast<int>(static_cast<long long>(static_cast<int32_t>(v)));
  return true;
}

std::string SettingsFile::ReadString(const std::string& section, const std::string& key,
                                     const std::string& def) const {
  std::optional<std::vector<std::string>> lines = ReadLines(path_);
  if (!lines) return def;
  const Place place = Find(*lines, section, key);
  if (!place.keyLine) return def;
  return std::string(ValueOf((*lines)[*place.keyLine]));
}

int SettingsFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int value = def;
  if (!ParseProfileInteger(ReadString(section, key, ""), value)) return def;
  return value;
}

bool SettingsFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void SettingsFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // A file that is there but cannot be read is not replaced by one holding only this key.
  std::optional<std::vector<std::string>> lines = ReadLines(path_);
  if (!lines) throw SettingsWriteError("Unable to write to " + path_);
  const std::string entry = key + "=" + EncodeValue(value);
  const Place place = Find(*lines, section, key);
  if (place.keyLine) {
    (*lines)[*place.keyLine] = std::string(*KeyName((*lines)[*place.keyLine])) + "=" + EncodeValue(value);
  } else if (place.sectionLast) {
    lines->insert(lines->begin() + static_cast<std::ptrdiff_t>(*place.sectionLast + 1), entry);
  } else {
    lines->push_back("[" + section + "]");
    lines->push_back(entry);
  }
  std::string bytes;
  for (const std::string& line : *lines) bytes += line + "\r\n";
  if (!WriteFileAtomically(path_, bytes, replace_)) throw SettingsWriteError("Unable to write to " + path_);
}

void SettingsFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void SettingsFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace app
