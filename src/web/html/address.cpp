/*
 * Resolves a link against its page's address. A reference with its own scheme or drive letter
 * stands as it is. Against a web address, the base is split into scheme with authority, path and
 * query, the reference is merged in and dot segments are removed; against a local path it is
 * joined to the folder. The reference is first trimmed and cleared of tabs and line breaks.
 */
#include "web/html/address.h"

#include <vector>

namespace web::html {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSchemeChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Bytes up to the blank are trimmed at both ends, and tab, CR and LF inside are dropped, so "
// a\nb.htm " becomes "ab.htm".
std::string Trimmed(std::string_view s) {
  std::string out;
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  for (size_t i = b; i < e; ++i)
    if (s[i] != '\t' && s[i] != '\r' && s[i] != '\n') out.push_back(s[i]);
  return out;
}

// Removes "." and ".." segments of a path that starts with '/'.
std::string RemoveDotSegments(std::string_view path) {
  // Example: "/a/b/../c/./" keeps segments a and c with a trailing slash, giving "/a/c/"; extra
  // ".." stop at the root, an empty result becomes "/", and empty segments from "//" are kept.
  std::vector<std::string_view> segments;
  size_t pos = 1;
  bool trailingSlash = false;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string_view seg = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    bool last = slash == std::string_view::npos;
    if (seg == ".") {
      trailingSlash = last;
    } else if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
      trailingSlash = last;
    } else {
      segments.push_back(seg);
      trailingSlash = false;
    }
    if (last) break;
    pos = slash + 1;
  }
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    out += '/';
    out += segments[i];
  }
  if (trailingSlash || out.empty()) out += '/';
  return out;
}

struct WebAddress {
  std::string schemeAndAuthority;  // "http://host:80"
  std::string path;                // "/dir/page.htm"
  std::string query;               // "?a=b" or empty
};

bool SplitWebAddress(std::string_view a, WebAddress& out) {
  size_t sep = a.find("://");
  if (sep == std::string_view::npos) return false;
  size_t authorityEnd = a.find_first_of("/?#", sep + 3);
  if (authorityEnd == std::string_view::npos) authorityEnd = a.size();
  out.schemeAndAuthority.assign(a.substr(0, authorityEnd));
  std::string_view rest = a.substr(authorityEnd);
  rest = rest.substr(0, rest.find('#'));
  size_t q = rest.find('?');
  out.path.assign(rest.substr(0, q));
  out.query = q == std::string_view::npos ? std::string() : std::string(rest.substr(q));
  // The path is then never empty and always starts with '/', which the merge and RemoveDotSegments
  // rely on.
  if (out.path.empty()) out.path = "/";
  return true;
}

std::string ResolveLocal(std::string_view base, const std::string& ref) {
  std::string path(base);
  size_t hash = path.find('#');
  if (hash != std::string::npos) path.resize(hash);
  // A rooted reference keeps the drive of a base such as "C:\d\p.htm"; any other reference joins
  // the base's folder, so "img\a.swf" gives "C:\d\img\a.swf".
  if (!ref.empty() && (ref[0] == '/' || ref[0] == '\\')) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + ref;
    return ref;
  }
  size_t dirEnd = path.find_last_of("\\/");
  std::string dir = dirEnd == std::string::npos ? std::string() : path.substr(0, dirEnd + 1);
  return dir + ref;
}

}  // namespace

bool HasScheme(std::string_view address) {
  size_t colon = address.find(':');
  // A letter must come first, and at least two characters must precede the colon, so "C:" counts
  // as a drive.
  if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(address[0])) return false;
  for (size_t i = 1; i < colon; ++i)
    if (!IsSchemeChar(address[i])) return false;
  return true;
}

std::string ResolveAddress(std::string_view base, std::string_view reference) {
  std::string ref = Trimmed(reference);
  if (HasScheme(ref) || (ref.size() >= 2 && ref[1] == ':')) return ref;
  WebAddress web;
  if (!SplitWebAddress(base, web)) {
    if (HasScheme(base)) return ref;  // "about:blank" and the like have no folder
    if (ref.empty()) return std::string(base.substr(0, base.find('#')));
    return ResolveLocal(base, ref);
  }
  if (ref.empty()) return web.schemeAndAuthority + web.path + web.query;
  if (ref.rfind("//", 0) == 0) return web.schemeAndAuthority.substr(0, web.schemeAndAuthority.find("://") + 1) + ref;
  if (ref[0] == '#') return web.schemeAndAuthority + web.path + web.query + ref;
  if (ref[0] == '?') return web.schemeAndAuthority + web.path + ref;
  size_t tail = ref.find_first_of("?#");
  std::string refPath = ref.substr(0, tail);
  std::string refTail = tail == std::string::npos ? std::string() : ref.substr(tail);
  std::string merged;
  if (!refPath.empty() && refPath[0] == '/') {
    merged = refPath;
  } else {
    // A relative path replaces the last segment of the base path: "/d/p.htm" with "../img/a.swf"
    // merges to "/d/../img/a.swf", which resolves to "/img/a.swf".
    merged = web.path.substr(0, web.path.rfind('/') + 1) + refPath;
  }
  return web.schemeAndAuthority + RemoveDotSegments(merged) + refTail;
}

}  // namespace web::html
