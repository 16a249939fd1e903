// A movie's shared objects land under the user's application data, in a folder of the movie's
// own that the window makes when the movie first keeps something, and a second flush replaces
// the first file.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "action_assembler.h"
#include "base/file_io.h"
#include "playback/flash_window.h"
#include "swf/player/script_host.h"
#include "swf_writer/swf_writer.h"
#include "ui/windowed_controls.h"

namespace {

// Runs this thread's message loop until done returns true, and gives up after timeoutMs. Each
// round drains queued messages, then waits up to 10 ms for new input. The elapsed time is an
// unsigned difference of GetTickCount readings, so the check still holds across the counter's
// wraparound.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Flushes "w32" twice (n = 1, then n = 2) and goes to its third frame when both succeeded.
std::string FlushingMovie() {
  swfwrite::SwfBuilder b;
  b.version = 8;
  b.xmax = b.ymax = 2000;
  b.frameCount = 3;
  // Stores SharedObject.getLocal("w32") in so, sets data.n to 1 and flushes. A falsy flush result
  // jumps to failed and stops. Otherwise it sets n to 2, flushes again and runs gotoFrame 2, which
  // the test reads back as CurrentFrame() == 2.
  b.doAction({testsupport::AssembleActions(
      "push \"so\", \"w32\", 1, \"SharedObject\"\ngetVariable\npush \"getLocal\"\ncallMethod\nsetVariable\n"
      "push \"so\"\ngetVariable\npush \"data\"\ngetMember\npush \"n\", 1\nsetMember\n"
      "push 0, \"so\"\ngetVariable\npush \"flush\"\ncallMethod\nnot\nif failed\n"
      "push \"so\"\ngetVariable\npush \"data\"\ngetMember\npush \"n\", 2\nsetMember\n"
      "push 0, \"so\"\ngetVariable\npush \"flush\"\ncallMethod\nnot\nif failed\n"
      "gotoFrame 2\nfailed:\nstop\nend")});
  b.showFrame().showFrame().showFrame().end();
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

TEST(SharedObjectFolder, AMovieKeepsItsDataUnderApplicationData) {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  // The process id in the name keeps parallel runs from sharing one movie file.
  const std::string movie = std::string(temp) + "tl_so_movie_" + std::to_string(GetCurrentProcessId()) + ".swf";
  std::ofstream(movie, std::ios::binary) << FlushingMovie();

  char appData[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
  const std::string folder = std::string(appData) + "\\tlflash\\SharedObjects\\" + swf::sharedObjectFolderName(movie);
  const std::string file = folder + "\\w32.sol";
  // Leftovers from an earlier run are removed first, so the check below sees the file this run
  // writes.
  DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());

  {
    ui::Form host(L"TLSharedObjectTestHost", "shared object test");
    host.SetBounds(0, 0, 200, 200);
    playback::FlashWindow flash(&host);
    flash.SetBounds(0, 0, 200, 200);
    flash.SetMovie(movie);
    // Waits until ReadyState reports 4, which this test treats as fully loaded, before ticking the
    // clock once and checking the frame.
    ASSERT_TRUE(PumpUntil([&] { return flash.ReadyState() == 4; }));
    flash.ClockTick();
    EXPECT_EQ(flash.CurrentFrame(), 2) << "both flushes succeeded";
  }
  // The file is read after the window's block has closed. It must begin with the TLSO1 header line
  // and contain the member name n.
  const std::optional<std::string> stored = ReadWholeFile(file);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->rfind("TLSO1\n", 0), 0u);
  EXPECT_NE(stored->find('n'), std::string::npos);

  DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());
  DeleteFileA(movie.c_str());
}

}  // namespace
