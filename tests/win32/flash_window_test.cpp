// The movie control against generated and real movies, local files, file addresses and a web
// server of the test's own on 127.0.0.1.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "action_assembler.h"
#include "loopback_http_server.h"
#include "playback/flash_window.h"
#include "playback/movie_download.h"
#include "blank_movie.h"
#include "swf_writer/swf_writer.h"
#include "ui/gdi.h"
#include "ui/windowed_controls.h"

namespace {

using playback::FlashError;
using playback::FlashWindow;
using testsupport::LoopbackHttpServer;
using testsupport::ServedContent;

// ---------------------------------------------------------------------------------------------
// Generated movies: a 100 x 100 pixel stage, a rate, plain frames and an optional background.
// The default rate of 1 fps is slow enough that no timer beat lands inside a test's steps.

std::string MakeSwf(int frames, double fps = 1, std::optional<std::uint32_t> background = {}) {
  return testsupport::WriteSwf({.stage_width_px = 100,
                                .stage_height_px = 100,
                                .frames_per_second = fps,
                                .frame_count = frames,
                                .background_rgb = background});
}

class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    path_ = std::string(base) + "tl_flash_window_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const std::string& f : files_) DeleteFileA(f.c_str());
    RemoveDirectoryA(path_.c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string file = path_ + name;
    std::ofstream(file, std::ios::binary) << bytes;
    files_.push_back(file);
    return file;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// ---------------------------------------------------------------------------------------------
// Message pumping: the control raises its events and takes downloads from posted messages.

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (done()) return true;
    }
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Pumps for `ms` and answers the time that really passed.
DWORD PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  PumpUntil([] { return false; }, ms);
  return GetTickCount() - start;
}

// ---------------------------------------------------------------------------------------------
// A port on 127.0.0.1 where nobody listens (taken from the system, then given back).
int ClosedPort() {
  const LoopbackHttpServer server(ServedContent{});
  return server.port();
}

// ---------------------------------------------------------------------------------------------
// Screen pixels, read from the window's device context as the snapshot reads them.

COLORREF ScreenPixel(HWND window, int x, int y) {
  UpdateWindow(window);
  ui::WindowDC dc(window);
  ui::MemoryDC mem(dc.get());
  ui::Bitmap pixel(CreateCompatibleBitmap(dc.get(), 1, 1));
  ui::Selected selected(mem.get(), pixel.get());
  BitBlt(mem.get(), 0, 0, 1, 1, dc.get(), x, y, SRCCOPY);
  return GetPixel(mem.get(), 0, 0);
}

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(c));
  return text;
}

// ---------------------------------------------------------------------------------------------

constexpr int kViewWidth = 400;
constexpr int kViewHeight = 200;

class FlashWindowTest : public testing::Test {
 protected:
  // One host window for the suite, shown only by the tests that look at the screen: taking a
  // shown top-level window down costs seconds under Xvfb without a window manager.
  static void SetUpTestSuite() {
    host_ = new ui::Form(L"TLFlashWindowTestHost", "flash window test");
    host_->SetBounds(0, 0, kViewWidth, kViewHeight);
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }

  FlashWindowTest() : flash_(MakeControl()), threeFrames_(folder_.Write("three.swf", MakeSwf(3))) {}

  std::unique_ptr<FlashWindow> MakeControl() {
    auto flash = std::make_unique<FlashWindow>(host_);
    flash->SetBounds(0, 0, kViewWidth, kViewHeight);
    flash->OnReadyStateChange = [this](int state) { events_.push_back(state); };
    return flash;
  }

  bool WaitForEvent(int state) {
    return PumpUntil([&] { return !events_.empty() && events_.back() == state; });
  }

  void LoadAndSettle(const std::string& movie) {
    flash_->SetMovie(movie);
    ASSERT_TRUE(WaitForEvent(flash_->ReadyState())) << movie;
    events_.clear();
  }

  void ExpectEmpty(const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(flash_->ReadyState(), 0);
    EXPECT_THROW(flash_->TotalFrames(), FlashError);
    EXPECT_EQ(flash_->CurrentFrame(), 0);
    EXPECT_FALSE(flash_->IsPlaying());
  }

  static ui::Form* host_;
  TempFolder folder_;
  std::vector<int> events_;
  std::unique_ptr<FlashWindow> flash_;
  std::string threeFrames_;
};

ui::Form* FlashWindowTest::host_ = nullptr;

