#pragma once
// Fetches and parses a movie named by a web address on a worker thread of its own. The worker
// never touches the window that asked: when it is done it posts one message, and the window
// takes the movie from here on its own thread. The download object is shared by the worker and
// the window, so either may go first; after Cancel() the worker posts nothing.
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <span>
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

  // The same for a file that plays while it downloads: the worker posts the message whenever
  // bytes arrived that the window has not taken yet (one message at a time), and once more at
  // the end. Local files arrive whole.
  static std::shared_ptr<MovieDownload> StartStream(const std::string& address, HWND target, UINT message,
                                                    WPARAM ticket);

  // After this returns the worker posts nothing, and stops reading at its next chunk.
  void Cancel();
  // The movie, once the message has arrived; nothing when the fetch or the parse failed.
  // Takes it out, so a second call answers nothing.
  std::optional<swf::Movie> TakeMovie();
  // The bytes a StartBytes worker fetched; nothing when the fetch failed. Takes them out.
  std::optional<std::vector<std::uint8_t>> TakeBytes();

  // What a StartStream worker has for the window: the bytes that arrived since the last call
  // (swapped into `bytes`, whose old contents go), the file's size when the server told it,
  // and whether the download is over and whether it arrived whole.
  struct Arrival {
    std::optional<std::uint64_t> total;
    bool ended = false, complete = false;
  };
  bool streaming() const { return streaming_; }
  Arrival TakeArrived(std::vector<std::uint8_t>& bytes);

 private:
  MovieDownload(HWND target, UINT message, WPARAM ticket);
  static std::shared_ptr<MovieDownload> Launch(std::shared_ptr<MovieDownload> download, const std::string& address);
  void Run(const std::string& address);
  void RunStream(const std::string& address);
  // Hands over bytes that arrived (posting the message when none is on its way); false once
  // cancelled.
  bool Arrived(std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total);
  void Ended(bool complete);
  bool Cancelled();

  std::mutex mutex_;
  bool cancelled_ = false;
  bool bytesOnly_ = false;
  bool streaming_ = false;
  std::vector<std::uint8_t> arrived_;
  Arrival arrival_;
  bool posted_ = false;  // a message is on its way that the window has not answered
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
