#pragma once
// A copy of what the screen shows in a rectangle, taken from the whole display's device
// context, so it holds the pixels of any process's windows as they are on screen.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace tldriver {

class ScreenCapture {
 public:
  // nullopt when the rectangle is empty or the copy failed.
  static std::optional<ScreenCapture> Take(const RECT& screen_rect);
  // The window's rectangle as it is on screen now.
  static std::optional<ScreenCapture> OfWindow(HWND window);

  int width() const { return width_; }
  int height() const { return height_; }
  // The colour at a point relative to the rectangle's top-left corner, as RGB(r, g, b).
  COLORREF Pixel(int x, int y) const;
  // Writes the capture as a 24-bit BMP file, for a person to look at; false on failure.
  bool SaveBmp(const std::string& path) const;

 private:
  ScreenCapture(int width, int height, std::vector<std::uint32_t> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}

  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;  // top-down rows of 0x00RRGGBB
};

}  // namespace tldriver
