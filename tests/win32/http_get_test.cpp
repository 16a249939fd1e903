// The GET behind the search and the browser pane: redirects followed by the program itself, a
// bounded number of times and only to web addresses.
#include <gtest/gtest.h>

#include "loopback_http_server.h"
#include "web/http_get.h"
#include "web/link_safety.h"

namespace {

TEST(HttpGet, FollowsRedirectsAndReturnsTheFinalAddress) {
  testsupport::LoopbackHttpServer site({.by_path = {{"/dir/c.htm", "page c"}},
                                        .redirects = {{"/a", "/b"}, {"/b", "dir/c.htm"}}});
  ASSERT_TRUE(site.Listening());
  web::HttpResponse response = web::HttpGet(site.Url("/a"));
  ASSERT_TRUE(response.ok) << response.error;
  EXPECT_EQ(response.body, "page c");
  EXPECT_EQ(response.finalUrl, site.Url("/dir/c.htm"));
  EXPECT_EQ(site.RequestLines(), (std::vector<std::string>{"GET /a", "GET /b", "GET /dir/c.htm"}));
}

TEST(HttpGet, RedirectLoopsAndRedirectsOffTheWebFail) {
  struct Case {
    const char* location;
    int requests;  // what the server sees before the GET gives up
  } cases[] = {
      {"/start", web::kMaxRedirects + 1},  // a loop
      {"file:///C:/windows/win.ini", 1},
      {"\\\\host\\share\\page.htm", 1},
      {"C:\\windows\\win.ini", 1},
  };
  for (const Case& c : cases) {
    testsupport::LoopbackHttpServer site(
        {.redirects = {{"/start", c.location}}, .any_path = "a body that must not be taken"});
    ASSERT_TRUE(site.Listening());
    web::HttpResponse response = web::HttpGet(site.Url("/start"));
    EXPECT_FALSE(response.ok) << c.location;
    EXPECT_FALSE(response.error.empty()) << c.location;
    EXPECT_EQ(response.body, "") << c.location;
    EXPECT_EQ(site.RequestsReceived(), c.requests) << c.location;
  }
}

}  // namespace
