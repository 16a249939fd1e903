#pragma once
// The settings file: an INI file in the format of the Windows profile functions ("[section]"
// lines, "key=value" lines, CR LF), read and written by our own code so that every byte of a
// value comes back as it was written (the profile functions drop a lone lead byte at the very
// end of a value). Every read and write goes straight to the file, nothing is cached; each
// write rewrites the whole file through a temporary file that then replaces it, so a failed
// write leaves the previous file as it was.
#include <stdexcept>
#include <string>

#include "base/file_io.h"

namespace app {

// A write that failed; the message names the file.
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SettingsFile {
 public:
  // `replace` moves the written temporary file over the settings file (the Windows build passes
  // a replacing move: the C runtime's rename does not replace).
  explicit SettingsFile(std::string path, ReplaceFileFunction replace = &RenameOver)
      : path_(std::move(path)), replace_(replace) {}
  const std::string& Path() const { return path_; }

  // The value as written, every byte; a missing key or file gives the default. Section and key
  // names match without regard to letter case; blanks around a value, and one pair of quotes
  // around all of it, are not part of it.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // Decimal, or hexadecimal after "0x"; a missing key or a value that is not a number gives the default.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // Any non-zero integer is true.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Each raises SettingsWriteError ("Unable to write to <path>") when the file cannot be read
  // back or written. A value ends at a line break, which the format cannot hold.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  std::string path_;
  ReplaceFileFunction replace_;
};

// Parses a profile integer as the settings file reads it; false when it is not a number.
bool ParseProfileInteger(const std::string& text, int& value);

}  // namespace app
