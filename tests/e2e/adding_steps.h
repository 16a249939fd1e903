#pragma once
// Steps the tests of the adding roads share: the top bar's open and cache buttons, a movie that
// shows on screen whether it plays, and the colour the movie area shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "graphic_click.h"
#include "main_window_layout.h"
#include "polling.h"
#include "screen_capture.h"
#include "swf_writer/swf_writer.h"

namespace e2e {

// In the top bar's client coordinates: the open button (549, 5) and the cache button (573, 5),
// both 21 x 24.
inline constexpr RECT kOpenButton{549, 5, 549 + 21, 5 + 24};
inline constexpr RECT kCacheButton{573, 5, 573 + 21, 5 + 24};

inline ::testing::AssertionResult ClickTopBarButton(HWND main_window, const RECT& button) {
  HWND top_bar = tldriver::FindChildWindowAt(main_window, kControlClass, kTopBarRect);
  if (!top_bar) return ::testing::AssertionFailure() << "no top bar at its place in the main window";
  const POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  if (!tldriver::PostLeftClick(top_bar, centre)) return ::testing::AssertionFailure() << "the click was not posted";
  return ::testing::AssertionSuccess();
}

// True once the player takes messages again (it does not while a handler runs).
inline bool WaitUntilIdle(HWND window, UINT timeout_ms = 10000) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeout_ms, &ignored) != 0;
}

// A movie whose first frame covers the stage in `first` and whose second covers it in
// `second` and stops there: a movie area showing `second` has played. Colours 0xRRGGBB.
inline std::string TwoColourMovie(std::uint32_t first, std::uint32_t second) {
  swfwrite::SwfBuilder b;
  b.frameCount = 2;
  auto cover = [&](std::uint16_t id, std::uint32_t rgb) {
    swfwrite::ShapeBuilder shape(1, swfwrite::Styles{{swfwrite::Fill::solid(swfwrite::Rgba{
                                        static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                        static_cast<std::uint8_t>(rgb)})},
                                    {}});
    shape.select(1, 0, 0).rectangle(0, 0, b.xmax, b.ymax);
    b.defineShape(id, shape, 0, b.xmax, 0, b.ymax);
  };
  cover(1, first);
  b.place(1, 1).showFrame();
  cover(2, second);
  b.place(2, 2).doAction({swfwrite::act::stop()}).showFrame().end();
  const swfwrite::Bytes bytes = b.fws();
  return std::string(bytes.begin(), bytes.end());
}

inline COLORREF ColourOf(std::uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// The colour in the middle of the movie area as the screen shows it.
inline std::optional<COLORREF> MovieAreaColour(HWND main_window) {
  std::optional<tldriver::ScreenCapture> shot = tldriver::ScreenCapture::OfWindow(main_window);
  if (!shot) return std::nullopt;
  return shot->Pixel((kMovieArea.left + kMovieArea.right) / 2, (kMovieArea.top + kMovieArea.bottom) / 2);
}

// Waits until the middle of the movie area shows `rgb`; false on time-out.
inline bool WaitForMovieAreaColour(HWND main_window, std::uint32_t rgb, DWORD timeout_ms = 15000) {
  return tldriver::PollUntil(timeout_ms, [&] { return MovieAreaColour(main_window) == ColourOf(rgb); });
}

}  // namespace e2e
