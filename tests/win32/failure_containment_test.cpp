// Failures are contained: a movie load that raises (memory running out, or anything else) ends
// only the action that asked for it, and every entry from the system outlives a handler that
// fails. Sequential play over broken and huge files goes on.
#include <windows.h>
#include <zlib.h>

#include <exception>
#include <new>
#include <stdexcept>

#include "form_fixture.h"
#include "playback/flash_window.h"
#include "ui/application.h"
#include "ui/timer.h"

using namespace testing_support;

namespace {

struct Failure {
  const char* name;
  std::exception_ptr error;
};

std::vector<Failure> Failures() {
  return {{"out of memory", std::make_exception_ptr(std::bad_alloc())},
          {"a standard exception", std::make_exception_ptr(std::runtime_error("broken"))},
          {"something else", std::make_exception_ptr(42)}};
}

}  // namespace

class FailureContainment : public FormTest {
 protected:
  void SetUp() override { CreateForm(); }
  std::string Movie(const std::string& name) {
    folder.Write(name, MakeMovieBytes(100));
    return folder.File(name);
  }
  // What a load that failed leaves: the play button up, the progress timer off, the counter
  // and the bar cleared.
  void ExpectFailedLoadState() {
    EXPECT_FALSE(form->sp1->Down());
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_EQ(form->clabel->Caption(), "0/0");
    EXPECT_EQ(form->tb1->Max(), 1);
  }
};

TEST_F(FailureContainment, APreviewLoadThatRaisesEndsTheClickQuietly) {
  const std::string a = Movie("a.swf");
  for (const Failure& f : Failures()) {
    SCOPED_TRACE(f.name);
    SetPlaylist({a});
    form->playlist.Select(0);
    form->N21->checked = true;
    flash2().loadError = f.error;
    flash2().calls.clear();
    EXPECT_NO_THROW(form->ListBox1Click());
    EXPECT_EQ(form->ListBox1->Hint(), a);
    EXPECT_EQ(flash2().calls, std::vector<std::string>{"SetMovie " + a});  // not started
    EXPECT_EQ(Playlist(), std::vector<std::string>{a});
  }
}

TEST_F(FailureContainment, AMainLoadThatRaisesOnEnterLeavesThePlayButtonUp) {
  const std::string a = Movie("a.swf");
  for (const Failure& f : Failures()) {
    SCOPED_TRACE(f.name);
    SetPlaylist({a});
    form->Edit1->SetText(a);
    Flash1().loadError = f.error;
    EXPECT_NO_THROW(form->Edit1KeyDown(VK_RETURN, 0));
    ExpectFailedLoadState();
    EXPECT_EQ(form->playlist.Selected(), 0);
    EXPECT_EQ(Playlist(), std::vector<std::string>{a});
  }
}

TEST_F(FailureContainment, ALoadThatRaisesInTheSequentialAdvanceStopsThere) {
  const std::string a = Movie("a.swf"), b = Movie("b.swf");
  for (const Failure& f : Failures()) {
    SCOPED_TRACE(f.name);
    Recreate();
    SetPlaylist({a, b});
    form->playlist.Select(0);
    form->ListBox1DblClick();
    ASSERT_TRUE(form->Timer1.Enabled());
    form->N12->checked = true;
    Flash1().stuck = true;  // halted for good: the advance comes after the wait
    Flash1().playing = false;
    Flash1().currentFrame = 99;
    Flash1().loadError = f.error;
    EXPECT_NO_THROW(form->Timer1Timer());
    ASSERT_TRUE(form->stallPending);
    EXPECT_NO_THROW(form->Timer1Timer());
    EXPECT_EQ(form->playlist.Selected(), 1);
    EXPECT_EQ(form->Edit1->Text(), b);
    ExpectFailedLoadState();
  }
}

TEST_F(FailureContainment, WindowProceduresTimersAndTheHookOutliveFailingHandlers) {
  // A window procedure: the list box's selection handler fails on a key press.
  SetPlaylist({"http://w.com/a.swf", "http://w.com/b.swf"});
  form->playlist.Select(0);
  int clicks = 0;
  form->ListBox1->OnClick = [&] {
    ++clicks;
    throw std::bad_alloc();
  };
  SendMessageW(form->ListBox1->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->playlist.Selected(), 1);

  // A timer callback: it fails every time and keeps firing.
  ui::Timer timer(1);
  int fired = 0;
  timer.OnTimer = [&] {
    ++fired;
    throw std::runtime_error("tick");
  };
  timer.SetEnabled(true);
  for (DWORD start = GetTickCount(); fired < 2 && GetTickCount() - start < 5000;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    PumpMessages();
  }
  timer.SetEnabled(false);
  EXPECT_GE(fired, 2);

  // The message hook: it fails, and the message still reaches its window.
  constexpr UINT kProbe = WM_APP + 77;
  int hooked = 0, reached = 0;
  const int filter = ui::Application::Instance().AddMessageFilter([&](MSG&, bool&) {
    ++hooked;
    throw 7;
  });
  auto formMessages = form->OnMessage;
  form->OnMessage = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg == kProbe) ++reached;
    return msg == kProbe;
  };
  PostMessageW(form->Handle(), kProbe, 0, 0);
  PostQuitMessage(0);
  ui::Application::Instance().Run();
  ui::Application::Instance().RemoveMessageFilter(filter);
  form->OnMessage = formMessages;
  EXPECT_GE(hooked, 1);
  EXPECT_EQ(reached, 1);
}

