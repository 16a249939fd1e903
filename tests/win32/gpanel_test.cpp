// The gradient panel on screen: its bands as painted, and a repaint as soon as a colour changes.
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/GPanel.h"
#include "form_fixture.h"

using testing_support::PumpMessages;

namespace {

class GradientPanelOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ui::Form>(L"TLGradientTestHost", "gradient");
    host->SetBounds(40, 40, 200, 140);
    ui::Panel::Options plain;
    plain.bevelOuter = ui::Bevel::None;
    panel = std::make_unique<controls::TGPanel>(host.get(), plain);
    panel->SetBounds(0, 0, 200, 100);
    host->Show();
    PumpMessages();
  }
  void TearDown() override {
    panel.reset();
    host.reset();
    PumpMessages();
  }
  COLORREF PixelAt(int x, int y) {
    UpdateWindow(panel->Handle());
    HDC dc = GetDC(panel->Handle());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(panel->Handle(), dc);
    return c;
  }
  std::unique_ptr<ui::Form> host;
  std::unique_ptr<controls::TGPanel> panel;
};

}  // namespace

TEST_F(GradientPanelOnScreen, RowsRunFromStartToAlmostEnd) {
  panel->SetColorStart(0x000000);
  panel->SetColorEnd(0xFFFFFF);
  panel->SetBackGroundEffect(bdUp);
  EXPECT_EQ(PixelAt(10, 0), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(10, 99), RGB(0xFC, 0xFC, 0xFC));  // the end colour itself is never reached
  EXPECT_EQ(PixelAt(10, 50), RGB(0x7F, 0x7F, 0x7F));  // band 50: 50 × 2.55 truncated
}

TEST_F(GradientPanelOnScreen, MirroredColumnsAndImmediateRepaint) {
  panel->SetColorStart(RGB(0xC0, 0xDC, 0xC0));
  panel->SetColorEnd(0xFFFFFF);
  panel->SetBackGroundEffect(bdVertIn);
  COLORREF edge = PixelAt(0, 50), middle = PixelAt(100, 50);
  EXPECT_LT(GetRValue(edge), 0xC4);
  EXPECT_GT(GetRValue(middle), 0xFA);
  // A new end colour shows without waiting for the next paint request of the system.
  panel->SetColorEnd(RGB(0xC0, 0xDC, 0xC0));
  HDC dc = GetDC(panel->Handle());
  COLORREF after = GetPixel(dc, 100, 50);
  ReleaseDC(panel->Handle(), dc);
  EXPECT_EQ(after, RGB(0xC0, 0xDC, 0xC0));
}
