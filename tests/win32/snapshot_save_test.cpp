// The snapshot into "prev.bmp" and saving the current movie, on the real form.
#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "form_fixture.h"
#include "playback/flash_window.h"
#include "ui/tooltips.h"

using namespace testing_support;

namespace {

// The facts of a BMP file that the snapshot relies on.
struct BmpFile {
  // valid becomes true only when the header checks pass and every pixel row fits inside bytes. At
  // reads bytes without bounds checks, so it needs valid.
  bool valid = false;
  int width = 0;
  int height = 0;
  std::string bytes;
  DWORD offset = 0;

  explicit BmpFile(std::string data) : bytes(std::move(data)) {
    // The data leaves valid false if it is too short for both headers, lacks the BMP signature, or
    // has a bfSize that differs from its real length. The same holds if it is not uncompressed
    // 24-bit, or is stored top-down with a negative height.
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    std::memcpy(&file, bytes.data(), sizeof file);
    std::memcpy(&info, bytes.data() + sizeof file, sizeof info);
    if (file.bfType != 0x4D42 || file.bfSize != bytes.size() || info.biBitCount != 24 ||
        info.biCompression != BI_RGB || info.biHeight <= 0)
      return;
    width = info.biWidth;
    height = info.biHeight;
    offset = file.bfOffBits;
    // Rows are padded to a multiple of four bytes. For example, a width of 5 gives 15 bytes, which
    // rounds up to 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    valid = offset + stride * static_cast<size_t>(height) <= bytes.size();
  }
  // The pixel at (x, y) from the top-left, as a COLORREF.
  COLORREF At(int x, int y) const {
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // Rows are stored bottom-up, so row y from the top sits at height - 1 - y. Each pixel is
    // stored blue, green, red, hence the reversed order passed to RGB.
    const size_t at = offset + stride * static_cast<size_t>(height - 1 - y) + static_cast<size_t>(x) * 3;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    return RGB(byte(2), byte(1), byte(0));
  }
};

// Outer window size, borders included, which the tests compare with the bitmap's dimensions.
SIZE WindowSize(HWND wnd) {
  RECT r;
  GetWindowRect(wnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

class Snapshot : public FormTest {
 protected:
  void SetUp() override { WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str()); }
};

TEST_F(Snapshot, WritesTheViewAsShownToPrevBmpAndOpensIt) {
  // The real playback window replaces the fixture's default, so the capture holds drawn pixels.
  services.flashFactory = [](ui::Control* p) { return std::make_unique<playback::FlashWindow>(p); };
  CreateForm();
  ShowForm();
  // Pure red from the colour grid fills the empty view.
  form->ColorGrid1->SetForegroundIndex(9);
  form->ColorGrid1Click();
  // Paints the new colour at once, so the snapshot sees red rather than an unpainted view.
  UpdateWindow(form->Flash1->Handle());

  form->SpeedButton2Click();
  const std::string path = folder.File("prev.bmp");
  EXPECT_EQ(services.shellOpened, std::vector<std::string>{path});
  BmpFile bmp(folder.Read("prev.bmp"));
  ASSERT_TRUE(bmp.valid);
  const SIZE view = WindowSize(form->Flash1->Handle());
  ASSERT_GT(view.cx, 0);
  EXPECT_EQ(bmp.width, view.cx);
  EXPECT_EQ(bmp.height, view.cy);
  // The centre and two opposite corners together check both the extent and the orientation of the
  // stored rows.
  EXPECT_EQ(bmp.At(bmp.width / 2, bmp.height / 2), RGB(0xFF, 0, 0));
  EXPECT_EQ(bmp.At(0, 0), RGB(0xFF, 0, 0));
  EXPECT_EQ(bmp.At(bmp.width - 1, bmp.height - 1), RGB(0xFF, 0, 0));
  // The thumbnail holds the same capture.
  EXPECT_EQ(form->Image2->BitmapSize().cx, view.cx);
  EXPECT_TRUE(ui::Tooltips::Active());
  EXPECT_TRUE(services.messages.empty());
}

TEST_F(Snapshot, KeepsThePlayState) {
  // Each pass builds a fresh form. A playing movie is stopped for the capture and resumed, while a
  // paused one only receives StopPlay.
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "playing" : "paused");
    CreateForm();
    Flash1().playing = playing;
    Flash1().calls.clear();
    form->SpeedButton2Click();
    EXPECT_EQ(Flash1().playing, playing);
    const std::vector<std::string> expected =
        playing ? std::vector<std::string>{"StopPlay", "Play"} : std::vector<std::string>{"StopPlay"};
    EXPECT_EQ(Flash1().calls, expected);
    EXPECT_TRUE(BmpFile(folder.Read("prev.bmp")).valid);
    DestroyForm();
  }
}

TEST_F(Snapshot, EverySnapshotReplacesTheFile) {
  CreateForm();
  form->SpeedButton2Click();
  // Junk written between snapshots shows that the second one rewrites the file. The .tmp check
  // shows no temporary file remains afterwards.
  folder.Write("prev.bmp", "not a picture");
  form->SpeedButton2Click();
  EXPECT_TRUE(BmpFile(folder.Read("prev.bmp")).valid);
  EXPECT_FALSE(folder.Exists("prev.bmp.tmp"));
  EXPECT_EQ(services.shellOpened, std::vector<std::string>(2, folder.File("prev.bmp")));
}

