#pragma once
// A tiny HTTP/1.0 server on 127.0.0.1, run by threads of the test process: every GET, whatever
// its path, is answered with one fixed body and its Content-Length, optionally after a delay
// (a movie that is "still loading" for as long as the test needs). Stopped when the object
// goes away; a pending delay ends at once then.
#include <windows.h>

#include <memory>
#include <string>

namespace tldriver {

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(std::string body, DWORD answer_delay_ms = 0);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Whether the server listens; the port is 0 otherwise.
  bool ok() const;
  unsigned short port() const;
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;

  // Requests read so far, and responses sent to the end.
  int RequestsReceived() const;
  int AnswersSent() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tldriver
