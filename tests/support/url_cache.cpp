/*
 * Keeps WinINet URL cache entries for a test: construction deletes every entry whose local copy
 * ends in .swf, Add gets a copy name from the cache and hands it to Commit, and Commit writes the
 * copy and commits the entry, recording its address so that destruction deletes only the entries
 * this object made.
 */
#include "url_cache.h"

#include <windows.h>
#include <wininet.h>

namespace testsupport {

namespace {

bool EndsWithSwfNoCase(const char* path) {
  // A missing local name counts as no movie.
  const size_t n = path ? lstrlenA(path) : 0;
  return n >= 4 && lstrcmpiA(path + n - 4, ".swf") == 0;
}

// The addresses of every entry whose copy is a movie.
std::vector<std::string> CachedMovieUrls() {
  std::vector<std::string> urls;
  std::vector<char> buffer(64 * 1024);
  DWORD size = static_cast<DWORD>(buffer.size());
  auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data());
  HANDLE find = FindFirstUrlCacheEntryA(nullptr, entry, &size);
  if (!find) return urls;
  do {
    if (EndsWithSwfNoCase(entry->lpszLocalFileName)) urls.push_back(entry->lpszSourceUrlName);
    // The call writes the entry's size back, so the full buffer size is restored before each next
    // call.
    size = static_cast<DWORD>(buffer.size());
  } while (FindNextUrlCacheEntryA(find, entry, &size));
  FindCloseUrlCache(find);
  return urls;
}

}  // namespace

UrlCacheEntries::UrlCacheEntries() {
  for (const std::string& url : CachedMovieUrls()) DeleteUrlCacheEntryA(url.c_str());
}

UrlCacheEntries::~UrlCacheEntries() {
  for (const std::string& url : urls_) DeleteUrlCacheEntryA(url.c_str());
}

std::string UrlCacheEntries::Add(const std::string& url, const char* extension) {
  char file[MAX_PATH] = {};
  if (!CreateUrlCacheEntryA(url.c_str(), 0, extension, file, 0)) return {};
  return Commit(url, file) ? std::string(file) : std::string();
}

bool UrlCacheEntries::Commit(const std::string& url, const std::string& file) {
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // The copy holds only the three bytes FWS.
  WriteFile(h, "FWS", 3, &written, nullptr);
  CloseHandle(h);
  FILETIME none{};
  if (!CommitUrlCacheEntryA(url.c_str(), file.c_str(), none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr,
                            nullptr))
    return false;
  urls_.push_back(url);
  return true;
}

}  // namespace testsupport
