/*
 * Runs one blocking GET and follows redirects itself. A session with the shared time-outs is
 * opened, then each pass of the loop in HttpGet opens the current address with WinINet's own
 * redirects turned off and reads the status. A redirect answer goes through RedirectTarget from
 * link_safety and around again; any other answer's body is read, capped, by ReadBody.
 * InternetHandle closes each handle when its scope ends, so a redirect's request is closed before
 * the next one opens and the session outlives them all.
 */
#include "web/http_get.h"

#include <windows.h>
#include <wininet.h>

#include "web/link_safety.h"

namespace web {

namespace {

// Owns one WinINet handle and closes it once on destruction; copying is deleted so no two owners
// close the same handle.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET h) : h_(h) {}
  ~InternetHandle() { if (h_) InternetCloseHandle(h_); }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

constexpr char kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
constexpr char kHeaders[] = "Accept: text/html, */*\r\nContent-Type: text/html\r\n";

// The text that ends up on the error page: fixed wording for a time-out, an unknown host and a
// refused connection, otherwise a generic message carrying the WinINet error number.
std::string Describe(DWORD error) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT: return "连接超时";
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return "找不到服务器";
    case ERROR_INTERNET_CANNOT_CONNECT: return "无法连接到服务器";
    default: return "网络错误 " + std::to_string(error);
  }
}

// WinINet would follow redirects anywhere and without end; the loop in HttpGet does instead.
constexpr DWORD kRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT;

bool IsRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// The Location header of an answer; empty when it has none or one longer than any address kept.
std::string Location(HINTERNET request) {
  // One byte more than the longest address kept. A longer Location makes the query fail and gives
  // an empty string, which RedirectTarget turns into a failed redirect.
  char buffer[kMaxLinkBytes + 1];
  DWORD size = sizeof buffer;
  if (!HttpQueryInfoA(request, HTTP_QUERY_LOCATION, buffer, &size, nullptr) || size >= sizeof buffer) return {};
  return std::string(buffer, size);
}

HttpResponse ReadBody(HINTERNET request, HttpResponse response) {
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!InternetReadFile(request, buffer, sizeof buffer, &got)) {
      response.error = Describe(GetLastError());
      return response;
    }
    if (got == 0) break;
    // The body never grows past the cap, so this cannot underflow. With 100 bytes of room and
    // 16384 read, only 100 are appended and the loop stops.
    size_t room = kMaxHttpBodyBytes - response.body.size();
    response.body.append(buffer, got < room ? got : room);
    if (response.body.size() >= kMaxHttpBodyBytes) break;
  }
  // The body is read before the status is judged, so an error answer still returns its status and
  // body, with ok left false.
  if (response.status >= 400) {
    response.error = "服务器返回错误 " + std::to_string(response.status);
    return response;
  }
  response.ok = true;
  return response;
}

}  // namespace

HttpResponse HttpGet(const std::string& url) {
  HttpResponse response;
  InternetHandle session(InternetOpenA(kUserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) {
    response.error = Describe(GetLastError());
    return response;
  }
  // One 30-second limit is applied to the connect, send and receive phases alike.
  DWORD timeout = kHttpTimeoutMs;
  InternetSetOptionA(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  InternetSetOptionA(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
  InternetSetOptionA(session.get(), INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
  std::string address = url;
  // `redirects` counts redirects already followed. With kMaxRedirects at 10, the passes at 0
  // through 9 follow, and the eleventh redirect answer fails.
  for (int redirects = 0;; ++redirects) {
    // Set before each request, so a failure names the address that was being asked.
    response.finalUrl = address;
    InternetHandle request(
        InternetOpenUrlA(session.get(), address.c_str(), kHeaders, static_cast<DWORD>(-1L), kRequestFlags, 0));
    if (!request) {
      response.error = Describe(GetLastError());
      return response;
    }
    DWORD status = 0, size = sizeof status;
    if (HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
      response.status = static_cast<int>(status);
    if (IsRedirect(response.status)) {
      if (redirects == kMaxRedirects) {
        response.error = "重定向次数过多";
        return response;
      }
      // A relative Location is resolved against the address just asked; anything that is not an
      // http or https address comes back empty.
      address = RedirectTarget(address, Location(request.get()));
      if (address.empty()) {
        response.error = "重定向到不支持的地址";
        return response;
      }
      continue;
    }
    return ReadBody(request.get(), std::move(response));
  }
}

}  // namespace web
