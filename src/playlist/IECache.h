#pragma once
// Walks the browser's URL cache through WinINet and reports each entry to its owner.
#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "playlist/ie_cache_values.h"

enum class TSearchPattern { spAll, spCookies, spHistory, spUrl };

struct TEntryInfo {
  std::string SourceUrlName;
  std::string LocalFileName;
  std::uint32_t EntryType = 0;
  std::uint32_t UseCount = 0;
  std::uint32_t HitRate = 0;
  std::int32_t Size = 0;
  double LastModified = 0;
  double ExpireTime = 0;
  double LastAccess = 0;
  double LastSync = 0;
  std::string HeaderInfo;
  std::string FileExtension;
  std::uint32_t ExemptDelta = 0;
};

class TIECache {
 public:
  TIECache();
  ~TIECache();
  TIECache(const TIECache&) = delete;
  TIECache& operator=(const TIECache&) = delete;

  void SetFilterOptions(std::set<TFilterOption> options);
  const std::set<TFilterOption>& FilterOptions() const { return options_; }
  std::uint32_t FilterValue() const { return filter_; }
  TSearchPattern SearchPattern = TSearchPattern::spAll;
  // The five URL-cache functions are in "wininet.dll"; a yes is remembered.
  bool LibraryFound();
  std::function<void(TIECache& sender, bool& cancel)> OnEntry;
  std::function<void(TIECache& sender, std::int64_t groupId, bool& cancel)> OnGroup;

  // Every entry of the group (0: the default group), OnEntry raised for each.
  void FindEntries(std::int64_t groupId);
  // 0 on success, else the system's error code (2 when the functions are missing).
  DWORD FindFirstEntry(std::int64_t groupId);
  DWORD FindNextEntry();
  const TEntryInfo& Entry() const { return entry_; }

 private:
  void CloseEnumeration();
  void CopyEntry(const INTERNET_CACHE_ENTRY_INFOA& record);

  std::set<TFilterOption> options_;
  std::uint32_t filter_ = 0;
  bool libraryFound_ = false;
  HANDLE enumeration_ = nullptr;
  bool extended_ = true;  // the handle came from the extended enumeration
  bool cancel_ = false;
  TEntryInfo entry_;
};
