// The video codecs of Flash movies and streams behind one small interface: Sorenson H.263, Screen
// Video 1 and 2, and On2 VP6 with and without its alpha channel. Each decoded picture is turned
// once into the renderer's premultiplied pixels, in a buffer that is reused from frame to frame.
// Nothing of the library that decodes (libavcodec) shows through this header.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "swf/codec/image.h"

namespace swf::codec {

// The codec numbers of DefineVideoStream and of FLV's video tags.
enum class VideoCodec : std::uint8_t {
  SorensonH263 = 2,
  ScreenVideo = 3,
  Vp6 = 4,
  Vp6Alpha = 5,
  ScreenVideo2 = 6,
};

bool isKnownVideoCodec(unsigned codecId);

// Whether a VP6 packet opens with its crop byte (four bits each of width and height to cut from
// the coded picture's right and bottom edges). FLV packets always do; the packets of a movie's
// VideoFrame tags are described without it, yet tools have written it there, so for those
// detectVp6CropByte tells from a key frame.
enum class Vp6CropByte : std::uint8_t { Leading, Absent };

// Leading when the packet only reads as a VP6 key frame of the stream's size (in macroblocks)
// with a crop byte in front, else Absent. `alpha`: a VP6-with-alpha packet (its 24-bit offset of
// the alpha picture follows the crop byte).
Vp6CropByte detectVp6CropByte(std::span<const std::uint8_t> packet, bool alpha, int width, int height);

struct VideoLimits {
  int maxSide = 4096;
  std::uint32_t maxPixels = 4096u * 2304u;
};

enum class VideoStatus : std::uint8_t {
  Ok,          // `picture` holds the new frame
  NoPicture,   // the packet held no picture to show (e.g. a skipped frame); `picture` unchanged
  Corrupt,     // the decoder refused the packet; `picture` unchanged
  TooLarge,    // the frame is beyond VideoLimits; `picture` unchanged
};

class VideoDecoder {
 public:
  // nullptr for a codec we do not decode (or when the library cannot start one).
  static std::unique_ptr<VideoDecoder> create(VideoCodec codec, Vp6CropByte cropByte = Vp6CropByte::Leading,
                                              const VideoLimits& limits = {});
  virtual ~VideoDecoder() = default;

  // One packet as its container stores it (for FLV, the tag body after its first byte), and
  // whether it is a key frame (FLV's frame type, or isVideoKeyFrame): Screen Video 2 keeps a key
  // frame's data for the frames that refer to it. Decodes it and, when it gives a picture, writes
  // it over `picture` (width, height and premultiplied pixels; the buffer is reused when the
  // size stays).
  virtual VideoStatus decode(std::span<const std::uint8_t> packet, bool keyFrame, Image& picture) = 0;
  // Forgets the frames decoded so far (before decoding from another key frame).
  virtual void reset() = 0;
  virtual VideoCodec codec() const = 0;
};

// Whether the packet is a key frame, one that decodes without the frames before it, read from
// the codec's own header (Screen Video: every block present). `cropByte` as for the decoder.
bool isVideoKeyFrame(VideoCodec codec, std::span<const std::uint8_t> packet,
                     Vp6CropByte cropByte = Vp6CropByte::Absent);

}  // namespace swf::codec
