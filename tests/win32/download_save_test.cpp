// Saving a web movie goes through the platform's URL download: here the real one fetches from
// a small HTTP server that runs on a thread of this process.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/services.h"
#include "loopback_http_server.h"

namespace {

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
  testsupport::LoopbackHttpServer server({.by_path = {{"/movies/a.swf", movie}}});
  ASSERT_TRUE(server.Listening());
  const std::string target = TempFileName();
  {
    std::ofstream old(target, std::ios::binary);
    old << std::string(100000, 'x');  // longer than the movie
  }

  auto services = app::MakeRealServices();
  const std::string url = server.Url("/movies/a.swf");
  EXPECT_TRUE(services->DownloadToFile(url, target));
  EXPECT_EQ(ReadFileBytes(target), movie);
  EXPECT_EQ(server.RequestLines(), std::vector<std::string>{"GET /movies/a.swf"});
  DeleteFileA(target.c_str());
  // The download leaves a copy in the browser cache, where the cache scanner would find it.
  DeleteUrlCacheEntryA(url.c_str());
}
