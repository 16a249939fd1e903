// Before anything that brings in <windows.h>, which would otherwise declare the old sockets.
#include <winsock2.h>

#include "loopback_http_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tldriver {

namespace {

// Winsock, resolved at run time: the test programs link no socket library.
class Winsock {
 public:
  // The function pointers below are initialized from dll_ in declaration order, before this body
  // runs, so Complete() sees every one already resolved; Winsock 2.2 is started only when all of
  // them are present.
  Winsock() : dll_(LoadLibraryA("ws2_32.dll")) {
    WSADATA data;
    started_ = Complete() && startup(MAKEWORD(2, 2), &data) == 0;
  }
  ~Winsock() {
    // Cleanup runs only after a successful startup, and the library is freed after the cleanup
    // call that goes through it.
    if (started_) cleanup();
    if (dll_) FreeLibrary(dll_);
  }
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;

  bool ok() const { return started_; }

 private:
  // Gives nullptr when the library did not load or lacks the name; the cast through void* turns
  // the FARPROC into the exact function type.
  template <typename F>
  F* Get(const char* name) const {
    return dll_ ? reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(dll_, name))) : nullptr;
  }
  HMODULE dll_;
  bool started_ = false;

 public:
  // Each entry point is resolved once, when the object is built; a missing one stays null, and
  // Complete() reports that.
  decltype(&::WSAStartup) const startup = Get<decltype(::WSAStartup)>("WSAStartup");
  decltype(&::WSACleanup) const cleanup = Get<decltype(::WSACleanup)>("WSACleanup");
  decltype(&::socket) const socket = Get<decltype(::socket)>("socket");
  decltype(&::bind) const bind = Get<decltype(::bind)>("bind");
  decltype(&::listen) const listen = Get<decltype(::listen)>("listen");
  decltype(&::getsockname) const getsockname = Get<decltype(::getsockname)>("getsockname");
  decltype(&::accept) const accept = Get<decltype(::accept)>("accept");
  decltype(&::connect) const connect = Get<decltype(::connect)>("connect");
  decltype(&::recv) const recv = Get<decltype(::recv)>("recv");
  decltype(&::send) const send = Get<decltype(::send)>("send");
  decltype(&::setsockopt) const setsockopt = Get<decltype(::setsockopt)>("setsockopt");
  decltype(&::closesocket) const closesocket = Get<decltype(::closesocket)>("closesocket");
  decltype(&::htonl) const htonl = Get<decltype(::htonl)>("htonl");
  decltype(&::htons) const htons = Get<decltype(::htons)>("htons");
  decltype(&::ntohs) const ntohs = Get<decltype(::ntohs)>("ntohs");

 private:
  bool Complete() const {
    return startup && cleanup && socket && bind && listen && getsockname && accept && connect && recv && send &&
           setsockopt && closesocket && htonl && htons && ntohs;
  }
};

// A client that stops talking never holds a connection thread for long.
constexpr DWORD kReceiveTimeoutMs = 10000;
constexpr int kBacklog = 8;

}  // namespace