TEST_F(FlashWindowTest, LocalFileIsCompleteAtOnceAndAnnouncedAfterSetMovieReturns) {
  flash_->SetMovie(threeFrames_);
  EXPECT_EQ(flash_->ReadyState(), 4);
  EXPECT_EQ(flash_->TotalFrames(), 3);
  EXPECT_EQ(flash_->Movie(), threeFrames_);
  EXPECT_TRUE(flash_->IsPlaying());
  EXPECT_TRUE(events_.empty()) << "raised from inside SetMovie";

  ASSERT_TRUE(WaitForEvent(4));
  EXPECT_EQ(events_, (std::vector<int>{1, 4}));

  // A second load of the same file goes through loading again.
  events_.clear();
  flash_->SetMovie(threeFrames_);
  ASSERT_TRUE(WaitForEvent(4));
  EXPECT_EQ(events_, (std::vector<int>{1, 4}));
}

TEST_F(FlashWindowTest, TotalFramesOfCorpusMoviesAreTheirShownFrames) {
  const std::string corpus = TL_CORPUS_DIR;
  std::ifstream manifest(corpus + "/MANIFEST.tsv");
  if (!manifest) GTEST_SKIP() << "no corpus at " << corpus;

  auto split = [](const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
    return fields;
  };
  std::string line;
  std::getline(manifest, line);
  std::vector<std::string> columns = split(line);
  auto column = [&](const std::string& name) {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == name) return i;
    ADD_FAILURE() << "manifest lacks " << name;
    return size_t{0};
  };
  const size_t pathColumn = column("path"), framesColumn = column("showframe_count");

  int movies = 0;
  while (std::getline(manifest, line)) {
    std::vector<std::string> row = split(line);
    if (row.size() <= std::max(pathColumn, framesColumn)) continue;
    SCOPED_TRACE(row[pathColumn]);
    flash_->SetMovie(corpus + "/" + row[pathColumn]);
    EXPECT_EQ(flash_->ReadyState(), 4);
    EXPECT_EQ(flash_->TotalFrames(), std::stoi(row[framesColumn]));
    ++movies;
  }
  EXPECT_GT(movies, 0);
}

TEST_F(FlashWindowTest, CommandsMoveTheTimeline) {
  LoadAndSettle(threeFrames_);
  flash_->Stop();
  flash_->Rewind();
  flash_->Play();

  struct Step {
    const char* what;
    std::function<void(FlashWindow&)> act;
    int frame;
    bool playing;
  };
  const Step steps[] = {
      {"tick", [](FlashWindow& f) { f.ClockTick(); }, 1, true},
      {"Stop", [](FlashWindow& f) { f.Stop(); }, 1, false},
      {"tick while stopped", [](FlashWindow& f) { f.ClockTick(); }, 1, false},
      {"Play", [](FlashWindow& f) { f.Play(); }, 1, true},
      {"tick", [](FlashWindow& f) { f.ClockTick(); }, 2, true},
      {"tick past the end with loop on", [](FlashWindow& f) { f.ClockTick(); }, 0, true},
      {"StopPlay", [](FlashWindow& f) { f.StopPlay(); }, 0, false},
      {"Forward", [](FlashWindow& f) { f.Forward(); }, 1, false},
      {"Forward twice more, held at the end", [](FlashWindow& f) { f.Forward(); f.Forward(); }, 2, false},
      {"Rewind", [](FlashWindow& f) { f.Rewind(); }, 0, false},
      {"GotoFrame 2", [](FlashWindow& f) { f.GotoFrame(2); }, 2, false},
      {"GotoFrame beyond the end", [](FlashWindow& f) { f.GotoFrame(99); }, 2, false},
      {"GotoFrame below 0", [](FlashWindow& f) { f.GotoFrame(-5); }, 0, false},
  };
  for (const Step& step : steps) {
    step.act(*flash_);
    EXPECT_EQ(flash_->CurrentFrame(), step.frame) << step.what;
    EXPECT_EQ(flash_->IsPlaying(), step.playing) << step.what;
  }
}

TEST_F(FlashWindowTest, WithoutLoopTheMovieHaltsOnItsLastFrame) {
  flash_->SetLoop(false);  // written before the load: it holds for the movie loaded next
  LoadAndSettle(threeFrames_);
  EXPECT_FALSE(flash_->Loop());
  flash_->Rewind();
  flash_->Play();
  for (int i = 0; i < 5; ++i) flash_->ClockTick();
  EXPECT_EQ(flash_->CurrentFrame(), 2);
  EXPECT_FALSE(flash_->IsPlaying());
}

TEST_F(FlashWindowTest, FrameTimerRunsTheTimelineAtTheMovieRate) {
  LoadAndSettle(folder_.Write("fast.swf", MakeSwf(1000, 30)));
  const DWORD elapsed = PumpFor(600);
  const int frame = flash_->CurrentFrame();
  EXPECT_GT(frame, 0);
  // Never faster than 30 beats a second (one frame of slack for the timer's start).
  EXPECT_LE(frame, static_cast<int>(elapsed * 30 / 1000) + 1);

  flash_->Stop();
  PumpFor(200);
  EXPECT_EQ(flash_->CurrentFrame(), frame);
}

