/*
 * Converts a stream of video pictures to pixels, redoing only the 16-pixel blocks that changed
 * since the previous picture. VideoPictureConverter remembers the layout, size and pixel buffer of
 * its last output, and for YUV the planes it last saw. A picture is compared only when the
 * caller's previous planes and the output buffer match what was remembered; otherwise it is
 * converted whole. Each band of 16 rows is compared column by column, and only runs of changed
 * columns are converted. After a picture in which most blocks changed, the next few pictures are
 * converted whole without comparing.
 */
#include "swf/codec/video_convert_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "swf/codec/video_convert_rows.h"

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
// As in the conversion: the i686 build targets processors before SSE2 by default, and only the
// comparison uses it here.
#define TL_VIDEO_CHANGES_SSE2 1
#define TL_CHANGES_SSE2_FUNCTION __attribute__((target("sse2")))
#else
#define TL_CHANGES_SSE2_FUNCTION
#endif

namespace swf::codec {

namespace {

// Block edge in pixels; the chroma planes use half of it.
constexpr int kBlock = 16;
// Pictures converted whole after a comparison found most blocks changed, before looking again.
constexpr int kWholeAfterBusyPicture = 7;

// Rounded up so that a narrow column at the right edge counts: width 40 gives 3.
int blockColumns(int width) { return (width + kBlock - 1) / kBlock; }

const std::uint8_t* rowOf(const std::uint8_t* plane, int stride, int row) {
  return plane + static_cast<std::ptrdiff_t>(row) * stride;
}

std::uint32_t* pixelRow(Image& out, int row) {
  return out.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(out.width);
}

// Pointers and strides must all match; equal contents in a different buffer still count as
// different.
bool samePlanes(const YuvPlanes& a, const YuvPlanes& b) {
  return a.y == b.y && a.u == b.u && a.v == b.v && a.a == b.a && a.yStride == b.yStride && a.uStride == b.uStride &&
         a.vStride == b.vStride && a.aStride == b.aStride;
}

// Whether `rows` rows of kBytes bytes differ, checked a row at a time.
template <int kBytes>
TL_CHANGES_SSE2_FUNCTION bool blockDiffers(const std::uint8_t* a, int aStride, const std::uint8_t* b, int bStride, int rows) {
#ifdef TL_VIDEO_CHANGES_SSE2
  if constexpr (kBytes % 16 == 0) {
    for (int r = 0; r < rows; ++r, a += aStride, b += bStride) {
      // A lane stays 0xFF only while every byte compared so far was equal; one differing byte in a
      // row marks the block changed.
      __m128i same = _mm_set1_epi8(-1);
      for (int i = 0; i < kBytes; i += 16)
        same = _mm_and_si128(same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
      if (_mm_movemask_epi8(same) != 0xFFFF) return true;
    }
    return false;
  }
#endif
  // Compares eight bytes at a time by XOR; kBytes is a multiple of 8, so no bytes are left over.
  for (int r = 0; r < rows; ++r, a += aStride, b += bStride) {
    std::uint64_t any = 0;
    for (int i = 0; i < kBytes; i += 8) {
      std::uint64_t u, v;
      std::memcpy(&u, a + i, 8);
      std::memcpy(&v, b + i, 8);
      any |= u ^ v;
    }
    if (any) return true;
  }
  return false;
}

// Marks changed[c] for every column c of kBytes bytes in which rows [first, last) of the two
// planes differ; `rowBytes` wide. Block by block, each row's bytes gathered before one test,
// the rest of a block left unread once it differs, as are columns already marked.
template <int kBytes>
void markChanges(const std::uint8_t* now, int nowStride, const std::uint8_t* before, int beforeStride, int first,
                 int last, int rowBytes, std::vector<std::uint8_t>& changed) {
  static_assert(kBytes % 8 == 0);
  // Whole columns go through blockDiffers, and a narrower remainder at the right edge is compared
  // by memcmp. For 40 luma bytes, columns 0 and 1 are whole and 8 bytes remain for column 2.
  const int whole = rowBytes / kBytes;
  for (int column = 0; column < whole; ++column) {
    if (changed[static_cast<std::size_t>(column)]) continue;
    const int x = column * kBytes;
    if (blockDiffers<kBytes>(rowOf(now, nowStride, first) + x, nowStride, rowOf(before, beforeStride, first) + x,
                             beforeStride, last - first))
      changed[static_cast<std::size_t>(column)] = 1;
  }
  const int x = whole * kBytes;
  // The remainder test comes first, so changed[whole] is read only when a remainder exists; a
  // column already marked by another plane is skipped.
  if (x == rowBytes || changed[static_cast<std::size_t>(whole)]) return;
  for (int r = first; r < last; ++r)
    if (std::memcmp(rowOf(now, nowStride, r) + x, rowOf(before, beforeStride, r) + x, static_cast<std::size_t>(rowBytes - x)) != 0) {
      changed[static_cast<std::size_t>(whole)] = 1;
      return;
    }
}

}  // namespace

// True only when out is the very buffer last written, not resized, with the same layout and size;
// a replaced or resized image gets a whole conversion.
bool VideoPictureConverter::continues(Layout layout, int width, int height, const Image& out) const {
  return lastPixels_ && lastPixels_ == out.pixels.data() && layout == layout_ && width == width_ &&
         height == height_ && out.width == width && out.height == height &&
         out.pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

void VideoPictureConverter::remember(Layout layout, const Image& out) {
  layout_ = layout;
  width_ = out.width;
  height_ = out.height;
  // An empty buffer is remembered as null, which continues never accepts.
  lastPixels_ = out.pixels.empty() ? nullptr : out.pixels.data();
}

bool VideoPictureConverter::compareNext() {
  // After a busy picture, skips comparing for kWholeAfterBusyPicture pictures and counts them in
  // withoutComparing_. With mostChanged_ set, calls 1 to 7 return false and the 8th returns true.
  if (!mostChanged_ || withoutComparing_ >= kWholeAfterBusyPicture) return true;
  ++withoutComparing_;
  return false;
}

// With 100 blocks, 76 changed marks the picture busy (304 > 300) and 75 does not.
void VideoPictureConverter::noteChanges(std::size_t changed, std::size_t blocks) {
  // Past about three quarters the comparison costs more than the conversion it saves.
  mostChanged_ = changed * 4 > blocks * 3;
  // The next busy verdict starts its count of skipped comparisons from zero.
  withoutComparing_ = 0;
}

// Calls convertRun(from, to) for the pixels of each run of changed columns.
template <class ConvertRun>
void forChangedRuns(const std::vector<std::uint8_t>& changed, int width, ConvertRun convertRun) {
  // Each unbroken run of marked columns becomes one call, clipped to the width. In a 40-wide
  // picture, columns 1 and 2 give (16, 40).
  const std::size_t columns = changed.size();
  for (std::size_t c = 0; c < columns;) {
    if (!changed[c]) {
      ++c;
      continue;
    }
    std::size_t end = c + 1;
    while (end < columns && changed[end]) ++end;
    convertRun(static_cast<int>(c) * kBlock, std::min(static_cast<int>(end) * kBlock, width));
    c = end;
  }
}

void VideoPictureConverter::convertYuv420(const YuvPlanes& p, const YuvPlanes* previous, int width, int height,
                                          Image& out) {
  // Alpha and opaque pictures are different layouts, so a switch between them converts whole.
  const Layout layout = p.a ? Layout::YuvAlpha : Layout::Yuv;
  // previous must be the same planes as the last call's p, the picture that out currently shows.
  const bool incremental = previous && samePlanes(*previous, lastPlanes_) && continues(layout, width, height, out);
  // Saved before any early return, so the next call is checked against this picture.
  lastPlanes_ = p;
  // A broken sequence forgets any earlier busy verdict.
  if (!incremental) mostChanged_ = false;
  if (!incremental || !compareNext()) {
    codec::convertYuv420(p, width, height, out);
    remember(layout, out);
    return;
  }
  std::size_t changedBlocks = 0, blocks = 0;
  const YuvPlanes& b = *previous;
  // Rounded up for odd sizes: 33 pixels wide gives 17 chroma columns.
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  // A band of 16 picture rows is 8 chroma rows; a column of 16 pixels is 8 chroma samples.
  for (int top = 0; top < height; top += kBlock) {
    const int bottom = std::min(top + kBlock, height);
    // Half the band bottom, rounded up and clipped: the last band of a 33-high picture covers rows
    // 32 to 33, which is chroma row 16 alone.
    const int chromaBottom = std::min((bottom + 1) / 2, chromaHeight);
    // Marks are reset for each band; all planes mark the same columns, so one changed plane
    // reconverts the whole column.
    changed_.assign(static_cast<std::size_t>(blockColumns(width)), 0);
    markChanges<kBlock>(p.y, p.yStride, b.y, b.yStride, top, bottom, width, changed_);
    markChanges<kBlock / 2>(p.u, p.uStride, b.u, b.uStride, top / 2, chromaBottom, chromaWidth, changed_);
    markChanges<kBlock / 2>(p.v, p.vStride, b.v, b.vStride, top / 2, chromaBottom, chromaWidth, changed_);
    if (p.a) markChanges<kBlock>(p.a, p.aStride, b.a, b.aStride, top, bottom, width, changed_);
    blocks += changed_.size();
    changedBlocks += static_cast<std::size_t>(std::count(changed_.begin(), changed_.end(), 1));
    // Unchanged pixels keep the values converted into out earlier.
    forChangedRuns(changed_, width, [&](int from, int to) { detail::convertYuvRect(p, top, bottom, from, to, out); });
  }
  noteChanges(changedBlocks, blocks);
}

void VideoPictureConverter::convertBgr24(const std::uint8_t* rows, int stride, int width, int height, Image& out) {
  const int rowBytes = 3 * width;
  // BGR has no caller-supplied previous picture, so it is compared with bgrCopy_, a copy of the
  // last source rows.
  const bool continuing = continues(Layout::Bgr, width, height, out);
  if (!continuing) mostChanged_ = false;
  const bool compare = continuing && compareNext();
  // Also converts whole when the copy was not taken last time, since it would be stale.
  if (!compare || !bgrCopyCurrent_) {
    codec::convertBgr24(rows, stride, width, height, out);
    // The copy to compare with is needed only when the next picture is compared.
    bgrCopyCurrent_ = !mostChanged_ || withoutComparing_ >= kWholeAfterBusyPicture;
    if (bgrCopyCurrent_) {
      // The copy is packed with rows rowBytes apart, whatever the source stride.
      bgrCopy_.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height));
      for (int r = 0; r < height; ++r)
        std::memcpy(bgrCopy_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes),
                    rowOf(rows, stride, r), static_cast<std::size_t>(rowBytes));
    }
    remember(Layout::Bgr, out);
    return;
  }
  std::size_t changedBlocks = 0, blocks = 0;
  for (int top = 0; top < height; top += kBlock) {
    const int bottom = std::min(top + kBlock, height);
    changed_.assign(static_cast<std::size_t>(blockColumns(width)), 0);
    // Columns of 48 bytes, 16 pixels of three bytes each, compared against the packed copy.
    markChanges<3 * kBlock>(rows, stride, bgrCopy_.data(), rowBytes, top, bottom, rowBytes, changed_);
    blocks += changed_.size();
    changedBlocks += static_cast<std::size_t>(std::count(changed_.begin(), changed_.end(), 1));
    // The copy is updated only for changed runs; the rest already equals the source, so the copy
    // stays current for the next comparison.
    for (int row = top; row < bottom; ++row) {
      std::uint8_t* copy = bgrCopy_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes);
      const std::uint8_t* source = rowOf(rows, stride, row);
      std::uint32_t* pixels = pixelRow(out, row);
      forChangedRuns(changed_, width, [&](int from, int to) {
        detail::convertBgrRow(source, from, to, width, pixels);
        std::memcpy(copy + 3 * from, source + 3 * from, static_cast<std::size_t>(3 * (to - from)));
      });
    }
  }
  // Decides from this picture whether the next ones skip comparing.
  noteChanges(changedBlocks, blocks);
}

}  // namespace swf::codec
