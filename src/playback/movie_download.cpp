#include "playback/movie_download.h"

#include <wininet.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/guard.h"
#include "base/file_io.h"
#include "base/text.h"

namespace playback {

namespace {

constexpr DWORD kNetworkTimeoutMs = 30000;
constexpr DWORD kReadChunk = 64 * 1024;

struct InternetCloser {
  void operator()(HINTERNET h) const { InternetCloseHandle(h); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

// The bytes served for an http, https or ftp address; nothing on any failure (no connection,
// an HTTP error status, more than `cap` bytes, or `keepGoing` answering false between reads).
std::optional<std::vector<std::uint8_t>> FetchUrl(const std::string& address, std::size_t cap,
                                                  const std::function<bool()>& keepGoing) {
  InternetHandle session(InternetOpenA("tlflash", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return std::nullopt;
  DWORD timeout = kNetworkTimeoutMs;
  InternetSetOptionA(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
  InternetSetOptionA(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  // A fresh copy each time (pressing play again reloads), still written to the URL cache.
  InternetHandle url(InternetOpenUrlA(session.get(), address.c_str(), nullptr, 0,
                                      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI, 0));
  if (!url) return std::nullopt;

  DWORD status = 0, statusSize = sizeof status;
  if (HttpQueryInfoA(url.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &statusSize,
                     nullptr) &&
      status >= 400)
    return std::nullopt;

  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(kReadChunk);
  for (;;) {
    if (!keepGoing()) return std::nullopt;
    DWORD got = 0;
    if (!InternetReadFile(url.get(), chunk.data(), kReadChunk, &got)) return std::nullopt;
    if (got == 0) break;
    if (got > cap - bytes.size()) return std::nullopt;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  return bytes;
}

// The same read, each piece handed to `arrived` as it comes (with the size the server
// announced, if it did); false on any failure, or when `arrived` answers false.
bool StreamUrl(const std::string& address, std::size_t cap,
               const std::function<bool(std::span<const std::uint8_t>, std::optional<std::uint64_t>)>& arrived) {
  InternetHandle session(InternetOpenA("tlflash", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return false;
  DWORD timeout = kNetworkTimeoutMs;
  InternetSetOptionA(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
  InternetSetOptionA(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  InternetHandle url(InternetOpenUrlA(session.get(), address.c_str(), nullptr, 0,
                                      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI, 0));
  if (!url) return false;
  DWORD status = 0, size = sizeof status;
  if (HttpQueryInfoA(url.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
      status >= 400)
    return false;
  std::optional<std::uint64_t> total;
  DWORD length = 0;
  size = sizeof length;
  if (HttpQueryInfoA(url.get(), HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr))
    total = length;
  std::vector<std::uint8_t> chunk(kReadChunk);
  std::size_t read = 0;
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(url.get(), chunk.data(), kReadChunk, &got)) return false;
    if (got == 0) return !total || read == *total;  // a connection closed early is a failure
    if (got > cap - read) return false;
    read += got;
    if (!arrived(std::span<const std::uint8_t>(chunk.data(), got), total)) return false;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool StartsWithDrive(const std::string& text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) &&
         (text[1] == ':' || text[1] == '|');
}

}  // namespace

std::optional<std::string> PathFromFileUrl(const std::string& address) {
  constexpr std::string_view kScheme = "file:";
  if (address.size() < kScheme.size() || !EqualsNoCase(std::string_view(address).substr(0, kScheme.size()), kScheme))
    return std::nullopt;
  std::string rest = PercentDecoded(address.substr(kScheme.size()));
  std::size_t slashes = rest.find_first_not_of('/');
  if (slashes == std::string::npos) return std::nullopt;
  rest.erase(0, slashes);
  // "file://localhost/C:/x" names the same file as "file:///C:/x".
  constexpr std::string_view kLocalHost = "localhost/";
  if (slashes == 2 && rest.size() > kLocalHost.size() &&
      EqualsNoCase(std::string_view(rest).substr(0, kLocalHost.size()), kLocalHost)) {
    rest.erase(0, kLocalHost.size());
    rest.erase(0, rest.find_first_not_of('/'));
    slashes = 3;
  }
  std::string path;
  if (StartsWithDrive(rest)) {
    rest[1] = ':';
  } else if (slashes == 2 || slashes >= 4) {
    path = "\\\\";  // a share: file://server/share/x
  } else if (slashes > 0) {
    path = "\\";  // the root of the current drive
  }
  path += rest;
  // '/' is never the second byte of a GBK character, so a plain swap is safe.
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

MovieDownload::MovieDownload(HWND target, UINT message, WPARAM ticket)
    : target_(target), message_(message), ticket_(ticket) {}

std::shared_ptr<MovieDownload> MovieDownload::Start(const std::string& address, HWND target, UINT message,
                                                    WPARAM ticket) {
  return Launch(std::shared_ptr<MovieDownload>(new MovieDownload(target, message, ticket)), address);
}

std::shared_ptr<MovieDownload> MovieDownload::StartBytes(const std::string& address, HWND target, UINT message,
                                                         WPARAM ticket) {
  std::shared_ptr<MovieDownload> download(new MovieDownload(target, message, ticket));
  download->bytesOnly_ = true;
  return Launch(std::move(download), address);
}

std::shared_ptr<MovieDownload> MovieDownload::StartStream(const std::string& address, HWND target, UINT message,
                                                          WPARAM ticket) {
  std::shared_ptr<MovieDownload> download(new MovieDownload(target, message, ticket));
  download->streaming_ = true;
  return Launch(std::move(download), address);
}

std::shared_ptr<MovieDownload> MovieDownload::Launch(std::shared_ptr<MovieDownload> download,
                                                     const std::string& address) {
  const HWND target = download->target_;
  const UINT message = download->message_;
  const WPARAM ticket = download->ticket_;
  try {
    std::thread([download, address] { RunGuarded([&] { download->Run(address); }); }).detach();
  } catch (const std::system_error&) {
    // No worker: report the failure the way a worker would.
    PostMessageW(target, message, ticket, 0);
  }
  return download;
}

bool MovieDownload::Cancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void MovieDownload::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
}

std::optional<swf::Movie> MovieDownload::TakeMovie() {
  std::lock_guard lock(mutex_);
  return std::exchange(movie_, std::nullopt);
}

std::optional<std::vector<std::uint8_t>> MovieDownload::TakeBytes() {
  std::lock_guard lock(mutex_);
  return std::exchange(bytes_, std::nullopt);
}

MovieDownload::Arrival MovieDownload::TakeArrived(std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::lock_guard lock(mutex_);
  // Swapped, not copied: the two buffers take turns, each keeping what it grew to.
  bytes.swap(arrived_);
  posted_ = false;
  return arrival_;
}

bool MovieDownload::Arrived(std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  arrived_.insert(arrived_.end(), chunk.begin(), chunk.end());
  arrival_.total = total;
  if (!posted_) posted_ = PostMessageW(target_, message_, ticket_, 0) != 0;
  return true;
}

void MovieDownload::Ended(bool complete) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return;
  arrival_.ended = true;
  arrival_.complete = complete;
  // A message still unanswered will find the end too; PostMessage failing leaves the window
  // waiting, as it would for a worker that never finished.
  if (!posted_) posted_ = PostMessageW(target_, message_, ticket_, 0) != 0;
}

void MovieDownload::RunStream(const std::string& address) {
  bool complete = false;
  RunGuarded([&] {
    const std::size_t cap = swf::LoadOptions{}.maxUncompressed;
    std::optional<std::string> path = PathFromFileUrl(address);
    if (!path && !Contains(address, "://")) path = address;
    if (path) {
      std::optional<std::string> text = ReadWholeFile(*path);
      if (!text || text->size() > cap) return;
      const auto* data = reinterpret_cast<const std::uint8_t*>(text->data());
      complete = Arrived(std::span<const std::uint8_t>(data, text->size()), text->size());
    } else {
      complete = StreamUrl(address, cap, [this](std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total) {
        return Arrived(chunk, total);
      });
    }
  });
  Ended(complete);
}

void MovieDownload::Run(const std::string& address) {
  if (streaming_) return RunStream(address);
  if (bytesOnly_) {
    std::optional<std::vector<std::uint8_t>> bytes;
    const bool fetched = RunGuarded([&] {
      const std::size_t cap = swf::LoadOptions{}.maxUncompressed;
      std::optional<std::string> path = PathFromFileUrl(address);
      if (!path && !Contains(address, "://")) path = address;
      if (path) {
        if (std::optional<std::string> text = ReadWholeFile(*path); text && text->size() <= cap)
          bytes.emplace(text->begin(), text->end());
      } else {
        bytes = FetchUrl(address, cap, [this] { return !Cancelled(); });
      }
    });
    if (!fetched) bytes.reset();
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    bytes_ = std::move(bytes);
    PostMessageW(target_, message_, ticket_, 0);
    return;
  }
  std::optional<swf::Movie> movie;
  // Memory running out while fetching or parsing is a failed load like any other: the window
  // still hears that the worker is done.
  const bool completed = RunGuarded([&] {
    if (std::optional<std::string> path = PathFromFileUrl(address)) {
      if (auto loaded = swf::loadMovieFile(*path)) movie = std::move(loaded).value();
    } else {
      const std::size_t cap = swf::LoadOptions{}.maxUncompressed;
      auto bytes = FetchUrl(address, cap, [this] { return !Cancelled(); });
      if (bytes && !Cancelled()) {
        if (auto loaded = swf::loadMovie(*bytes)) movie = std::move(loaded).value();
      }
    }
  });
  if (!completed) movie.reset();
  // Posting under the lock is what makes Cancel() final: once it has returned, no message
  // from this worker can reach the window (or a later window that reuses its handle).
  std::lock_guard lock(mutex_);
  if (cancelled_) return;
  movie_ = std::move(movie);
  PostMessageW(target_, message_, ticket_, 0);
}

}  // namespace playback
