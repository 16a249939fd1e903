#include "swf_writer.h"

#include <algorithm>

namespace testsupport {

namespace {

constexpr int kTwipsPerPixel = 20;
constexpr int kSwfVersion = 6;
constexpr int kShowFrameTag = 1;
constexpr int kSetBackgroundColorTag = 9;
constexpr int kEndTag = 0;
constexpr size_t kLengthFieldOffset = 4;

void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A short tag header: code in the upper ten bits, length (< 63) in the lower six.
void PutShortTag(std::string& out, int code, const std::string& body) {
  Put16(out, static_cast<unsigned>(code << 6) | static_cast<unsigned>(body.size()));
  out += body;
}

// The frame rectangle: five bits giving the field width, then xmin, xmax, ymin, ymax; the
// minimum of 0 needs no extra care because every field is as wide as the widest.
std::string FrameRect(int xmax_twips, int ymax_twips) {
  int bits = 1;
  while ((1 << (bits - 1)) <= std::max(xmax_twips, ymax_twips)) ++bits;  // signed fields
  std::string out;
  unsigned accumulator = 0;
  int used = 0;
  auto put_bits = [&](unsigned value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      accumulator = (accumulator << 1) | ((value >> i) & 1u);
      if (++used == 8) {
        out += static_cast<char>(accumulator);
        accumulator = 0;
        used = 0;
      }
    }
  };
  put_bits(static_cast<unsigned>(bits), 5);
  for (int value : {0, xmax_twips, 0, ymax_twips}) put_bits(static_cast<unsigned>(value), bits);
  if (used) out += static_cast<char>(accumulator << (8 - used));
  return out;
}

}  // namespace

std::string WriteSwf(const SwfOutline& movie) {
  std::string swf = "FWS";
  swf += static_cast<char>(kSwfVersion);
  Put32(swf, 0);  // length, filled in below
  swf += FrameRect(movie.stage_width_px * kTwipsPerPixel, movie.stage_height_px * kTwipsPerPixel);
  Put16(swf, static_cast<unsigned>(movie.frames_per_second * 256));
  Put16(swf, static_cast<unsigned>(movie.frame_count));
  if (movie.background_rgb) {
    const std::uint32_t rgb = *movie.background_rgb;
    PutShortTag(swf, kSetBackgroundColorTag,
                {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8), static_cast<char>(rgb)});
  }
  for (int i = 0; i < movie.frame_count; ++i) PutShortTag(swf, kShowFrameTag, {});
  PutShortTag(swf, kEndTag, {});
  std::string length;
  Put32(length, static_cast<std::uint32_t>(swf.size()));
  swf.replace(kLengthFieldOffset, length.size(), length);
  return swf;
}

}  // namespace testsupport
