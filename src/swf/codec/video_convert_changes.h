// Converts a stream's decoded pictures into the one picture buffer it keeps, redoing only the
// 16x16 blocks whose samples changed since the previous picture. Video of a still scene, or a
// screen recording, changes a few blocks a frame, while writing a whole picture of 32-bit pixels
// costs as much as decoding it. The pixels given must be the ones written the previous time (a
// different buffer, or one of another size, is converted whole).
// Comparing costs a read of both pictures; when most blocks changed last time (camera video,
// where each picture moves nearly everywhere) the next few pictures are converted whole without
// it, and then a comparison looks again.
#pragma once

#include <cstdint>
#include <vector>

#include "swf/codec/image.h"
#include "swf/codec/video_convert.h"

namespace swf::codec {

class VideoPictureConverter {
 public:
  // `previous`: the planes of the last call, still alive and unchanged (the decoder holds on to
  // its previous frame, which is still in the cache after serving as the reference); nullptr, or
  // planes other than the last call's, convert the whole picture.
  void convertYuv420(const YuvPlanes& planes, const YuvPlanes* previous, int width, int height, Image& out);
  // Screen Video's decoder rewrites one picture in place, so its rows are compared with a copy
  // of them kept here.
  void convertBgr24(const std::uint8_t* rows, int stride, int width, int height, Image& out);

 private:
  enum class Layout : std::uint8_t { Yuv, YuvAlpha, Bgr };
  // Whether `out` still holds what the previous conversion of this layout and size wrote.
  bool continues(Layout layout, int width, int height, const Image& out) const;
  void remember(Layout layout, const Image& out);

  // Whether to compare this picture, after the last comparison found `changed` of `blocks`.
  bool compareNext();
  void noteChanges(std::size_t changed, std::size_t blocks);

  std::vector<std::uint8_t> bgrCopy_;
  bool bgrCopyCurrent_ = false;  // holds the rows of the last picture
  bool mostChanged_ = false;     // the last comparison found most blocks changed
  int withoutComparing_ = 0;     // pictures converted whole since then
  std::vector<std::uint8_t> changed_;  // per column of blocks, in the band being converted
  const std::uint32_t* lastPixels_ = nullptr;
  YuvPlanes lastPlanes_;
  Layout layout_ = Layout::Yuv;
  int width_ = 0, height_ = 0;
};

}  // namespace swf::codec