TEST_F(FlashWindowTest, FailedLoadLeavesTheControlEmpty) {
  const struct {
    const char* what;
    std::string movie;
  } cases[] = {
      {"not a movie", folder_.Write("notes.swf", "just some text, not a movie")},
      {"truncated movie", folder_.Write("cut.swf", MakeSwf(3).substr(0, 20))},
      {"missing file", folder_.Path() + "absent.swf"},
      {"empty text", ""},
  };
  for (const auto& c : cases) {
    LoadAndSettle(threeFrames_);  // a movie the failed load replaces
    flash_->SetMovie(c.movie);
    ExpectEmpty(c.what);
    flash_->ClockTick();
    flash_->Forward();
    EXPECT_EQ(flash_->CurrentFrame(), 0) << c.what;
    EXPECT_TRUE(WaitForEvent(0)) << c.what;
  }
}

TEST(FlashWindowNoMovie, ReadsOfAnUntouchedControl) {
  ui::Form host(L"TLFlashWindowTestHost", "flash window test");
  FlashWindow flash(&host);
  EXPECT_EQ(flash.ReadyState(), 0);
  EXPECT_THROW(flash.TotalFrames(), FlashError);
  EXPECT_EQ(flash.CurrentFrame(), 0);
  EXPECT_FALSE(flash.IsPlaying());
  EXPECT_TRUE(flash.Loop());
  EXPECT_EQ(flash.Movie(), "");
}

TEST_F(FlashWindowTest, WebAddressLoadsInTheBackground) {
  LoopbackHttpServer server({.by_path = {{"/movie.swf", MakeSwf(5)}}});
  ASSERT_TRUE(server.Listening());
  const std::string url = server.Url("/movie.swf");

  flash_->SetMovie(url);
  EXPECT_EQ(flash_->ReadyState(), 1);
  EXPECT_EQ(flash_->TotalFrames(), 0);  // under way: no frames yet, and no error
  EXPECT_FALSE(flash_->IsPlaying());
  EXPECT_EQ(flash_->Movie(), url);

  ASSERT_TRUE(WaitForEvent(4));
  EXPECT_EQ(events_, (std::vector<int>{1, 4}));
  EXPECT_EQ(flash_->TotalFrames(), 5);
  EXPECT_TRUE(flash_->IsPlaying());

  // Stop written while the movie is on its way holds once it arrives.
  events_.clear();
  flash_->SetMovie(url);
  flash_->Stop();
  ASSERT_TRUE(WaitForEvent(4));
  EXPECT_FALSE(flash_->IsPlaying());
  // The server counts an answer once it is sent, which may be after the control has it.
  EXPECT_TRUE(PumpUntil([&] { return server.AnswersSent() == 2; }, 2000));
}

TEST_F(FlashWindowTest, FileAddressLoadsInTheBackground) {
  std::string url = "file:///" + threeFrames_;
  for (char& c : url)
    if (c == '\\') c = '/';
  flash_->SetMovie(url);
  EXPECT_EQ(flash_->ReadyState(), 1);
  ASSERT_TRUE(WaitForEvent(4));
  EXPECT_EQ(flash_->TotalFrames(), 3);
}

TEST_F(FlashWindowTest, FailedDownloadLeavesTheControlEmpty) {
  // The error page is a movie: an error status fails whatever the page holds.
  LoopbackHttpServer server({.by_path = {{"/notes.swf", "just some text, not a movie"}}, .not_found = MakeSwf(2)});
  ASSERT_TRUE(server.Listening());
  const struct {
    const char* what;
    std::string url;
  } cases[] = {
      {"HTTP 404", server.Url("/absent.swf")},
      {"served bytes that are no movie", server.Url("/notes.swf")},
      {"connection refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/movie.swf"},
      {"missing file address", "file:///" + folder_.Path() + "absent.swf"},
  };
  for (const auto& c : cases) {
    LoadAndSettle(threeFrames_);
    flash_->SetMovie(c.url);
    EXPECT_EQ(flash_->TotalFrames(), 0) << c.what;
    ASSERT_TRUE(WaitForEvent(0)) << c.what;
    ExpectEmpty(c.what);
  }
}

