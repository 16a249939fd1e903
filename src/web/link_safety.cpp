/*
 * Decides which addresses from a page may go further. IsWebAddress is the core test: the scheme is
 * matched with StartsWithNoCase, the host and port with IsPlainAuthority, and every later byte
 * with HasSafeBytes. IsShellSafeAddress, MayFollowLink, RedirectTarget and FirstMovieLink all
 * reuse it. LocalPathOf turns file addresses into drive paths for MayFollowLink, and EscapeHtml
 * stands apart.
 */
#include "web/link_safety.h"

#include "web/html/address.h"

namespace web {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != prefix[i]) return false;
  return true;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Bytes that may stand anywhere after the scheme: printable ASCII except those that end a
// quoted argument, an attribute or a path element in the shell's eyes, and GBK bytes.
bool IsSafeByte(unsigned char c) {
  if (c >= 0x80) return true;
  if (c <= 0x20 || c == 0x7F) return false;
  switch (c) {
    case '"': case '\'': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
      return false;
    default: return true;
  }
}

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// The bytes 0xB0 0x5C form one GBK character and pass, even though 0x5C alone is a refused
// backslash.
bool HasSafeBytes(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A two-byte GBK character is one character to the shell, whatever its second byte.
    if (IsGbkLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
        IsGbkTrail(static_cast<unsigned char>(text[i + 1]))) {
      ++i;
      continue;
    }
    if (!IsSafeByte(static_cast<unsigned char>(text[i]))) return false;
    if (text[i] == '%') {
      // A '%' needs two hex digits after it: "a%2" at the end fails, while "a%41" passes. The
      // escape %00 fails as well.
      if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])) return false;
      if (text[i + 1] == '0' && text[i + 2] == '0') return false;
    }
  }
  return true;
}

bool IsHostByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

// "host" or "host:port".
bool IsPlainAuthority(std::string_view authority) {
  size_t colon = authority.find(':');
  std::string_view host = authority.substr(0, colon);
  if (host.empty()) return false;
  for (char c : host)
    if (!IsHostByte(c)) return false;
  if (colon == std::string_view::npos) return true;
  std::string_view port = authority.substr(colon + 1);
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool IsWebAddress(std::string_view address) {
  if (address.size() > kMaxLinkBytes) return false;
  size_t schemeEnd;
  if (StartsWithNoCase(address, "http://")) schemeEnd = 7;
  else if (StartsWithNoCase(address, "https://")) schemeEnd = 8;
  else return false;
  std::string_view rest = address.substr(schemeEnd);
  // The authority runs up to the first '/', '?' or '#', or to the end. HasSafeBytes then checks
  // the whole rest, authority included.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  return IsPlainAuthority(authority) && HasSafeBytes(rest);
}

bool IsShellSafeAddress(std::string_view address) {
  // A bare "mailto:" is refused; whatever follows the scheme only has to consist of safe bytes.
  if (StartsWithNoCase(address, "mailto:"))
    return address.size() <= kMaxLinkBytes && address.size() > 7 && HasSafeBytes(address.substr(7));
  return IsWebAddress(address);
}

std::string LocalPathOf(std::string_view address) {
  std::string_view path = address;
  if (StartsWithNoCase(address, "file:///")) path = address.substr(8);
  else if (StartsWithNoCase(address, "file://localhost/")) path = address.substr(17);
  else if (StartsWithNoCase(address, "file:")) return {};
  // Only a drive letter, a colon and a slash pass, so "\\host\share" fails on its second byte.
  bool drive = path.size() >= 3 && ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) &&
               path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  if (!drive || path.find('\0') != std::string_view::npos) return {};
  return std::string(path);
}

bool NamesLocalFile(std::string_view address) {
  return !html::HasScheme(address) || StartsWithNoCase(address, "file:");
}

bool MayFollowLink(std::string_view page, std::string_view target) {
  // Local links need both ends on a drive. Page "C:/a.htm" with target "D:\b.htm" passes; a web
  // page with target "C:/x" fails.
  if (IsWebAddress(target) || target == "about:blank") return true;
  return !LocalPathOf(page).empty() && !LocalPathOf(target).empty();
}

std::string RedirectTarget(std::string_view current, std::string_view location) {
  // An empty or all-blank Location fails before any resolving is done.
  if (location.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
  std::string next = html::ResolveAddress(current, location);
  return IsWebAddress(next) ? next : std::string();
}

std::string FirstMovieLink(const std::vector<std::string>& links) {
  for (const std::string& link : links) {
    if (!IsWebAddress(link) || link.size() < 4) continue;
    std::string_view tail = std::string_view(link).substr(link.size() - 4);
    if (StartsWithNoCase(tail, ".swf")) return link;
  }
  return {};
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  // Reserves room for the input size only; each replaced character makes the output grow further.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace web
