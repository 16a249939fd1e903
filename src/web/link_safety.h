#pragma once
// Which addresses taken from a web page the program lets go further. A page is outside input:
// its links may name local programs ("file:", "C:\...", "\\host\share\..."), or smuggle quotes,
// blanks or control bytes that split the command line the shell builds from an address. Only
// whole, plain web and mail addresses pass; everything else is dropped without a message.
#include <string>
#include <string_view>
#include <vector>

namespace web {

// Longer addresses are refused; no page the program reads needs more.
inline constexpr size_t kMaxLinkBytes = 2048;

// An "http://" or "https://" address (scheme in any letter case) with a host of letters,
// digits, '.', '-' and '_', an optional decimal port and no user part; the rest holds only
// bytes that cannot end a quoted argument or an attribute: no control bytes (NUL included),
// no blank, none of " ' < > \ ^ ` { | }, and every '%' starts a two-digit escape other than
// %00. GBK bytes (0x80 and above) pass: addresses are bytes.
bool IsWebAddress(std::string_view address);

// What a page may hand to the shell (a link with target "_blank", "open in new window"): a web
// address as above, or "mailto:" followed by the same safe bytes.
bool IsShellSafeAddress(std::string_view address);

// Whether a link on the page at `page` may lead the pane itself to `target`. A web page or a
// page made from text ("about:blank") goes to web addresses and "about:blank" only; a page
// read from a drive ("C:\...", "file:///C:/...") also to other paths on a drive. A UNC path
// ("\\host\share", "//host/share", "file://host/share") is never followed: reading it would
// hand the user's logon to whatever host the page names.
bool MayFollowLink(std::string_view page, std::string_view target);

// Whether a pane would read the address from a disk or a share: a path (drive, UNC or
// relative) or a "file:" address.
bool NamesLocalFile(std::string_view address);

// A local page address as a path: "file:///C:/x" and "file://localhost/C:/x" give "C:/x",
// a drive path stays as it is; empty for anything else (a UNC path or "file://host/..." too).
std::string LocalPathOf(std::string_view address);

// Redirects followed for one request before it counts as failed.
inline constexpr int kMaxRedirects = 10;

// Where a redirect from `current` with the Location `location` leads: the absolute address when
// it is a web address, empty when the redirect must fail (to "file:", a path, anything else).
std::string RedirectTarget(std::string_view current, std::string_view location);

// The movie behind a result: the first link that is a web address and whose last four
// characters read ".swf" in any letter case; empty when there is none.
std::string FirstMovieLink(const std::vector<std::string>& links);

// Text for our own generated pages: & < > " ' become character references, so the text ends
// neither an attribute value nor a text run.
std::string EscapeHtml(std::string_view text);

}  // namespace web
