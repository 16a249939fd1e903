#pragma once
// A small HTTP/1.0 server on 127.0.0.1, run by threads of the test process. Each GET gets a
// redirect given for its path, else the body served for its path, else the body for any path,
// else a 404 with the not-found body; optionally after a delay (a movie that is "still
// loading" for as long as a test needs). Stopped when the object goes away; a pending delay
// ends at once then, without an answer.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Meant for designated initializers; every member has an initializer so that any may be left
// out without a missing-initializer warning.
struct ServedContent {
  std::map<std::string, std::string> by_path = {};  // "/movie.swf" -> its body
  std::map<std::string, std::string> redirects = {};  // "/old" -> the Location of a 302 answer
  std::optional<std::string> any_path = {};         // the body for every path not in by_path
  std::string not_found = "not here";               // the 404's body when neither gives one
  unsigned answer_delay_ms = 0;                     // waited before each answer
};

class LoopbackHttpServer {
 public:
  explicit LoopbackHttpServer(ServedContent content);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Whether the server listens; the port is 0 otherwise.
  bool Listening() const;
  unsigned short port() const;
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;

  // Requests read so far, and answers sent to the end.
  int RequestsReceived() const;
  int AnswersSent() const;
  // "GET /path" for each request read, in the order they came.
  std::vector<std::string> RequestLines() const;
  // The whole head of each request (request line and header lines), in the order they came.
  std::vector<std::string> RequestHeads() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
