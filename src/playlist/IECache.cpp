/*
 * Walks the WinINet URL cache one record at a time, copying each into a TEntryInfo that owners
 * read through Entry(). FindFirstEntry opens the enumeration, trying the extended call before the
 * plain one, and FindNextEntry continues with whichever opened it. FindEntries drives both and
 * raises OnEntry after each record. Every read uses ReadRecord's size-then-read protocol into a
 * fresh buffer. The handle in enumeration_ lives until CloseEnumeration, which a new first call,
 * the end of FindEntries and the destructor all run.
 */
#include "playlist/IECache.h"

#include <memory>
#include <vector>

namespace {

// A cache entry record is a few addresses and a header text; anything larger is not one.
constexpr DWORD kMaxRecord = 1024 * 1024;

const char* PatternText(TSearchPattern pattern) {
  switch (pattern) {
    case TSearchPattern::spAll: return nullptr;
    case TSearchPattern::spCookies: return "Cookie:";
    case TSearchPattern::spHistory: return "Visited:";
    case TSearchPattern::spUrl: return "";
  }
  return nullptr;
}

// Converts the UTC file time to local time, then to a day count with the time of day as a
// fraction; if any step fails, the result is 0.
double ToDateTime(const FILETIME& time) {
  FILETIME local{};
  SYSTEMTIME st{};
  double value = 0;
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &st) ||
      !DateTimeFromParts(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, value))
    return 0;
  return value;
}

std::string Text(const char* p) { return p ? std::string(p) : std::string(); }

// The two-step protocol: ask with no buffer for the size, then read into a buffer of that
// size. `call` makes one call with the buffer and size given; it returns success.
template <typename Call>
DWORD ReadRecord(Call call, std::vector<char>& buffer) {
  DWORD size = 0;
  if (call(nullptr, &size)) return ERROR_INSUFFICIENT_BUFFER;  // no record fits in nothing
  DWORD error = GetLastError();
  if (error != ERROR_INSUFFICIENT_BUFFER) return error;
  // A size below the fixed record header or above kMaxRecord is refused, so the later cast of the
  // buffer to a record never reads past its end.
  if (size < sizeof(INTERNET_CACHE_ENTRY_INFOA) || size > kMaxRecord) return ERROR_INVALID_DATA;
  buffer.assign(size, '\0');
  if (!call(reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data()), &size)) return GetLastError();
  return ERROR_SUCCESS;
}

}  // namespace

TIECache::TIECache() {
  using O = TFilterOption;
  // Stable, sparse and OCX entries are left out; the six flags OR together to 0x300035.
  SetFilterOptions({O::NORMAL_ENTRY, O::STICKY_ENTRY, O::COOKIE_ENTRY, O::URLHISTORY_ENTRY, O::TRACK_OFFLINE_ENTRY,
                    O::TRACK_ONLINE_ENTRY});
}

TIECache::~TIECache() { CloseEnumeration(); }

void TIECache::SetFilterOptions(std::set<TFilterOption> options) {
  options_ = std::move(options);
  filter_ = 0;
  for (TFilterOption o : options_) filter_ |= FilterFlag(o);
}

bool TIECache::LibraryFound() {
  // Only a yes is remembered; after a failed check, the next call loads and probes again.
  if (libraryFound_) return true;
  HMODULE wininet = LoadLibraryA("wininet.dll");
  if (!wininet) return false;
  libraryFound_ = true;
  for (const char* name : {"FindFirstUrlCacheGroup", "FindNextUrlCacheGroup", "GetUrlCacheGroupAttributeA",
                           "SetUrlCacheGroupAttributeA", "FindFirstUrlCacheEntryExA"})
    libraryFound_ = libraryFound_ && GetProcAddress(wininet, name) != nullptr;
  // The program imports wininet.dll itself, so the library stays loaded either way.
  FreeLibrary(wininet);
  return libraryFound_;
}

void TIECache::FindEntries(std::int64_t groupId) {
  if (!LibraryFound()) return;
  // A handler may set cancel_ through its reference, which stops the walk before the next record
  // is read.
  cancel_ = false;
  DWORD result = FindFirstEntry(groupId);
  if (result == ERROR_SUCCESS && OnEntry) OnEntry(*this, cancel_);
  while (result == ERROR_SUCCESS && !cancel_) {
    result = FindNextEntry();
    if (result == ERROR_SUCCESS && OnEntry) OnEntry(*this, cancel_);
  }
  // Reached on cancel, at the end of the cache and on error alike, so no handle outlives the walk.
  CloseEnumeration();
}

