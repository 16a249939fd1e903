/*
 * Gives each test a private temporary folder holding a copy of the built player, and optionally
 * the demo movie, and deletes the whole tree in the destructor. Beside that it reads and writes
 * whole files, and reads profile files through the Windows profile functions. ReadNulList grows a
 * buffer until a NUL-separated list fits, SplitNulList cuts that list into names, and ReadIniFile
 * turns each section's lines into a key-to-value map.
 */
#include "program_folder.h"

#include <windows.h>

#include <atomic>
#include <vector>

namespace tldriver {

namespace {

// Keeps the trailing separator. With no separator, find_last_of gives npos, npos + 1 wraps to 0,
// and the result is empty.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

std::string MakeUniqueTempFolder() {
  static std::atomic<unsigned> counter{0};
  char temp[MAX_PATH] = {};
  if (!GetTempPathA(MAX_PATH, temp)) return {};
  // The process id, the tick count and a counter shared by all calls keep names apart within a
  // run. A name that already exists makes CreateDirectoryA fail, and the next attempt builds
  // another, up to 100 times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = std::string(temp) + "tlflash-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount()) + "-" + std::to_string(counter++);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) return candidate + "\\";
  }
  return {};
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA entry{};
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = folder + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Subfolders are emptied first, because RemoveDirectoryA only removes an empty folder.
        RemoveTree(full + "\\");
      } else {
        // Resetting the attributes lets DeleteFileA remove a file that is marked read-only.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
}

// Splits the double-NUL-terminated lists the profile functions return.
std::vector<std::string> SplitNulList(const std::vector<char>& buffer, DWORD length) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (buffer[i] != '\0') continue;
    // Empty runs are skipped, so the closing double NUL adds no entry. For example, a NUL bc NUL
    // NUL with length 6 gives a and bc.
    if (i > start) parts.emplace_back(buffer.data() + start, i - start);
    start = i + 1;
  }
  return parts;
}

// Profile functions report truncation by returning size - 2; grow until the whole list fits.
template <typename Call>
std::vector<std::string> ReadNulList(Call call) {
  for (DWORD size = 4096;; size *= 4) {
    std::vector<char> buffer(size, '\0');
    const DWORD length = call(buffer.data(), size);
    // Sizes run 4096, 16384, 65536 and so on up to 1 << 24, at which point the list is split as it
    // stands.
    if (length < size - 2 || size >= (1u << 24)) return SplitNulList(buffer, length);
  }
}

}  // namespace

std::string BuildBinFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return FolderOf(path);
}

ProgramFolder::ProgramFolder(Demo demo) : path_(MakeUniqueTempFolder()) {
  if (path_.empty()) return;
  const std::string bin = BuildBinFolder();
  // TRUE makes the copy fail if the target already exists. ok_ stays false if the folder could not
  // be made or either copy fails.
  ok_ = CopyFileA((bin + "tlflash.exe").c_str(), exe_path().c_str(), TRUE) != 0;
  if (ok_ && demo == Demo::kWith) ok_ = CopyFileA((bin + "demo.swf").c_str(), PathOf("demo.swf").c_str(), TRUE) != 0;
}

ProgramFolder::~ProgramFolder() {
  if (!path_.empty()) RemoveTree(path_);
}

bool ProgramFolder::Exists(const std::string& name) const {
  const DWORD attributes = GetFileAttributesA(PathOf(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  // Sharing read and write lets the file be opened while another process still has it open for
  // writing.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  DWORD got = 0;
  bool failed = false;
  while (true) {
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      failed = true;
      break;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  CloseHandle(file);
  // A failed read gives nullopt, never the bytes read up to that point.
  if (failed) return std::nullopt;
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

IniContents ReadIniFile(const std::string& path) {
  IniContents contents;
  const auto sections = ReadNulList(
      [&](char* buffer, DWORD size) { return GetPrivateProfileSectionNamesA(buffer, size, path.c_str()); });
  for (const std::string& section : sections) {
    auto& keys = contents[section];
    const auto lines = ReadNulList(
        [&](char* buffer, DWORD size) { return GetPrivateProfileSectionA(section.c_str(), buffer, size, path.c_str()); });
    for (const std::string& line : lines) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos) {
        // A line without = becomes a key with an empty value. In a=b=c the first = splits it into
        // key a and value b=c, and a later duplicate key overwrites the earlier one.
        keys[line];
      } else {
        keys[line.substr(0, equals)] = line.substr(equals + 1);
      }
    }
  }
  return contents;
}

std::optional<std::string> ReadIniValue(const std::string& path, const std::string& section, const std::string& key) {
  // A default no real value can hold tells a missing key from an empty one.
  constexpr char kMissing[] = "\x01missing\x01";
  std::vector<char> buffer(4096, '\0');
  GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing, buffer.data(), static_cast<DWORD>(buffer.size()),
                           path.c_str());
  std::string value = buffer.data();
  if (value == kMissing) return std::nullopt;
  return value;
}

}  // namespace tldriver
