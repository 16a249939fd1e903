#pragma once
// Entries of the real URL cache of the Wine prefix, made the way a browser makes them
// (CreateUrlCacheEntryA for the copy's name, the copy written, CommitUrlCacheEntryA), so that
// the player's cache scan finds them. Every cached movie is removed first, so a scan finds
// only what the test made; the test's own entries are removed again when the object goes.
#include <string>
#include <vector>

namespace testsupport {

class UrlCacheEntries {
 public:
  UrlCacheEntries();
  ~UrlCacheEntries();
  UrlCacheEntries(const UrlCacheEntries&) = delete;
  UrlCacheEntries& operator=(const UrlCacheEntries&) = delete;

  // An entry for `url` whose copy is a new file with `extension` (no dot); the copy's path, or
  // an empty text when the cache refused.
  std::string Add(const std::string& url, const char* extension);
  // An entry for `url` whose copy is `file` (written here; an existing copy is shared).
  bool Commit(const std::string& url, const std::string& file);

 private:
  std::vector<std::string> urls_;
};

}  // namespace testsupport
