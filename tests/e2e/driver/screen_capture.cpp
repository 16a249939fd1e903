/*
 * Copies a screen rectangle with BitBlt from the display's device context into a 32-bit top-down
 * DIB section, then keeps the pixels as 0x00RRGGBB words. The GDI handles live in unique_ptrs
 * whose deleters match how each handle was obtained, so every early return frees them. Pixel reads
 * one word and rebuilds a COLORREF, and SaveBmp writes the words out as a 24-bit bottom-up BMP
 * file.
 */
#include "screen_capture.h"

#include <memory>
#include <type_traits>

namespace tldriver {

namespace {

// A DC from GetDC is given back with ReleaseDC, while one from CreateCompatibleDC is destroyed
// with DeleteDC.
struct ScreenDcReleaser {
  void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using ScreenDc = std::unique_ptr<std::remove_pointer_t<HDC>, ScreenDcReleaser>;
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using GdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, ObjectDeleter>;

}  // namespace

std::optional<ScreenCapture> ScreenCapture::Take(const RECT& screen_rect) {
  const int width = screen_rect.right - screen_rect.left;
  const int height = screen_rect.bottom - screen_rect.top;
  if (width <= 0 || height <= 0) return std::nullopt;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // The negative height gives rows top first, so row y of the bits is screen row top + y.
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;

  ScreenDc screen(GetDC(nullptr));
  if (!screen) return std::nullopt;
  MemoryDc memory(CreateCompatibleDC(screen.get()));
  void* bits = nullptr;
  GdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap || !bits) return std::nullopt;
  const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  const bool copied =
      BitBlt(memory.get(), 0, 0, width, height, screen.get(), screen_rect.left, screen_rect.top, SRCCOPY) != 0;
  // Makes sure pending GDI drawing has reached the DIB bits before they are copied out.
  GdiFlush();
  // The bitmap is selected out first because its unique_ptr destroys it before the memory DC, and
  // DeleteObject does not delete a bitmap still selected into a DC.
  SelectObject(memory.get(), previous);
  if (!copied) return std::nullopt;

  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + static_cast<size_t>(width) * static_cast<size_t>(height));
  for (std::uint32_t& pixel : pixels) pixel &= 0xFFFFFF;  // a 32-bit DIB's BGRA: drop the unused byte
  return ScreenCapture(width, height, std::move(pixels));
}

std::optional<ScreenCapture> ScreenCapture::OfWindow(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return std::nullopt;
  return Take(r);
}

COLORREF ScreenCapture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  const std::uint32_t rrggbb = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  // COLORREF keeps red in its low byte. A stored 0x00FF8000 therefore comes back as RGB(255, 128,
  // 0), which is 0x000080FF.
  return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

bool ScreenCapture::SaveBmp(const std::string& path) const {
  // Each BMP row is padded to a multiple of 4 bytes. For example, width 5 needs 15 bytes and gets
  // a stride of 16.
  const int stride = (width_ * 3 + 3) & ~3;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width_;
  info.biHeight = height_;  // bottom-up rows
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height_);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  std::string row(static_cast<size_t>(stride), '\0');
  // A positive biHeight stores rows bottom first, so the last captured row is written first, each
  // pixel as blue, green, red bytes.
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      row[static_cast<size_t>(x) * 3] = static_cast<char>(p & 0xFF);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>((p >> 8) & 0xFF);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>((p >> 16) & 0xFF);
    }
    bytes += row;
  }
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(out);
  return ok;
}

}  // namespace tldriver
