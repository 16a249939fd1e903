// Before anything that brings in <windows.h>, which would otherwise declare the old sockets.
#include <winsock2.h>

#include "loopback_http_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace testsupport {

namespace {

// A client that stops talking never holds a connection thread for long.
constexpr DWORD kReceiveTimeoutMs = 10000;
// Far more than any request of the program's; a longer head is no request of ours.
constexpr size_t kMaxRequestHeadBytes = 16384;
constexpr int kBacklog = 8;

class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  bool ok() const { return started_; }

 private:
  bool started_ = false;
};

class UniqueSocket {
 public:
  explicit UniqueSocket(SOCKET socket = INVALID_SOCKET) : socket_(socket) {}
  ~UniqueSocket() {
    if (valid()) closesocket(socket_);
  }
  UniqueSocket(UniqueSocket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
  UniqueSocket& operator=(UniqueSocket&&) = delete;
  UniqueSocket(const UniqueSocket&) = delete;
  UniqueSocket& operator=(const UniqueSocket&) = delete;

  SOCKET get() const { return socket_; }
  bool valid() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_;
};

sockaddr_in LoopbackAddress(unsigned short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

bool SendAll(SOCKET client, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    const int n = send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

struct RequestLine {
  std::string method;
  std::string path;
};

// "GET /path HTTP/1.1\r\n..."
RequestLine ReadRequestLine(const std::string& head) {
  std::istringstream line(head.substr(0, head.find("\r\n")));
  RequestLine request;
  line >> request.method >> request.path;
  return request;
}

}  // namespace

class LoopbackHttpServer::Impl {
 public:
  // The listening socket comes after Winsock has started (member order); without Winsock the
  // call fails and nothing listens.
  explicit Impl(ServedContent content)
      : content_(std::move(content)), listener_(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    if (!winsock_.ok() || !listener_.valid()) return;
    sockaddr_in address = LoopbackAddress(0);  // any free port
    int length = sizeof address;
    if (bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_.get(), kBacklog) != 0 ||
        getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~Impl() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stop_.notify_all();
    if (acceptor_.joinable()) {
      WakeAcceptor();
      acceptor_.join();
    }
    // The acceptor has ended, so nobody adds to the list any more.
    for (std::thread& connection : connections_) connection.join();
  }

  unsigned short port() const { return port_; }
  int answers() const { return answers_; }
  std::vector<std::string> request_lines() const {
    std::lock_guard lock(mutex_);
    return request_lines_;
  }
  std::vector<std::string> request_heads() const {
    std::lock_guard lock(mutex_);
    return request_heads_;
  }

 private:
  // A connection of our own ends the blocking accept, which then sees the stop flag; this does
  // not depend on what closing a listening socket does to a thread blocked on it.
  void WakeAcceptor() {
    UniqueSocket wake(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!wake.valid()) return;
    const sockaddr_in address = LoopbackAddress(port_);
    connect(wake.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }

  void AcceptLoop() {
    for (;;) {
      UniqueSocket client(accept(listener_.get(), nullptr, nullptr));
      if (!client.valid()) return;
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // One thread per connection: a delayed answer must not hold up the next request.
      connections_.emplace_back([this, client = std::move(client)] { Answer(client.get()); });
    }
  }

  void Answer(SOCKET client) {
    const DWORD timeout = kReceiveTimeoutMs;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (head.size() > kMaxRequestHeadBytes) return;
      const int got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      head.append(buffer, static_cast<size_t>(got));
    }
    const RequestLine request = ReadRequestLine(head);
    {
      std::unique_lock lock(mutex_);
      request_lines_.push_back(request.method + " " + request.path);
      request_heads_.push_back(head.substr(0, head.find("\r\n\r\n")));
      stop_.wait_for(lock, std::chrono::milliseconds(content_.answer_delay_ms), [this] { return stopping_; });
      if (stopping_) return;
    }
    if (SendAll(client, Response(request.path))) ++answers_;
  }

  std::string Response(const std::string& path) const {
    if (const auto redirect = content_.redirects.find(path); redirect != content_.redirects.end())
      return "HTTP/1.0 302 Found\r\nLocation: " + redirect->second + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const auto served = content_.by_path.find(path);
    const std::string* body = served != content_.by_path.end() ? &served->second
                              : content_.any_path           ? &*content_.any_path
                                                            : nullptr;
    const char* status = body ? "HTTP/1.0 200 OK" : "HTTP/1.0 404 Not Found";
    if (!body) body = &content_.not_found;
    return std::string(status) + "\r\nContent-Type: application/x-shockwave-flash\r\nContent-Length: " +
           std::to_string(body->size()) + "\r\nConnection: close\r\n\r\n" + *body;
  }

  // First in, last out: every socket below is closed before Winsock ends.
  WinsockSession winsock_;
  const ServedContent content_;
  UniqueSocket listener_;
  unsigned short port_ = 0;
  std::atomic<int> answers_{0};
  mutable std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::vector<std::string> request_lines_;
  std::vector<std::string> request_heads_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

LoopbackHttpServer::LoopbackHttpServer(ServedContent content) : impl_(std::make_unique<Impl>(std::move(content))) {}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::Listening() const { return impl_->port() != 0; }
unsigned short LoopbackHttpServer::port() const { return impl_->port(); }

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port()) + path;
}

int LoopbackHttpServer::RequestsReceived() const { return static_cast<int>(impl_->request_lines().size()); }
int LoopbackHttpServer::AnswersSent() const { return impl_->answers(); }
std::vector<std::string> LoopbackHttpServer::RequestLines() const { return impl_->request_lines(); }
std::vector<std::string> LoopbackHttpServer::RequestHeads() const { return impl_->request_heads(); }

}  // namespace testsupport
