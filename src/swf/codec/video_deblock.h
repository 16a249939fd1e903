// A deblocking post-filter for Sorenson H.263 pictures. The decoder (libavcodec's) leaves the
// seams of coarsely quantised 8x8 blocks in the picture; this smooths them with the edge filter
// of H.263's deblocking mode: across each block edge, the two samples on either side move
// towards each other by an amount that falls to nothing for steps larger than the strength, so
// real edges in the picture stay sharp. The strength grows with the picture's quantiser.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace swf::codec {

struct PlaneView {
  std::uint8_t* samples = nullptr;
  int stride = 0, width = 0, height = 0;
};

// H.263's strength for a quantiser of 1..31 (clamped into that range).
int deblockStrength(int quantizer);
// Filters the vertical block edges, then the horizontal ones; strength 0 leaves the plane.
void deblockPlane(const PlaneView& plane, int strength);

// From a Sorenson H.263 picture header: whether the encoder asks for deblocking, and the
// picture's quantiser. Nothing when the packet does not start with a picture header.
struct SorensonPictureHeader {
  bool deblocking = false;
  int quantizer = 0;
};
std::optional<SorensonPictureHeader> readSorensonPictureHeader(std::span<const std::uint8_t> packet);

// The strength to filter a picture with at a deblocking level (DefineVideoStream's flag or a
// Video's deblocking property: 0 as the packet asks, 1 off, 2 and up on; the levels above 2
// name VP6's own filters, which its decoder applies, so for Sorenson they filter as 2 does).
int sorensonDeblockStrength(int level, const SorensonPictureHeader& header);

class VideoDecoder;
// The level a decoder post-filters its Sorenson H.263 pictures at (1, never, until set); other
// codecs ignore it. Defined beside the decoder.
void setVideoDeblocking(VideoDecoder& decoder, int level);

}  // namespace swf::codec
