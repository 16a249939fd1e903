// Saving a web movie goes through the platform's URL download: here the real one fetches from
// a small HTTP server that runs on a thread of this process.
#include <winsock2.h>
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/services.h"

namespace {

// Winsock, loaded at run time: the test program links no socket library.
struct Winsock {
  HMODULE dll = LoadLibraryA("ws2_32.dll");
  template <typename F>
  F* Get(const char* name) const {
    return dll ? reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
  }
  decltype(&::WSAStartup) startup = Get<decltype(::WSAStartup)>("WSAStartup");
  decltype(&::WSACleanup) cleanup = Get<decltype(::WSACleanup)>("WSACleanup");
  decltype(&::socket) socket = Get<decltype(::socket)>("socket");
  decltype(&::bind) bind = Get<decltype(::bind)>("bind");
  decltype(&::listen) listen = Get<decltype(::listen)>("listen");
  decltype(&::getsockname) getsockname = Get<decltype(::getsockname)>("getsockname");
  decltype(&::accept) accept = Get<decltype(::accept)>("accept");
  decltype(&::recv) recv = Get<decltype(::recv)>("recv");
  decltype(&::send) send = Get<decltype(::send)>("send");
  decltype(&::closesocket) close = Get<decltype(::closesocket)>("closesocket");
  decltype(&::htons) htons = Get<decltype(::htons)>("htons");
  decltype(&::ntohs) ntohs = Get<decltype(::ntohs)>("ntohs");
  decltype(&::htonl) htonl = Get<decltype(::htonl)>("htonl");

  Winsock() = default;
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;
  ~Winsock() {
    if (dll) FreeLibrary(dll);
  }
  bool Complete() const {
    return startup && cleanup && socket && bind && listen && getsockname && accept && recv && send && close &&
           htons && ntohs && htonl;
  }
};

// Serves fixed bodies by path over HTTP/1.0 on 127.0.0.1 until destroyed; other paths get 404.
class TinyHttpServer {
 public:
  explicit TinyHttpServer(std::map<std::string, std::string> bodies) : bodies_(std::move(bodies)) {
    if (!ws_.Complete()) return;
    WSADATA data;
    if (ws_.startup(MAKEWORD(2, 2), &data) != 0) return;
    started_ = true;
    listener_ = ws_.socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ws_.htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // any free port
    int length = sizeof address;
    if (ws_.bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ws_.listen(listener_, 4) != 0 ||
        ws_.getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ws_.ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TinyHttpServer() {
    if (listener_ != INVALID_SOCKET) ws_.close(listener_);  // ends the blocking accept
    if (thread_.joinable()) thread_.join();
    if (started_) ws_.cleanup();
  }
  TinyHttpServer(const TinyHttpServer&) = delete;
  TinyHttpServer& operator=(const TinyHttpServer&) = delete;

  bool Running() const { return port_ != 0; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    for (;;) {
      SOCKET client = ws_.accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      Answer(client);
      ws_.close(client);
    }
  }
  void Answer(SOCKET client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      int got = ws_.recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<size_t>(got));
    }
    // "GET /path HTTP/1.1"
    std::istringstream line(request.substr(0, request.find("\r\n")));
    std::string method, path;
    line >> method >> path;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(method + " " + path);
    }
    auto it = bodies_.find(path);
    const std::string body = it != bodies_.end() ? it->second : "not here";
    const std::string response = std::string(it != bodies_.end() ? "HTTP/1.0 200 OK" : "HTTP/1.0 404 Not Found") +
                                 "\r\nContent-Type: application/x-shockwave-flash\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    for (size_t sent = 0; sent < response.size();) {
      int n = ws_.send(client, response.data() + sent, static_cast<int>(response.size() - sent), 0);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  Winsock ws_;
  bool started_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  unsigned short port_ = 0;
  std::map<std::string, std::string> bodies_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempFileName() {
  char dir[MAX_PATH], name[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  GetTempFileNameA(dir, "tls", 0, name);  // creates the file: the download must replace it
  return name;
}

}  // namespace

TEST(DownloadSave, RealDownloadWritesTheServedBytesOverTheChosenFile) {
  std::string movie = "FWS";
  for (int i = 0; i < 70000; ++i) movie += static_cast<char>((i * 7 + i / 256) & 0xFF);  // every byte value
  TinyHttpServer server({{"/movies/a.swf", movie}});
  ASSERT_TRUE(server.Running());
  const std::string target = TempFileName();
  {
    std::ofstream old(target, std::ios::binary);
    old << std::string(100000, 'x');  // longer than the movie
  }

  auto services = app::MakeRealServices();
  const std::string url = server.Url("/movies/a.swf");
  EXPECT_TRUE(services->DownloadToFile(url, target));
  EXPECT_EQ(ReadFileBytes(target), movie);
  EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /movies/a.swf"});
  DeleteFileA(target.c_str());
  // The download leaves a copy in the browser cache, where the cache scanner would find it.
  DeleteUrlCacheEntryA(url.c_str());
}
