// The volume bar on the real form: clicks set the system volume, the paint shows the level.
#include <windows.h>

#include "form_fixture.h"

using namespace testing_support;

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 0xFF);
constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBarGreen = 14084566;  // the bar's background, 0xD6E9D6

// The pixels of a control as its window shows them.
class Capture {
 public:
  explicit Capture(const ui::Control& control) : width_(control.Width()), height_(control.Height()) {
    HWND host = control.HostWindow();
    POINT origin = control.ScreenOrigin();
    ScreenToClient(host, &origin);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ui::WindowDC dc(host);
    ui::MemoryDC mem(dc.get());
    bitmap_.reset(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_) return;
    ui::Selected sel(mem.get(), bitmap_.get());
    BitBlt(mem.get(), 0, 0, width_, height_, dc.get(), origin.x, origin.y, SRCCOPY);
    GdiFlush();
    pixels_ = static_cast<const std::uint32_t*>(bits);
  }
  bool Valid() const { return pixels_ != nullptr; }
  COLORREF At(int x, int y) const {
    std::uint32_t bgra = pixels_[y * width_ + x];
    return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
  }

 private:
  int width_, height_;
  ui::Bitmap bitmap_;
  const std::uint32_t* pixels_ = nullptr;
};

// A mouse press and release at a point of a graphic control, through its host window.
void ClickAt(const ui::Control& control, UINT down, UINT up, int x, int y) {
  HWND host = control.HostWindow();
  POINT p = control.ScreenOrigin();
  ScreenToClient(host, &p);
  LPARAM at = MAKELPARAM(p.x + x, p.y + y);
  SendMessageW(host, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, at);
  SendMessageW(host, up, 0, at);
}

}  // namespace

class Volume : public FormTest {};

TEST_F(Volume, ClickPositionSetsTheLevelInBothChannels) {
  struct Case {
    int x;
    bool rightButton;
    int percent;
    std::uint32_t word;
  };
  const Case cases[] = {
      {0, false, 0, 0x00000000},     // the left edge is silence
      {42, false, 50, 0x7FFF7FFF},   // 50 % is 32767 in each channel
      {83, false, 98, 0xFAE0FAE0},   // the right-most pixel: 98 %, 64224; 100 is out of reach
      {21, true, 25, 0x3FFF3FFF},    // any button sets it
  };
  CreateForm();
  ASSERT_EQ(form->gpaintbox1->Width(), 84);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    services.volumesSet.clear();
    if (c.rightButton) ClickAt(*form->gpaintbox1, WM_RBUTTONDOWN, WM_RBUTTONUP, c.x, 5);
    else ClickAt(*form->gpaintbox1, WM_LBUTTONDOWN, WM_LBUTTONUP, c.x, 5);
    EXPECT_EQ(form->gpaintbox1->percent(), c.percent);
    EXPECT_EQ(services.volumesSet, std::vector<std::uint32_t>{c.word});
  }
}

TEST_F(Volume, BarShowsBlueStrokesUpToTheLevelAndGreyAfter) {
  struct Case {
    int percent;
    int x;  // a stroke's column; strokes stand at every second pixel from x = 4
    COLORREF colour;
  };
  const Case cases[] = {
      {50, 42, kBlue},  // stroke 21 of 42: the last blue one at half volume
      {50, 44, kGrey},
      {49, 42, kGrey},
      {50, 20, kBlue},
      {50, 70, kGrey},
      {0, 4, kGrey},    // nothing is blue at silence
      {100, 82, kBlue},
  };
  WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
  CreateForm();
  ShowForm();
  ui::Control& bar = *form->gpaintbox1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << "% x=" << c.x);
    form->gpaintbox1->setPercent(c.percent);
    UpdateWindow(bar.HostWindow());
    Capture pixels(bar);
    ASSERT_TRUE(pixels.Valid());
    EXPECT_EQ(pixels.At(c.x, 21), c.colour);  // the row above the outline's bottom edge
    EXPECT_EQ(pixels.At(60, 2), kBarGreen);   // above the wedge
    EXPECT_EQ(pixels.At(83, 10), kBlack);     // the wedge's right edge
    EXPECT_EQ(pixels.At(43, 20), kBarGreen);  // between two strokes, inside the wedge
  }
}

TEST_F(Volume, ClickRepaintsTheBarAtTheNewLevel) {
  WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
  CreateForm();
  ShowForm();
  ui::Control& bar = *form->gpaintbox1;
  form->gpaintbox1->setPercent(100);
  UpdateWindow(bar.HostWindow());
  ClickAt(bar, WM_LBUTTONDOWN, WM_LBUTTONUP, 42, 5);
  UpdateWindow(bar.HostWindow());
  Capture pixels(bar);
  ASSERT_TRUE(pixels.Valid());
  EXPECT_EQ(pixels.At(42, 20), kBlue);
  EXPECT_EQ(pixels.At(44, 20), kGrey);
}