TEST_F(FlashWindowTest, NewerMovieSupersedesAPendingDownload) {
  LoopbackHttpServer server({.by_path = {{"/five.swf", MakeSwf(5)}, {"/seven.swf", MakeSwf(7)}}, .answer_delay_ms = 300});
  ASSERT_TRUE(server.Listening());

  // A local file replaces the download at once; the download's late result is dropped.
  flash_->SetMovie(server.Url("/five.swf"));
  flash_->SetMovie(threeFrames_);
  ASSERT_TRUE(PumpUntil([&] { return server.AnswersSent() == 1; }));
  PumpFor(500);  // time for the superseded worker to finish
  EXPECT_EQ(flash_->TotalFrames(), 3);
  EXPECT_EQ(flash_->ReadyState(), 4);
  EXPECT_EQ(events_, (std::vector<int>{1, 4}));

  // A second web address: the first one's result, which comes first, is not taken for it.
  LoadAndSettle(threeFrames_);
  flash_->SetMovie(server.Url("/five.swf"));
  flash_->SetMovie(server.Url("/seven.swf"));
  ASSERT_TRUE(WaitForEvent(4));
  EXPECT_EQ(flash_->TotalFrames(), 7);
  EXPECT_EQ(events_, (std::vector<int>{1, 4}));
  EXPECT_TRUE(PumpUntil([&] { return server.AnswersSent() == 3; }, 2000));
}

TEST_F(FlashWindowTest, ControlDestroyedDuringADownloadLetsTheWorkerFinish) {
  LoopbackHttpServer server({.by_path = {{"/movie.swf", MakeSwf(5)}}, .answer_delay_ms = 300});
  ASSERT_TRUE(server.Listening());
  flash_->SetMovie(server.Url("/movie.swf"));
  flash_.reset();
  ASSERT_TRUE(PumpUntil([&] { return server.AnswersSent() == 1; }));
  PumpFor(500);
  // The worker ran to its end with its control gone; a new control works as ever.
  flash_ = MakeControl();
  flash_->SetMovie(threeFrames_);
  EXPECT_EQ(flash_->TotalFrames(), 3);
  EXPECT_TRUE(events_.empty());
}

