// libFuzzer target over the settings file reader: the input's first three bytes give the
// lengths of a section name, a key and a value, which follow; the rest is the file. Reads the
// key as text, integer and flag, then writes the value and traps when reading it back does not
// give what was written, or when the rewrite loses another key's value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/settings_file.h"
#include "base/text.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// Names from a small alphabet of either case, so they often meet names in the file.
std::string nameFrom(std::string_view bytes) {
  static constexpr std::string_view kAlphabet = "aAbBxX01_.-";
  std::string name;
  for (char c : bytes) name += kAlphabet[static_cast<unsigned char>(c) % kAlphabet.size()];
  return name;
}

const std::string& filePath() {
  // In memory where the system offers it: every run writes the file twice.
  const std::filesystem::path folder =
      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  static const std::string path = (folder / ("fuzz_settings_" + std::to_string(getpid()) + ".ini")).string();
  static const struct Remover {
    ~Remover() { std::remove(path.c_str()); }
  } remover;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t sectionLength = 1 + data[0] % 8, keyLength = 1 + data[1] % 8, valueLength = data[2] % 16;
  if (size < 3 + sectionLength + keyLength + valueLength) return 0;
  const std::string section = nameFrom(input.substr(3, sectionLength));
  const std::string key = nameFrom(input.substr(3 + sectionLength, keyLength));
  const std::string value(input.substr(3 + sectionLength + keyLength, valueLength));
  const std::string_view text = input.substr(3 + sectionLength + keyLength + valueLength);
  {
    std::ofstream out(filePath(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  app::SettingsFile settings(filePath());
  settings.ReadInteger(section, key, 7);
  settings.ReadBool(section, key, true);
  const std::string other = settings.ReadString("other", "k", "<none>");
  settings.WriteString(section, key, value);
  // A value ends at a line break, which the file cannot hold.
  require(settings.ReadString(section, key, "<none>") == value.substr(0, value.find_first_of("\r\n")));
  if (!EqualsNoCase(section, "other") || !EqualsNoCase(key, "k")) require(settings.ReadString("other", "k", "<none>") == other);
  return 0;
}
