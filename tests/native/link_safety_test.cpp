// What a hostile page's addresses may and may not reach: the shell, the movie player, the
// pane's own navigation, a redirect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/link_safety.h"

namespace {

using web::IsShellSafeAddress;
using web::IsWebAddress;

// The length is given explicitly so that an embedded NUL stays in the string instead of ending it.
std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

// A mailto address passes the shell check without being a web address. Every other case is either
// accepted by both checks or refused by both.
TEST(LinkSafety, OnlyWholePlainWebAndMailAddressesReachTheShell) {
  struct Case {
    std::string address;
    bool web;
    bool shell;
  } cases[] = {
      {"http://h.example/a.swf", true, true},
      {"HTTPS://H.EXAMPLE:8080/A.SWF?x=1&y=%20#top", true, true},
      {"http://127.0.0.1:5000/movies/First.SWF", true, true},
      {"http://h/东风破.swf", true, true},
      {"http://h/\x81\x5c.swf", true, true},  // a GBK character whose second byte is '\'
      {"mailto:me@h.example?subject=hi", false, true},
      // A quote ends the shell's quoted argument, or our href, early.
      {"file:///C:/Windows/System32/calc.exe\" x=\".swf", false, false},
      {"http://h/calc.exe\" x=\".swf", false, false},
      {"http://h/a'.swf", false, false},
      {"http://h/\x81\".swf", false, false},  // '"' is no second byte of a GBK character
      {"mailto:me@x\"&calc", false, false},
      // NUL and other control bytes cut or split the address.
      {Bytes("http://h/calc.exe\0.swf", 22), false, false},
      {"http://h/a\t.swf", false, false},
      {"http://h/a\n.swf", false, false},
      {"http://h/a%00.swf", false, false},
      {"http://h/a%zz.swf", false, false},
      {"http://h/a%2", false, false},
      {"http://h/a b.swf", false, false},
      {" http://h/a.swf", false, false},
      {"mailto:a b@c", false, false},
      // Programs and shares on this machine or another.
      {"\\\\host\\share\\run.exe", false, false},
      {"//host/share/run.exe", false, false},
      {"C:\\Windows\\System32\\calc.exe", false, false},
      {"file://host/share/x.swf", false, false},
      {"http://h\\..\\..\\x.exe", false, false},
      {"javascript:alert(1)", false, false},
      {"ftp://h/x.swf", false, false},
      // Addresses that hide their host or have none.
      {"http://user:pw@h.example/a.swf", false, false},
      {"http://", false, false},
      {"http:///C:/x.swf", false, false},
      {"http://h:123456/", false, false},
      {"http://h<script>/", false, false},
      {"mailto:", false, false},
      {"http://h/" + std::string(web::kMaxLinkBytes, 'x'), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
    EXPECT_EQ(IsShellSafeAddress(c.address), c.shell) << c.address;
  }
}

// The first three entries are refused outright. "a.swf?x=1" is passed over because it ends in its
// query, not in ".swf". The ending is matched regardless of case, and an earlier match wins over
// "b.swf".
TEST(LinkSafety, TheMovieIsTheFirstWebLinkEndingInSwf) {
  const std::vector<std::string> hostile = {
      "file:///C:/Windows/System32/calc.exe\" x=\".swf", Bytes("http://h/calc.exe\0.swf", 22),
      "\\\\host\\share\\m.swf", "http://h/a.swf?x=1", "http://h/Movie.SWF", "http://h/b.swf"};
  EXPECT_EQ(web::FirstMovieLink(hostile), "http://h/Movie.SWF");
  // A drive path, a web link whose name only contains ".swf", and a bare "swf" all give the empty
  // string, as does an empty list.
  EXPECT_EQ(web::FirstMovieLink({"C:\\m.swf", "http://h/a.swf.htm", "swf"}), "");
  EXPECT_EQ(web::FirstMovieLink({}), "");
}

// A web page may lead only to web addresses and about:blank. A page on a drive may lead to another
// drive page or to the web. A share is never a target, and a page on a share may not lead to a
// drive.
TEST(LinkSafety, PagesLeadTheirPaneOnlyToWebAddressesOrFromDriveToDrive) {
  struct Case {
    const char* page;
    const char* target;
    bool follows;
  } cases[] = {
      {"http://h/p.htm", "http://h/q.htm", true},
      {"http://h/p.htm", "about:blank", true},
      {"http://h/p.htm", "C:\\dir\\x.htm", false},
      {"http://h/p.htm", "file:///C:/x.htm", false},
      {"about:blank", "C:\\x.htm", false},
      {"C:\\dir\\page.htm", "C:\\dir\\next.htm", true},
      {"C:\\dir\\page.htm", "http://h/", true},
      {"file:///C:/dir/p.htm", "file:///C:/dir/q.htm", true},
      {"C:\\dir\\page.htm", "\\\\host\\share\\x.htm", false},
      {"C:\\dir\\page.htm", "//host/share/x.htm", false},
      {"C:\\dir\\page.htm", "file://host/share/x.htm", false},
      {"\\\\host\\share\\page.htm", "C:\\x.htm", false},
  };
  for (const Case& c : cases) EXPECT_EQ(web::MayFollowLink(c.page, c.target), c.follows) << c.page << " -> " << c.target;
}

TEST(LinkSafety, FileAddressesNameDrivePathsOnly) {
  for (const char* local : {"C:\\x.htm", "\\\\host\\share\\x.htm", "//host/x", "x.htm", "FILE:///C:/x", "file://host/x"})
    EXPECT_TRUE(web::NamesLocalFile(local)) << local;
  for (const char* remote : {"http://h/x", "ABOUT:BLANK", "gopher://h/"}) EXPECT_FALSE(web::NamesLocalFile(remote)) << remote;
  EXPECT_EQ(web::LocalPathOf("file:///C:/a/b.htm"), "C:/a/b.htm");
  EXPECT_EQ(web::LocalPathOf("FILE://localhost/d:/a.htm"), "d:/a.htm");
  EXPECT_EQ(web::LocalPathOf("C:\\a\\b.htm"), "C:\\a\\b.htm");
  for (const char* refused : {"file://host/share/x.htm", "file:////host/share/x", "\\\\host\\share\\x.htm",
                              "//host/x", "file:C:/x", "http://h/x", "x.htm"})
    EXPECT_EQ(web::LocalPathOf(refused), "") << refused;
}

TEST(LinkSafety, RedirectsLeadOnlyToWebAddresses) {
  struct Case {
    const char* location;
    const char* next;
  } cases[] = {
      {"c.htm", "http://h/a/c.htm"},
      {"/x/y.htm?q", "http://h/x/y.htm?q"},
      {"https://o.example/x", "https://o.example/x"},
      {"//o.example/x", "http://o.example/x"},
      {"file:///C:/Windows/System32/calc.exe", ""},
      {"\\\\host\\share\\x", ""},
      {"C:\\x.htm", ""},
      {"javascript:x", ""},
      {"", ""},
      {"  ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(web::RedirectTarget("http://h/a/b.htm", c.location), c.next) << c.location;
}

// Escaping all five characters keeps the text from closing an attribute in either kind of quote
// and from opening or ending markup. Multibyte UTF-8 passes through unchanged.
TEST(LinkSafety, EscapedTextEndsNoAttributeAndNoTextRun) {
  EXPECT_EQ(web::EscapeHtml("a\"b'c<d>e&f"), "a&quot;b&#39;c&lt;d&gt;e&amp;f");
  EXPECT_EQ(web::EscapeHtml("东风破"), "东风破");
}

}  // namespace