namespace {

// A CWS file streamed through deflate, so its body can be far larger than memory allows:
// `head` bytes, then `zeros` zero bytes, then `tail` bytes, all after the 8-byte header.
std::string StreamedCws(std::uint32_t fileLength, const std::string& head, std::uint64_t zeros,
                        const std::string& tail) {
  std::string out = "CWS";
  out += '\x0A';
  for (int i = 0; i < 4; ++i) out += static_cast<char>((fileLength >> (8 * i)) & 0xFF);
  z_stream zs{};
  deflateInit(&zs, 1);
  std::vector<unsigned char> chunk(1 << 20, 0), buffer(1 << 16);
  auto feed = [&](const unsigned char* data, std::size_t size, int flush) {
    zs.next_in = const_cast<unsigned char*>(data);
    zs.avail_in = static_cast<uInt>(size);
    do {
      zs.next_out = buffer.data();
      zs.avail_out = static_cast<uInt>(buffer.size());
      deflate(&zs, flush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - zs.avail_out);
    } while (zs.avail_out == 0);
  };
  feed(reinterpret_cast<const unsigned char*>(head.data()), head.size(), Z_NO_FLUSH);
  for (std::uint64_t left = zeros; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    feed(chunk.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  feed(reinterpret_cast<const unsigned char*>(tail.data()), tail.size(), Z_FINISH);
  deflateEnd(&zs);
  return out;
}

// The body of a one-frame movie up to a DefineBinaryData tag of `size` bytes, whose contents
// follow; the tail closes the movie.
std::string BinaryDataHead(std::uint32_t size) {
  std::string head("\x00\x00\x0C\x01\x00", 5);  // empty stage, 12 fps, one frame
  head.resize(5);
  head[0] = 0;  // RECT with zero-width fields
  head += std::string("\xFF\x15", 2);  // tag 87 (DefineBinaryData), long form
  const std::uint32_t length = size + 6;
  for (int i = 0; i < 4; ++i) head += static_cast<char>((length >> (8 * i)) & 0xFF);
  head += std::string(6, '\0');  // character id, reserved
  return head;
}
const std::string kShowFrameAndEnd("\x40\x00\x00\x00", 4);

}  // namespace

class FailureContainmentRealControl : public FormTest {
 protected:
  void SetUp() override {
    services.flashFactory = [](ui::Control* p) { return std::make_unique<playback::FlashWindow>(p); };
    WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
    CreateForm();
  }
};

TEST_F(FailureContainmentRealControl, SequentialPlayOverBrokenAndHugeFilesGoesOn) {
  std::vector<std::string> files;
  auto add = [&](const std::string& name, const std::string& bytes) {
    folder.Write(name, bytes);
    files.push_back(folder.File(name));
  };
  add("1 good.swf", MakeMovieBytes(3));
  add("2 noise.swf", std::string("FWS\x0A\x30\x00\x00\x00 not a movie at all", 28));
  std::string good = MakeMovieBytes(3);
  add("3 truncated.swf", good.substr(0, good.size() / 2));
  add("4 bad zlib.swf", std::string("CWS\x0A\x00\x10\x00\x00", 8) + std::string(500, '\x5A'));
  add("5 claims 200 MB.swf", StreamedCws(200u << 20, BinaryDataHead(900), 900, kShowFrameAndEnd));
  // Bodies of 200 MB (a large allocation in a 32-bit process, which may fail) and of 300 MB
  // (past the engine's cap).
  const std::uint32_t big = 200u << 20, past = 300u << 20;
  add("6 inflates to 200 MB.swf", StreamedCws(big + 30, BinaryDataHead(big), big, kShowFrameAndEnd));
  add("7 inflates past the cap.swf", StreamedCws(past + 30, BinaryDataHead(past), past, kShowFrameAndEnd));
  {
    // A 300 MB file on disk (sparse), larger than any movie is let be.
    const std::string path = folder.File("8 huge on disk.swf");
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "FWS\x0A", 4, &written, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 300ll << 20;
    SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
    files.push_back(path);
  }
  add("9 good.swf", MakeMovieBytes(5));

  SetPlaylist(files);
  form->playlist.Select(0);
  form->N12->checked = true;
  form->ListBox1DblClick();
  PumpMessages();
  // The good movies load, and so does the one whose header lies; what the 200 MB movie does
  // depends on the memory at hand; every other file fails.
  constexpr int kEither = -1;
  const int loads[] = {4, 0, 0, 0, 4, kEither, 0, 0, 4};
  ASSERT_EQ(std::size(loads), files.size());
  const int steps = 2 * static_cast<int>(files.size());
  for (int step = 1; step <= steps; ++step) {
    form->AdvanceToNextLocalFile();
    PumpMessages();
    const int expected = step % static_cast<int>(files.size());
    ASSERT_EQ(form->playlist.Selected(), expected) << "step " << step;
    EXPECT_EQ(form->Flash1->Movie(), files[expected]);
    if (loads[expected] != kEither) {
      EXPECT_EQ(form->Flash1->ReadyState(), loads[expected]) << files[expected];
    }
  }
}