DWORD TIECache::FindFirstEntry(std::int64_t groupId) {
  if (!LibraryFound()) return ERROR_FILE_NOT_FOUND;
  CloseEnumeration();
  const char* pattern = PatternText(SearchPattern);
  std::vector<char> buffer;
  extended_ = true;
  DWORD result = ReadRecord(
      [&](INTERNET_CACHE_ENTRY_INFOA* record, DWORD* size) {
        HANDLE h = FindFirstUrlCacheEntryExA(pattern, 0, filter_, static_cast<GROUPID>(groupId), record, size,
                                             nullptr, nullptr, nullptr);
        // Only the call that filled a real buffer keeps its handle; a handle opened by the size
        // probe is closed at once.
        if (h && record) enumeration_ = h;
        else if (h) FindCloseUrlCache(h);
        return h != nullptr;
      },
      buffer);
  // Some systems (Wine among them) carry the extended call as a stub that fails at once without
  // a size; the plain enumeration walks the same cache there.
  if (result != ERROR_SUCCESS && result != ERROR_NO_MORE_ITEMS && !enumeration_) {
    // Reached only when the extended call kept no handle and did not report ERROR_NO_MORE_ITEMS;
    // extended_ then tells FindNextEntry which next function to use.
    extended_ = false;
    result = ReadRecord(
        [&](INTERNET_CACHE_ENTRY_INFOA* record, DWORD* size) {
          HANDLE h = FindFirstUrlCacheEntryA(pattern, record, size);
          if (h && record) enumeration_ = h;
          else if (h) FindCloseUrlCache(h);
          return h != nullptr;
        },
        buffer);
  }
  if (result == ERROR_SUCCESS) CopyEntry(*reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data()));
  return result;
}

DWORD TIECache::FindNextEntry() {
  if (!LibraryFound()) return ERROR_FILE_NOT_FOUND;
  if (!enumeration_) return ERROR_INVALID_HANDLE;
  std::vector<char> buffer;
  DWORD result = ReadRecord(
      [&](INTERNET_CACHE_ENTRY_INFOA* record, DWORD* size) {
        // The next call must belong to the same family as the call that opened the handle, which
        // extended_ recorded.
        return extended_ ? FindNextUrlCacheEntryExA(enumeration_, record, size, nullptr, nullptr, nullptr) != FALSE
                         : FindNextUrlCacheEntryA(enumeration_, record, size) != FALSE;
      },
      buffer);
  if (result == ERROR_SUCCESS) CopyEntry(*reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data()));
  return result;
}

void TIECache::CloseEnumeration() {
  if (enumeration_) FindCloseUrlCache(enumeration_);
  enumeration_ = nullptr;
}

void TIECache::CopyEntry(const INTERNET_CACHE_ENTRY_INFOA& record) {
  entry_.SourceUrlName = Text(record.lpszSourceUrlName);
  entry_.LocalFileName = Text(record.lpszLocalFileName);
  entry_.EntryType = record.CacheEntryType;
  entry_.UseCount = record.dwUseCount;
  entry_.HitRate = record.dwHitRate;
  entry_.Size = static_cast<std::int32_t>(record.dwSizeLow);
  entry_.LastModified = ToDateTime(record.LastModifiedTime);
  entry_.ExpireTime = ToDateTime(record.ExpireTime);
  entry_.LastAccess = ToDateTime(record.LastAccessTime);
  entry_.LastSync = ToDateTime(record.LastSyncTime);
  // The header is copied by its stated length and may hold zeros; one trailing zero, if present,
  // is dropped next.
  entry_.HeaderInfo = record.lpHeaderInfo ? std::string(record.lpHeaderInfo, record.dwHeaderInfoSize) : std::string();
  if (!entry_.HeaderInfo.empty() && entry_.HeaderInfo.back() == '\0') entry_.HeaderInfo.pop_back();
  entry_.FileExtension = Text(record.lpszFileExtension);
  entry_.ExemptDelta = record.dwExemptDelta;
}
