#include "app/settings_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

namespace app {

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
  char buffer[2048];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buffer, sizeof buffer,
                                     path_.c_str());
  return std::string(buffer, n);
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
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path_.c_str()))
    throw SettingsWriteError("Unable to write to " + path_);
}

void SettingsFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void SettingsFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace app
