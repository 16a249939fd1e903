#include "swf/codec/video_convert_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "swf/codec/video_convert_rows.h"

namespace swf::codec {

namespace {

constexpr int kBlock = 16;

int blockColumns(int width) { return (width + kBlock - 1) / kBlock; }

const std::uint8_t* rowOf(const std::uint8_t* plane, int stride, int row) {
  return plane + static_cast<std::ptrdiff_t>(row) * stride;
}

std::uint32_t* pixelRow(Image& out, int row) {
  return out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width);
}

bool samePlanes(const YuvPlanes& a, const YuvPlanes& b) {
  return a.y == b.y && a.u == b.u && a.v == b.v && a.a == b.a && a.yStride == b.yStride && a.uStride == b.uStride &&
         a.vStride == b.vStride && a.aStride == b.aStride;
}

// Whether kBytes bytes differ, eight at a time, without a call.
template <int kBytes>
bool differ(const std::uint8_t* a, const std::uint8_t* b) {
  static_assert(kBytes % 8 == 0);
  std::uint64_t any = 0;
  for (int i = 0; i < kBytes; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    any |= x ^ y;
  }
  return any != 0;
}

// Marks changed[c] for every column c of kBytes bytes in which rows [first, last) of the two
// planes differ; `rowBytes` wide.
template <int kBytes>
void markChanges(const std::uint8_t* now, int nowStride, const std::uint8_t* before, int beforeStride, int first,
                 int last, int rowBytes, std::vector<std::uint8_t>& changed) {
  for (int r = first; r < last; ++r) {
    const std::uint8_t* a = rowOf(now, nowStride, r);
    const std::uint8_t* b = rowOf(before, beforeStride, r);
    int column = 0, x = 0;
    for (; x + kBytes <= rowBytes; x += kBytes, ++column)
      if (!changed[column] && differ<kBytes>(a + x, b + x)) changed[column] = 1;
    if (x < rowBytes && std::memcmp(a + x, b + x, static_cast<std::size_t>(rowBytes - x)) != 0) changed[column] = 1;
  }
}

}  // namespace

bool VideoPictureConverter::continues(Layout layout, int width, int height, const Image& out) const {
  return lastPixels_ && lastPixels_ == out.pixels.data() && layout == layout_ && width == width_ &&
         height == height_ && out.width == width && out.height == height &&
         out.pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

void VideoPictureConverter::remember(Layout layout, const Image& out) {
  layout_ = layout;
  width_ = out.width;
  height_ = out.height;
  lastPixels_ = out.pixels.empty() ? nullptr : out.pixels.data();
}

void VideoPictureConverter::convertYuv420(const YuvPlanes& p, const YuvPlanes* previous, int width, int height,
                                          Image& out) {
  const Layout layout = p.a ? Layout::YuvAlpha : Layout::Yuv;
  const bool incremental = previous && samePlanes(*previous, lastPlanes_) && continues(layout, width, height, out);
  lastPlanes_ = p;
  if (!incremental) {
    codec::convertYuv420(p, width, height, out);
    remember(layout, out);
    return;
  }
  const YuvPlanes& b = *previous;
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  // A band of 16 picture rows is 8 chroma rows; a column of 16 pixels is 8 chroma samples.
  for (int top = 0; top < height; top += kBlock) {
    const int bottom = std::min(top + kBlock, height);
    const int chromaBottom = std::min((bottom + 1) / 2, chromaHeight);
    changed_.assign(static_cast<std::size_t>(blockColumns(width)), 0);
    markChanges<kBlock>(p.y, p.yStride, b.y, b.yStride, top, bottom, width, changed_);
    markChanges<kBlock / 2>(p.u, p.uStride, b.u, b.uStride, top / 2, chromaBottom, chromaWidth, changed_);
    markChanges<kBlock / 2>(p.v, p.vStride, b.v, b.vStride, top / 2, chromaBottom, chromaWidth, changed_);
    if (p.a) markChanges<kBlock>(p.a, p.aStride, b.a, b.aStride, top, bottom, width, changed_);
    for (int row = top; row < bottom; ++row) {
      const detail::YuvRow samples = detail::yuvRow(p, row);
      for (std::size_t c = 0; c < changed_.size(); ++c)
        if (changed_[c]) {
          const int from = static_cast<int>(c) * kBlock;
          detail::convertYuvRow(samples, from, std::min(from + kBlock, width), pixelRow(out, row),
                                ConvertPath::Fastest);
        }
    }
  }
}

void VideoPictureConverter::convertBgr24(const std::uint8_t* rows, int stride, int width, int height, Image& out) {
  const int rowBytes = 3 * width;
  if (!continues(Layout::Bgr, width, height, out)) {
    codec::convertBgr24(rows, stride, width, height, out);
    bgrCopy_.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r)
      std::memcpy(bgrCopy_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes),
                  rowOf(rows, stride, r), static_cast<std::size_t>(rowBytes));
    remember(Layout::Bgr, out);
    return;
  }
  for (int top = 0; top < height; top += kBlock) {
    const int bottom = std::min(top + kBlock, height);
    changed_.assign(static_cast<std::size_t>(blockColumns(width)), 0);
    markChanges<3 * kBlock>(rows, stride, bgrCopy_.data(), rowBytes, top, bottom, rowBytes, changed_);
    for (int row = top; row < bottom; ++row) {
      std::uint8_t* copy = bgrCopy_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes);
      for (std::size_t c = 0; c < changed_.size(); ++c)
        if (changed_[c]) {
          const int from = static_cast<int>(c) * kBlock, to = std::min(from + kBlock, width);
          detail::convertBgrRow(rowOf(rows, stride, row), from, to, width, pixelRow(out, row));
          std::memcpy(copy + 3 * from, rowOf(rows, stride, row) + 3 * from, static_cast<std::size_t>(3 * (to - from)));
        }
    }
  }
}

}  // namespace swf::codec