// A NetStream's file is handed over as it arrives: the worker posts whenever it has bytes the
// window has not taken, and once more at the end, saying whether the file came whole.
TEST(MovieDownloadStream, HandsOverTheBytesAsTheyArriveAndSaysHowItEnded) {
  std::string body(300000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 251);
  LoopbackHttpServer server({.by_path = {{"/clip.flv", body}}});
  ASSERT_TRUE(server.Listening());
  TempFolder folder;
  const std::string local = folder.Write("clip.flv", body);
  constexpr UINT kMessage = WM_APP + 9;
  HWND sink = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(sink, nullptr);
  const struct {
    const char* what;
    std::string address;
    bool complete;
  } cases[] = {
      {"served", server.Url("/clip.flv"), true},
      {"a local file", local, true},
      {"HTTP 404", server.Url("/absent.flv"), false},
      {"connection refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/clip.flv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto download = playback::MovieDownload::StartStream(c.address, sink, kMessage, 7);
    std::string got;
    std::vector<std::uint8_t> piece;
    playback::MovieDownload::Arrival arrival;
    const DWORD start = GetTickCount();
    while (!arrival.ended && GetTickCount() - start < 20000) {
      MSG msg;
      if (!PeekMessageW(&msg, sink, kMessage, kMessage, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
        continue;
      }
      EXPECT_EQ(msg.wParam, 7u);
      arrival = download->TakeArrived(piece);
      got.append(piece.begin(), piece.end());
    }
    ASSERT_TRUE(arrival.ended);
    EXPECT_EQ(arrival.complete, c.complete);
    if (c.complete) {
      EXPECT_TRUE(got == body) << got.size() << " bytes";
      EXPECT_EQ(arrival.total, std::optional<std::uint64_t>(body.size()));
    } else {
      EXPECT_TRUE(got.empty());
    }
  }
  DestroyWindow(sink);
}

TEST(PathFromFileUrl, NamesTheLocalFile) {
  const struct {
    const char* url;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///C:/movies/a.swf", "C:\\movies\\a.swf"},
      {"FILE:///c:/a%20b.swf", "c:\\a b.swf"},
      {"file://C:/a.swf", "C:\\a.swf"},
      {"file:///C|/a.swf", "C:\\a.swf"},
      {"file://localhost/C:/a.swf", "C:\\a.swf"},
      {"file://server/share/a.swf", "\\\\server\\share\\a.swf"},
      {"file:///%D6%D0.swf", "\\\xD6\xD0.swf"},  // a GBK name, escaped byte by byte
      {"file:///C:/100%.swf", "C:\\100%.swf"},   // a lone '%' stays as it is
      {"http://host/a.swf", std::nullopt},
      {"file://", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(playback::PathFromFileUrl(c.url), c.path) << c.url;
}

TEST_F(FlashWindowTest, PaintsTheViewAndTheStageWhereTheScaleModeAndZoomPutIt) {
  host_->Show();
  // A square stage in a 400 x 200 view: shown whole it is 200 x 200 at x 100..300.
  LoadAndSettle(folder_.Write("blue.swf", MakeSwf(3, 1, 0x336699)));
  HWND window = flash_->Handle();
  const COLORREF stage = RGB(0x33, 0x66, 0x99), black = RGB(0, 0, 0);
  auto expectPixel = [&](int x, int y, COLORREF want, const char* what) {
    EXPECT_EQ(Hex(ScreenPixel(window, x, y)), Hex(want)) << what << " at " << x << "," << y;
  };

  expectPixel(200, 100, stage, "stage centre");
  expectPixel(20, 100, black, "bar left of the stage");
  expectPixel(120, 100, stage, "stage near its left edge");
  EXPECT_EQ(flash_->BackgroundColor(), 0x336699u);

  flash_->Zoom(200);  // half size around the centre: x 150..250
  expectPixel(120, 100, black, "left of the halved stage");
  expectPixel(200, 100, stage, "centre of the halved stage");
  flash_->Zoom(50);
  expectPixel(120, 100, stage, "zoomed back");

  flash_->SetScaleMode(2);
  expectPixel(20, 100, stage, "exact fit fills the view");
  flash_->SetScaleMode(0);
  expectPixel(20, 100, black, "show all again");

  // Written colours govern the whole view; 0x00RRGGBB, so 0xFF0000 is red.
  flash_->SetBackgroundColor(0xFF0000);
  expectPixel(20, 100, RGB(255, 0, 0), "bar in the written colour");
  expectPixel(200, 100, RGB(255, 0, 0), "stage in the written colour");
  flash_->SetBGColor("");
  expectPixel(200, 100, RGB(255, 0, 0), "empty BGColor changes nothing");
  flash_->SetBGColor("#0000FF");
  expectPixel(200, 100, RGB(0, 0, 255), "BGColor text");
  EXPECT_EQ(flash_->BackgroundColor(), 0x0000FFu);

  flash_->SetMovie("");
  expectPixel(200, 100, RGB(0, 0, 255), "no movie, written colour");
}

TEST_F(FlashWindowTest, ShowVerbShowsTheWindowAtItsBounds) {
  host_->Show();
  flash_->SetBounds(10, 20, 150, 90);
  ShowWindow(flash_->Handle(), SW_HIDE);
  flash_->DoVerbShow();
  EXPECT_TRUE(IsWindowVisible(flash_->Handle()));
  RECT r;
  GetWindowRect(flash_->Handle(), &r);
  MapWindowPoints(nullptr, host_->Handle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right - r.left, 150);
  EXPECT_EQ(r.bottom - r.top, 90);
}

// A 100 x 100 pixel white stage with a red square over its top-left quarter.
std::string MakeSquareSwf() {
  swfwrite::SwfBuilder b;
  b.xmax = b.ymax = 2000;
  b.background(255, 255, 255);
  swfwrite::ShapeBuilder square(1, swfwrite::Styles{{swfwrite::Fill::solid(swfwrite::Rgba{255, 0, 0})}, {}});
  square.select(1, 0, 0).rectangle(0, 0, 1000, 1000);
  b.defineShape(1, square, 0, 1000, 0, 1000);
  b.place(1, 1).showFrame().end();
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(FlashWindowTest, ShowsTheMoviesPictureWhereTheScaleModePutsIt) {
  host_->Show();
  LoadAndSettle(folder_.Write("square.swf", MakeSquareSwf()));
  HWND window = flash_->Handle();
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  // Shown whole, the stage is 200 x 200 at x 100..300: the square covers x 100..200, y 0..100.
  EXPECT_EQ(Hex(ScreenPixel(window, 150, 50)), Hex(red));
  EXPECT_EQ(Hex(ScreenPixel(window, 250, 150)), Hex(white));
  EXPECT_EQ(Hex(ScreenPixel(window, 20, 100)), Hex(black));
  flash_->SetScaleMode(2);  // stretched over 400 x 200: the square is x 0..200, y 0..100
  EXPECT_EQ(Hex(ScreenPixel(window, 50, 50)), Hex(red));
  EXPECT_EQ(Hex(ScreenPixel(window, 250, 50)), Hex(white));
  flash_->SetScaleMode(0);
  flash_->SetBackgroundColor(0x0000FF);  // the written colour replaces the stage's own
  EXPECT_EQ(Hex(ScreenPixel(window, 250, 150)), Hex(RGB(0, 0, 255)));
  EXPECT_EQ(Hex(ScreenPixel(window, 150, 50)), Hex(red));
}

// The red square of MakeSquareSwf, moved 50 stage pixels right on a second frame.
std::string MakeMovingSquareSwf() {
  swfwrite::SwfBuilder b;
  b.xmax = b.ymax = 2000;
  b.frameCount = 2;
  b.rateFixed = 1 << 8;  // 1 fps: no timer beat moves it while the test pumps messages
  b.background(255, 255, 255);
  swfwrite::ShapeBuilder square(1, swfwrite::Styles{{swfwrite::Fill::solid(swfwrite::Rgba{255, 0, 0})}, {}});
  square.select(1, 0, 0).rectangle(0, 0, 1000, 1000);
  b.defineShape(1, square, 0, 1000, 0, 1000);
  b.place(1, 1).showFrame();
  swfwrite::Place move;
  move.move = true;
  move.matrix = swfwrite::Matrix::translate(1000, 0);
  b.placeObject2(move).showFrame().end();
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(FlashWindowTest, AStillPictureIsNeitherDrawnNorInvalidatedAgain) {
  host_->Show();
  HWND window = flash_->Handle();
  auto invalidated = [&] { return GetUpdateRect(window, nullptr, FALSE) != FALSE; };

  // A one-frame movie that loops: frame after frame and under the moving pointer, the picture
  // drawn first stays on screen.
  LoadAndSettle(folder_.Write("still.swf", MakeSquareSwf()));
  UpdateWindow(window);
  const std::uint64_t first = flash_->PicturesDrawn();
  EXPECT_GE(first, 1u);
  for (int i = 0; i < 10; ++i) {
    flash_->ClockTick();
    EXPECT_FALSE(invalidated()) << "frame " << i;
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(100 + 10 * i, 50 + 5 * i));
    EXPECT_FALSE(invalidated()) << "pointer move " << i;
    UpdateWindow(window);
  }
  EXPECT_EQ(flash_->PicturesDrawn(), first);
  EXPECT_EQ(Hex(ScreenPixel(window, 150, 50)), Hex(RGB(255, 0, 0)));
  flash_->Zoom(200);  // a new view is a new picture
  UpdateWindow(window);
  EXPECT_EQ(flash_->PicturesDrawn(), first + 1);

  // A square that moves every frame is drawn every frame, where the frame puts it.
  LoadAndSettle(folder_.Write("moving.swf", MakeMovingSquareSwf()));
  UpdateWindow(window);
  const std::uint64_t before = flash_->PicturesDrawn();
  for (int i = 1; i <= 4; ++i) {
    flash_->ClockTick();
    EXPECT_TRUE(invalidated()) << "frame " << i;
    const bool moved = i % 2 == 1;  // stage 200 x 200 at x 100..300: the square at 150 or 250
    EXPECT_EQ(Hex(ScreenPixel(window, moved ? 250 : 150, 50)), Hex(RGB(255, 0, 0))) << "frame " << i;
    EXPECT_EQ(Hex(ScreenPixel(window, moved ? 150 : 250, 50)), Hex(RGB(255, 255, 255))) << "frame " << i;
    EXPECT_EQ(flash_->PicturesDrawn(), before + i);
  }
}

TEST_F(FlashWindowTest, BeatsMoveTheMovieByTheClockNotByTheirCount) {
  LoadAndSettle(folder_.Write("long.swf", MakeSwf(1000, 24)));
  std::chrono::nanoseconds now{0};
  flash_->SetClock([&] { return now; });
  flash_->Rewind();
  flash_->Play();
  // Ten seconds of beats at a coarse timer's 15.6 ms, some of them late.
  for (int beat = 0; now < std::chrono::seconds(10); ++beat) {
    now += std::chrono::microseconds(beat % 7 == 0 ? 31250 : 15625);
    if (now > std::chrono::seconds(10)) now = std::chrono::seconds(10);
    flash_->ClockBeat();
  }
  EXPECT_NEAR(flash_->CurrentFrame(), 240, 2.4);
  // A second of being busy: a few frames are caught up, not all of them.
  const int before = flash_->CurrentFrame();
  now += std::chrono::seconds(1);
  flash_->ClockBeat();
  EXPECT_EQ(flash_->CurrentFrame() - before, 4);
}

// Not run by the suite (it takes ten seconds of wall time): how many frames the real timer and
// clock reach in ten seconds of a 24 fps movie. Run with --gtest_also_run_disabled_tests.
TEST_F(FlashWindowTest, DISABLED_RealClockTenSecondsAt24Fps) {
  LoadAndSettle(folder_.Write("long24.swf", MakeSwf(1000, 24)));
  flash_->Rewind();
  flash_->Play();
  const DWORD elapsed = PumpFor(10000);
  std::printf("frames in %lu ms at 24 fps: %d (ideal %lu)\n", static_cast<unsigned long>(elapsed),
              flash_->CurrentFrame(), static_cast<unsigned long>(elapsed * 24 / 1000));
  EXPECT_NEAR(flash_->CurrentFrame(), elapsed * 24 / 1000.0, elapsed * 24 / 100000.0 + 1);
}

}  // namespace

namespace {

// A movie whose first frame loads `what` through `action` and stops; `_root.onData` sends it
// to its third frame once variables arrive.
std::string LoadingMovie(const std::string& action) {
  swfwrite::SwfBuilder b;
  b.version = 6;
  b.xmax = b.ymax = 2000;
  b.frameCount = 3;
  b.doAction({testsupport::AssembleActions(
      "push \"_root\"\ngetVariable\npush \"onData\"\n"
      "defineFunction () {\n push 3, 1, \"this\"\n getVariable\n push \"gotoAndStop\"\n callMethod\n pop\n}\n"
      "setMember\n" + action + "\nstop\nend")});
  b.showFrame().showFrame().showFrame().end();
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_F(FlashWindowTest, ScriptsLoadFilesBesideTheMovieAndWebAddressesInTheBackground) {
  LoopbackHttpServer server({.by_path = {{"/web.txt", "from=web"}}});
  ASSERT_TRUE(server.Listening());
  struct Case {
    const char* what;
    std::string action;
  };
  const Case cases[] = {
      {"a file beside the movie", "push \"vars.txt\", \"_level0\"\ngetUrl2 0x80"},
      {"a web address", "push \"" + server.Url("/web.txt") + "\", \"_level0\"\ngetUrl2 0x80"},
  };
  ASSERT_FALSE(folder_.Write("vars.txt", "from=file").empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadAndSettle(folder_.Write("loads.swf", LoadingMovie(c.action)));
    flash_->ClockTick();  // the first frame's script asks; nothing waits for the answer
    EXPECT_EQ(flash_->CurrentFrame(), 0);
    EXPECT_TRUE(PumpUntil([&] { return flash_->CurrentFrame() == 2; }));
  }
}

TEST_F(FlashWindowTest, AMovieLoadedIntoLevelZeroTakesThePlayersPlace) {
  folder_.Write("five.swf", MakeSwf(5));
  const std::string main = folder_.Write("main.swf", LoadingMovie("push \"five.swf\", \"_level0\"\ngetUrl2 0"));
  LoadAndSettle(main);
  EXPECT_EQ(flash_->TotalFrames(), 3);
  flash_->ClockTick();
  EXPECT_TRUE(PumpUntil([&] { return flash_->TotalFrames() == 5; }));
  EXPECT_EQ(flash_->Movie(), main) << "the address asked for stays";
  EXPECT_EQ(flash_->ReadyState(), 4);
}

namespace {

// A sound device whose thread pulls from its source all the time, as waveOut's thread does,
// and counts the outputs open; destroying one stops its thread and waits for it.
class PullingOutput : public playback::SoundOutput {
 public:
  PullingOutput(Source source, std::atomic<int>& open) : source_(std::move(source)), open_(open) {
    ++open_;
    thread_ = std::thread([this] {
      std::vector<std::int16_t> buffer(2 * 256);
      while (!stopping_) {
        source_(buffer.data(), 256);
        ++pulls_;
        Sleep(0);
      }
    });
  }
  ~PullingOutput() override {
    stopping_ = true;
    thread_.join();
    --open_;
  }
  void Flush(const std::function<void()>& change) override { change(); }
  std::size_t PendingFrames() const override { return 0; }
  static std::atomic<long> pulls_;

 private:
  Source source_;
  std::atomic<int>& open_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};
std::atomic<long> PullingOutput::pulls_{0};

// A movie at 60 frames a second whose first frame starts an exported sound looping, then loads
// `again` into level 0: playing it replaces the player again and again while its sound plays.
std::string SoundingReloader(const std::string& again) {
  swfwrite::SwfBuilder b;
  b.version = 6;
  b.xmax = b.ymax = 2000;
  b.rateFixed = 60 << 8;
  b.frameCount = 2;
  swfwrite::Bytes sound;
  swfwrite::put16(sound, 7);
  sound.push_back((3 << 4) | (3 << 2) | 2);  // PCM, 44 kHz, 16-bit, mono
  swfwrite::put32(sound, 4410);
  for (int i = 0; i < 4410; ++i) swfwrite::put16(sound, static_cast<std::uint16_t>(3000 + i));
  b.tag(14, sound, true).exportAsset(7, "hum");
  b.doAction({testsupport::AssembleActions(
      "push \"s\", 0, \"Sound\"\nnewObject\nsetVariable\n"
      "push \"hum\", 1, \"s\"\ngetVariable\npush \"attachSound\"\ncallMethod\npop\n"
      "push 100, 0, 2, \"s\"\ngetVariable\npush \"start\"\ncallMethod\npop\n"
      "push \"" + again + "\", \"_level0\"\ngetUrl2 0\nstop\nend")});
  b.showFrame().showFrame().end();
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// The output's thread calls the player's mix() through a plain pointer: each player's output
// must be stopped, its thread joined, before that player is replaced or destroyed.
TEST_F(FlashWindowTest, TheSoundOutputStopsBeforeItsPlayerIsReplacedOrDestroyed) {
  folder_.Write("again.swf", SoundingReloader("again.swf"));
  std::atomic<int> open{0};
  int opened = 0, openWhileAnotherWas = 0;
  flash_->openSound = [&](playback::SoundOutput::Source source) -> std::unique_ptr<playback::SoundOutput> {
    ++opened;
    if (open.load() != 0) ++openWhileAnotherWas;
    return std::make_unique<PullingOutput>(std::move(source), open);
  };
  LoadAndSettle(folder_.Path() + "again.swf");
  // Level-0 replacements, one after the other, while every output's thread mixes.
  const long pullsBefore = PullingOutput::pulls_.load();
  EXPECT_TRUE(PumpUntil([&] { return opened >= 40; }, 30000)) << "replacements: " << opened - 1;
  EXPECT_GT(PullingOutput::pulls_.load(), pullsBefore) << "the outputs mixed";
  EXPECT_EQ(openWhileAnotherWas, 0) << "a player was replaced while the old one's output still pulled from it";
  // A new movie, and the control's end, close the output too.
  LoadAndSettle(threeFrames_);
  EXPECT_EQ(open.load(), 1);
  EXPECT_EQ(openWhileAnotherWas, 0);
  LoadAndSettle(folder_.Path() + "again.swf");
  flash_.reset();
  EXPECT_EQ(open.load(), 0) << "the control's end left an output pulling";
}

TEST_F(FlashWindowTest, AMovieWhoseScriptsRunAwayIsReportedOnceAndPlaysOn) {
  swfwrite::SwfBuilder b;
  b.version = 6;
  b.xmax = b.ymax = 2000;
  b.frameCount = 2;
  for (int frame = 0; frame < 2; ++frame)
    b.doAction({testsupport::AssembleActions("loop:\njump loop\nend")}).showFrame();
  b.end();
  const swfwrite::Bytes bytes = b.fws();
  int halts = 0;
  flash_->OnScriptsHalted = [&] { ++halts; };
  // Shown, the first frame's script has run (and was abandoned) before it was drawn.
  LoadAndSettle(folder_.Write("runaway.swf", std::string(bytes.begin(), bytes.end())));
  flash_->ClockTick();
  EXPECT_EQ(halts, 0);
  flash_->ClockTick();  // the third frame in a row whose script is abandoned
  EXPECT_EQ(halts, 1);
  const int before = flash_->CurrentFrame();
  flash_->ClockTick();
  flash_->ClockTick();
  EXPECT_EQ(halts, 1);
  EXPECT_EQ(flash_->CurrentFrame(), before);  // two frames on, in a loop of two
  flash_->ClockTick();
  EXPECT_NE(flash_->CurrentFrame(), before);

  LoadAndSettle(folder_.Write("runaway2.swf", std::string(bytes.begin(), bytes.end())));
  for (int i = 0; i < 3; ++i) flash_->ClockTick();
  EXPECT_EQ(halts, 2) << "a new movie is reported anew";
}

TEST_F(FlashWindowTest, AMovieOverItsMemoryBudgetIsReportedOnceAndTheNextOnePlays) {
  swfwrite::SwfBuilder b;
  b.version = 6;
  b.xmax = b.ymax = 2000;
  b.doAction({testsupport::AssembleActions("push \"a\", 0\ninitArray\nsetVariable\nloop:\npush \"" +
                                           std::string(1000, 'z') + "\", 1, \"a\"\ngetVariable\n"
                                           "push \"push\"\ncallMethod\npop\njump loop\nend")})
      .showFrame()
      .end();
  const swfwrite::Bytes bytes = b.fws();
  int overs = 0, halts = 0;
  flash_->OnMemoryBudgetExceeded = [&] { ++overs; };
  flash_->OnScriptsHalted = [&] { ++halts; };
  flash_->SetMemoryBudget(4u << 20);
  LoadAndSettle(folder_.Write("grows.swf", std::string(bytes.begin(), bytes.end())));
  for (int i = 0; i < 3; ++i) flash_->ClockTick();
  EXPECT_EQ(overs, 1);
  EXPECT_EQ(halts, 0) << "the budget is what stopped it";
  EXPECT_FALSE(flash_->IsPlaying());

  LoadAndSettle(threeFrames_);
  flash_->ClockTick();
  EXPECT_EQ(flash_->CurrentFrame(), 1);
  EXPECT_EQ(overs, 1);
}
