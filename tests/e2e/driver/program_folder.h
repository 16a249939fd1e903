#pragma once
// A fresh program folder per test: a copy of tlflash.exe (and demo.swf when asked for) in a
// new temporary folder, so each test has its own "tlflash.ini" and "zarozoz2.ini" beside the
// executable. The folder and everything in it is removed when the object goes away.
#include <map>
#include <optional>
#include <string>

namespace tldriver {

// A whole file's bytes, or nullopt when it cannot be read; and a whole file written anew.
std::optional<std::string> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// The folder of the running test program, where the build puts tlflash.exe and demo.swf;
// ends in a backslash.
std::string BuildBinFolder();

class ProgramFolder {
 public:
  enum class Demo { kWithout, kWith };
  // ok() tells whether the folder was made and the files copied.
  explicit ProgramFolder(Demo demo = Demo::kWithout);
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  ~ProgramFolder();

  bool ok() const { return ok_; }
  // The folder, ending in a backslash.
  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + name; }
  std::string exe_path() const { return PathOf("tlflash.exe"); }

  bool Exists(const std::string& name) const;
  std::optional<std::string> Read(const std::string& name) const { return ReadFileBytes(PathOf(name)); }
  bool Write(const std::string& name, const std::string& bytes) const { return WriteFileBytes(PathOf(name), bytes); }

 private:
  std::string path_;
  bool ok_ = false;
};

// A profile (INI) file as the profile functions see it: section -> key -> value.
using IniContents = std::map<std::string, std::map<std::string, std::string>>;
IniContents ReadIniFile(const std::string& path);
// One value, or nullopt when the key is missing.
std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section, const std::string& key);

}  // namespace tldriver
