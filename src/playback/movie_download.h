#pragma once
// Fetches and parses a movie named by a web address on a worker thread of its own. The worker
// never touches the window that asked: when it is done it posts one message, and the window
// takes the movie from here on its own thread. The download object is shared by the worker and
// the window, so either may go first; after Cancel() the worker posts nothing.
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "swf/format/movie.h"

namespace playback {

class MovieDownload {
 public:
  // Starts the worker for `address` (http, https, ftp or file). When it finishes it posts
  // `message` to `target` with wParam = `ticket`.
  static std::shared_ptr<MovieDownload> Start(const std::string& address, HWND target, UINT message,
                                              WPARAM ticket);
  // The same worker for what a playing movie loads: the bytes of `address` (a web address, a
  // "file:" address or a local path), parsed into nothing.
  static std::shared_ptr<MovieDownload> StartBytes(const std::string& address, HWND target, UINT message,
                                                   WPARAM ticket);

  // After this returns the worker posts nothing, and stops reading at its next chunk.
  void Cancel();
  // The movie, once the message has arrived; nothing when the fetch or the parse failed.
  // Takes it out, so a second call answers nothing.
  std::optional<swf::Movie> TakeMovie();
  // The bytes a StartBytes worker fetched; nothing when the fetch failed. Takes them out.
  std::optional<std::vector<std::uint8_t>> TakeBytes();

 private:
  MovieDownload(HWND target, UINT message, WPARAM ticket);
  static std::shared_ptr<MovieDownload> Launch(std::shared_ptr<MovieDownload> download, const std::string& address);
  void Run(const std::string& address);
  bool Cancelled();

  std::mutex mutex_;
  bool cancelled_ = false;
  bool bytesOnly_ = false;
  std::optional<swf::Movie> movie_;
  std::optional<std::vector<std::uint8_t>> bytes_;
  const HWND target_;
  const UINT message_;
  const WPARAM ticket_;
};

// The local path a "file:" address names ("file:///C:/a%20b.swf" gives "C:\a b.swf"); nothing
// when the address is not a file address.
std::optional<std::string> PathFromFileUrl(const std::string& address);

}  // namespace playback
