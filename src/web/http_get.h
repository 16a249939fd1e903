#pragma once
// One blocking HTTP GET through WinINet with the search's request settings: the system's
// preconfigured proxy, Accept "text/html, */*", User-Agent "Mozilla/3.0 (compatible; Indy
// Library)", Content-Type "text/html", cookies accepted, 30 s time-outs. The body comes back
// as bytes, unconverted. Redirects are followed here, not by WinINet: at most kMaxRedirects
// of them, each only to an http or https address; more, or one elsewhere, is a failure.
#include <string>

namespace web {

struct HttpResponse {
  bool ok = false;     // a body arrived with a status below 400
  int status = 0;      // the HTTP status, 0 when no answer came
  std::string body;
  std::string error;   // what went wrong, for the error page
  std::string finalUrl;  // the address asked last, after the redirects followed
};

// Bodies beyond this are cut here; no page of the program needs more.
inline constexpr size_t kMaxHttpBodyBytes = 8 * 1024 * 1024;
inline constexpr unsigned kHttpTimeoutMs = 30000;

HttpResponse HttpGet(const std::string& url);

}  // namespace web
