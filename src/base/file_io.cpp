/*
 * Reads a whole file and writes one atomically over C stdio, with FileHandle closing the file on
 * every early return. WriteFileAtomically writes and closes a sibling ".tmp" file, then hands both
 * paths to the replace function, and deletes the temporary file if either step fails.
 */
#include "base/file_io.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Writes and closes; only a successful close proves the bytes reached the file.
bool WriteAndClose(FileHandle file, std::string_view bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // release() passes the pointer to fclose here, so FileCloser cannot close it a second time; the
  // close result counts even when the write already failed.
  return std::fclose(file.release()) == 0 && written;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[16384];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
  // fread returns 0 both at end of file and on an error, and ferror tells the two apart, so a
  // failed read does not come back as a short file.
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

bool RenameOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, ReplaceFileFunction replace) {
  const std::string temporaryPath = path + ".tmp";
  // "wb" truncates any temporary file of that name left over from an earlier run.
  FileHandle file(std::fopen(temporaryPath.c_str(), "wb"));
  if (!file) return false;
  if (WriteAndClose(std::move(file), bytes) && replace(temporaryPath, path)) return true;
  std::remove(temporaryPath.c_str());
  return false;
}