TEST_F(Snapshot, UnwritableFileIsReportedAndNothingOpens) {
  CreateForm();
  // A directory standing at the target path makes writing prev.bmp fail.
  ASSERT_TRUE(CreateDirectoryA(folder.File("prev.bmp").c_str(), nullptr));
  form->SpeedButton2Click();
  // The directory is removed before the assertions, so a failing ASSERT does not leave it behind.
  RemoveDirectoryA(folder.File("prev.bmp").c_str());
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_NE(services.messages[0].text.find(folder.File("prev.bmp")), std::string::npos);
  EXPECT_TRUE(services.shellOpened.empty());
  EXPECT_TRUE(ui::Tooltips::Active());
  EXPECT_FALSE(folder.Exists("prev.bmp.tmp"));
}

class SnapshotSave : public FormTest {
 protected:
  std::string Target() const { return folder.File("saved.swf"); }
};

TEST_F(SnapshotSave, BeforeTheMovieHasLoadedItIsRefusedWithANote) {
  CreateForm();
  // Ready states 0, 1 and 3 each give one note, three in total. None of them opens a dialog or
  // starts a download.
  for (int state : {0, 1, 3}) {
    Flash1().movie = "http://example.test/loading.swf";
    Flash1().readyState = state;
    services.dialogAnswer = Target();
    form->N5Click();
  }
  ASSERT_EQ(services.messages.size(), 3u);
  EXPECT_EQ(services.messages[0].text,
            "请等待当前flash装载完全后再保存，或者请鼠标右键点击下面的\"下载当前flash\"链接来下载。");
  EXPECT_EQ(services.messages[0].caption, "提示");
  // Only the low four bits, which hold the button set, are compared.
  EXPECT_EQ(services.messages[0].flags & 0xF, static_cast<unsigned>(MB_OK));
  EXPECT_TRUE(services.dialogs.empty());
  EXPECT_TRUE(services.downloads.empty());
}

TEST_F(SnapshotSave, LocalMovieIsCopiedByteForByteOverAnExistingFile) {
  std::string movie = MakeMovieBytes(4);
  movie += std::string("\0\xFF\r\n\x1A", 5);  // bytes a text-mode copy would change
  folder.Write("source.swf", movie);
  folder.Write("saved.swf", std::string(5000, 'x'));  // longer than the movie
  CreateForm();
  Flash1().SetMovie(folder.File("source.swf"));
  services.dialogAnswer = Target();

  form->SpeedButton13Click();
  ASSERT_EQ(services.dialogs.size(), 1u);
  const app::FileDialogRequest& request = services.dialogs[0];
  EXPECT_EQ(request.title, "保存flash文件");
  EXPECT_EQ(request.filter, "flash文件(*.swf)|*.swf");
  EXPECT_EQ(request.defaultExt, "swf");
  EXPECT_EQ(request.initialDir, "");
  EXPECT_EQ(request.options,
            static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING));
  // Exact equality also shows that the longer old file was cut to the movie's length and not
  // overwritten in place.
  EXPECT_EQ(folder.Read("saved.swf"), movie);
  EXPECT_TRUE(services.downloads.empty());
  EXPECT_TRUE(services.messages.empty());

  // The menu item does the same.
  folder.Write("saved.swf", "old");
  form->N5Click();
  EXPECT_EQ(folder.Read("saved.swf"), movie);
  EXPECT_EQ(services.dialogs.size(), 2u);
}

TEST_F(SnapshotSave, AnythingButAnExistingFileIsDownloadedIntoTheChosenFile) {
  struct Case {
    const char* name;
    std::string movie;
  };
  const Case cases[] = {
      {"web address", "http://example.test/movies/a.swf"},
      {"local file gone since it loaded", folder.File("gone.swf")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreateForm();
    services.downloads.clear();
    Flash1().movie = c.movie;
    Flash1().readyState = 4;
    services.dialogAnswer = Target();
    form->N5Click();
    // One download request names the movie and the chosen path. saved.swf stays absent because the
    // request is only recorded.
    EXPECT_EQ(services.downloads, (std::vector<std::pair<std::string, std::string>>{{c.movie, Target()}}));
    EXPECT_FALSE(folder.Exists("saved.swf"));
    EXPECT_TRUE(services.messages.empty());
    DestroyForm();
  }
}

TEST_F(SnapshotSave, CancelledDialogWritesNothing) {
  folder.Write("source.swf", MakeMovieBytes(2));
  CreateForm();
  // With dialogAnswer empty, the dialog returns no path for both a local file and a web address.
  // It still opens each time, but nothing is written or downloaded.
  for (const std::string& movie : {folder.File("source.swf"), std::string("http://example.test/a.swf")}) {
    Flash1().movie = movie;
    Flash1().readyState = 4;
    services.dialogAnswer.clear();
    form->N5Click();
  }
  EXPECT_EQ(services.dialogs.size(), 2u);
  EXPECT_TRUE(services.downloads.empty());
  EXPECT_FALSE(folder.Exists("saved.swf"));
  EXPECT_TRUE(services.messages.empty());
}
