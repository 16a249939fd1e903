#pragma once
// The settings file: a Windows profile (INI) file, every read and write going straight to the
// file through the profile functions, nothing cached.
#include <stdexcept>
#include <string>

namespace app {

// A write that the system refused; the message names the file.
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SettingsFile {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // Up to 2047 characters; a missing key gives the default.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal, or hexadecimal after "0x"; a missing key or a value that is not a number gives the default.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // Any non-zero integer is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Each raises SettingsWriteError ("Unable to write to <path>") when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  std::string path_;
};

// Parses a profile integer as the settings file reads it; false when it is not a number.
bool ParseProfileInteger(const std::string& text, int& value);

}  // namespace app