class LoopbackHttpServer::Impl {
 public:
  // Any failed step returns early with port_ still 0, which ok() reads as failure, and no acceptor
  // thread is started.
  Impl(std::string body, DWORD delay_ms) : body_(std::move(body)), delay_ms_(delay_ms) {
    if (!ws_.ok()) return;
    listener_ = ws_.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ws_.htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // any free port
    int length = sizeof address;
    if (ws_.bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ws_.listen(listener_, kBacklog) != 0 ||
        ws_.getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    // getsockname reports the port the system picked; it is kept in host order for Url() and
    // WakeAcceptor.
    port_ = ws_.ntohs(address.sin_port);
    // The acceptor starts last, once listener_ is bound and listening, because its loop accepts on
    // that socket.
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  // stopping_ is set under the mutex first, so a connection thread waiting out its delay wakes and
  // returns, and the acceptor drops whatever connection comes next. The acceptor is then woken and
  // joined before the listener is closed.
  ~Impl() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stop_.notify_all();
    // The thread is joinable only if the constructor got as far as starting it; otherwise there is
    // nothing to wake.
    if (acceptor_.joinable()) {
      WakeAcceptor();
      acceptor_.join();
    }
    if (listener_ != INVALID_SOCKET) ws_.closesocket(listener_);
    // The acceptor has ended, so nobody adds to the list any more.
    for (std::thread& connection : connections_) connection.join();
  }

  unsigned short port() const { return port_; }
  int requests() const { return requests_; }
  int answers() const { return answers_; }

 private:
  // A connection of our own ends the blocking accept, which then sees the stop flag; this does
  // not depend on what closing a listening socket does to a thread blocked on it.
  void WakeAcceptor() {
    SOCKET wake = ws_.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (wake == INVALID_SOCKET) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ws_.htonl(INADDR_LOOPBACK);
    address.sin_port = ws_.htons(port_);
    ws_.connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ws_.closesocket(wake);
  }

  void AcceptLoop() {
    for (;;) {
      // Blocks until a client connects; a failed accept ends the loop.
      SOCKET client = ws_.accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      // The lock covers both the stop check and the addition to connections_, so no thread is
      // added after the destructor has set stopping_.
      std::lock_guard lock(mutex_);
      if (stopping_) {
        ws_.closesocket(client);
        return;
      }
      // One thread per connection: a delayed answer must not hold up the next request.
      connections_.emplace_back([this, client] {
        Answer(client);
        ws_.closesocket(client);
      });
    }
  }

  void Answer(SOCKET client) {
    const DWORD timeout = kReceiveTimeoutMs;
    // On Windows SO_RCVTIMEO takes a DWORD in milliseconds; a recv that waits longer fails, and
    // the connection is dropped unanswered.
    ws_.setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    std::string request;
    char buffer[4096];
    // Reads only up to the blank line that ends the headers. A peer that closes or times out
    // before then gets no answer and is not counted.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = ws_.recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<size_t>(got));
    }
    // The request is counted once its headers are complete and before the delay, so a test can see
    // a request that is still waiting for its answer.
    ++requests_;
    {
      std::unique_lock lock(mutex_);
      // Waits out the delay but wakes at once when the destructor sets stopping_; a stopping
      // server sends nothing.
      stop_.wait_for(lock, std::chrono::milliseconds(delay_ms_), [this] { return stopping_; });
      if (stopping_) return;
    }
    const std::string response = "HTTP/1.0 200 OK\r\nContent-Type: application/x-shockwave-flash\r\nContent-Length: " +
                                 std::to_string(body_.size()) + "\r\n\r\n" + body_;
    // send may take only part of the buffer, so it loops until everything has gone; answers_ grows
    // only when the whole response was sent.
    for (size_t sent = 0; sent < response.size();) {
      const int n = ws_.send(client, response.data() + sent, static_cast<int>(response.size() - sent), 0);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    ++answers_;
  }

  Winsock ws_;
  const std::string body_;
  const DWORD delay_ms_;
  SOCKET listener_ = INVALID_SOCKET;
  unsigned short port_ = 0;
  std::atomic<int> requests_{0};
  std::atomic<int> answers_{0};
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  // Grows under mutex_ on the acceptor thread and is joined only in the destructor, so finished
  // threads stay in the list until then.
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

LoopbackHttpServer::LoopbackHttpServer(std::string body, DWORD answer_delay_ms)
    : impl_(std::make_unique<Impl>(std::move(body), answer_delay_ms)) {}

LoopbackHttpServer::~LoopbackHttpServer() = default;

// Port 0 means the constructor stopped before the server was listening.
bool LoopbackHttpServer::ok() const { return impl_->port() != 0; }
unsigned short LoopbackHttpServer::port() const { return impl_->port(); }

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port()) + path;
}

int LoopbackHttpServer::RequestsReceived() const { return impl_->requests(); }
int LoopbackHttpServer::AnswersSent() const { return impl_->answers(); }

}  // namespace tldriver
