// make_demo_swf <out path>
//
// Writes demo.swf, the small movie the program offers on its first run: an uncompressed (FWS)
// SWF 8 file of our own making, 400 x 300 pixels, 12 frames per second, 48 frames. Four shapes
// with solid fills are placed on frame 1 and moved with PlaceObject2 on every frame: a square
// crossing the stage, a bouncing circle, a pulsing triangle and a progress bar along the bottom.
//
// Standard library only (it is compiled for the build machine with a plain `c++ -std=c++20`);
// integer arithmetic only, so the output is the same byte for byte on every run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace demo {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kTwips = 20;
constexpr std::int32_t kWidth = 400 * kTwips, kHeight = 300 * kTwips;
constexpr int kFrames = 48;
constexpr std::uint16_t kRate = 12 << 8;  // 8.8 fixed point

class BitWriter {
 public:
  void ub(std::uint32_t v, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
      acc_ = static_cast<std::uint8_t>((acc_ << 1) | ((v >> i) & 1u));
      if (++used_ == 8) flushByte();
    }
  }
  void sb(std::int32_t v, unsigned bits) { ub(static_cast<std::uint32_t>(v), bits); }
  void align() {
    if (used_) {
      acc_ = static_cast<std::uint8_t>(acc_ << (8 - used_));
      flushByte();
    }
  }
  void u8(std::uint8_t v) {
    align();
    out_.push_back(v);
  }
  void u16(std::uint16_t v) {
    u8(v & 0xFF);
    u8(v >> 8);
  }
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  Bytes take() {
    align();
    return std::move(out_);
  }

 private:
  void flushByte() {
    out_.push_back(acc_);
    acc_ = 0;
    used_ = 0;
  }
  Bytes out_;
  std::uint8_t acc_ = 0;
  unsigned used_ = 0;
};

// Bits a signed field needs to hold every value given.
unsigned signedBits(std::initializer_list<std::int32_t> values) {
  unsigned n = 1;
  for (std::int32_t v : values)
    while (v < -(std::int64_t{1} << (n - 1)) || v >= (std::int64_t{1} << (n - 1))) ++n;
  return n;
}

void rect(BitWriter& w, std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax) {
  unsigned n = signedBits({xmin, xmax, ymin, ymax});
  w.ub(n, 5);
  for (std::int32_t v : {xmin, xmax, ymin, ymax}) w.sb(v, n);
  w.align();
}

// MATRIX: optional scale (16.16 fixed), no rotation, translation in twips.
void matrix(BitWriter& w, std::int32_t tx, std::int32_t ty, std::int32_t sx = 0x10000,
            std::int32_t sy = 0x10000) {
  bool scaled = sx != 0x10000 || sy != 0x10000;
  w.ub(scaled, 1);
  if (scaled) {
    unsigned n = signedBits({sx, sy});
    w.ub(n, 5);
    w.sb(sx, n);
    w.sb(sy, n);
  }
  w.ub(0, 1);  // no rotation
  unsigned n = (tx == 0 && ty == 0) ? 0 : signedBits({tx, ty});
  w.ub(n, 5);
  w.sb(tx, n);
  w.sb(ty, n);
  w.align();
}

struct Point {
  std::int32_t x, y;
};

// DefineShape: one solid fill (as fill style 1, the right side of edges drawn clockwise on the
// y-down stage), no line style, one closed path. `path` lists the anchor points; where
// `control` is non-empty, edge i is a quadratic curve through control[i].
Bytes defineShape(std::uint16_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                  const std::vector<Point>& path, const std::vector<Point>& control = {}) {
  std::int32_t xmin = path[0].x, xmax = xmin, ymin = path[0].y, ymax = ymin;
  for (const std::vector<Point>* pts : {&path, &control})
    for (Point p : *pts) {
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
  BitWriter w;
  w.u16(id);
  rect(w, xmin, xmax, ymin, ymax);
  w.u8(1);  // fill styles
  w.u8(0x00);  // solid
  w.u8(r);
  w.u8(g);
  w.u8(b);
  w.u8(0);  // line styles
  w.ub(1, 4);  // NumFillBits
  w.ub(0, 4);  // NumLineBits
  // Style change: move to the first point, fill style 1.
  w.ub(0, 1);  // non-edge
  w.ub(0, 1);  // StateNewStyles
  w.ub(0, 1);  // StateLineStyle
  w.ub(1, 1);  // StateFillStyle1
  w.ub(0, 1);  // StateFillStyle0
  w.ub(1, 1);  // StateMoveTo
  unsigned mn = signedBits({path[0].x, path[0].y});
  w.ub(mn, 5);
  w.sb(path[0].x, mn);
  w.sb(path[0].y, mn);
  w.ub(1, 1);  // FillStyle1 = 1
  Point at = path[0];
  for (std::size_t i = 0; i < path.size(); ++i) {
    Point to = path[(i + 1) % path.size()];
    w.ub(1, 1);  // edge
    if (control.empty()) {
      std::int32_t dx = to.x - at.x, dy = to.y - at.y;
      unsigned n = std::max(2u, signedBits({dx, dy}));
      w.ub(1, 1);  // straight
      w.ub(n - 2, 4);
      w.ub(1, 1);  // general line
      w.sb(dx, n);
      w.sb(dy, n);
    } else {
      Point c = control[i];
      std::int32_t cx = c.x - at.x, cy = c.y - at.y, ax = to.x - c.x, ay = to.y - c.y;
      unsigned n = std::max(2u, signedBits({cx, cy, ax, ay}));
      w.ub(0, 1);  // curved
      w.ub(n - 2, 4);
      w.sb(cx, n);
      w.sb(cy, n);
      w.sb(ax, n);
      w.sb(ay, n);
    }
    at = to;
  }
  w.ub(0, 6);  // end of shape
  return w.take();
}

// PlaceObject2: a new character at `depth` (character != 0) or a move of what is there.
Bytes placeObject2(std::uint16_t depth, std::uint16_t character, std::int32_t tx, std::int32_t ty,
                   std::int32_t sx = 0x10000, std::int32_t sy = 0x10000) {
  BitWriter w;
  w.u8(character ? 0x06 : 0x05);  // HasMatrix | (HasCharacter or Move)
  w.u16(depth);
  if (character) w.u16(character);
  matrix(w, tx, ty, sx, sy);
  return w.take();
}

void tag(Bytes& out, std::uint16_t code, const Bytes& payload) {
  BitWriter w;
  if (payload.size() < 0x3F) {
    w.u16(static_cast<std::uint16_t>((code << 6) | payload.size()));
  } else {
    w.u16(static_cast<std::uint16_t>((code << 6) | 0x3F));
    w.u32(static_cast<std::uint32_t>(payload.size()));
  }
  Bytes h = w.take();
  out.insert(out.end(), h.begin(), h.end());
  out.insert(out.end(), payload.begin(), payload.end());
}

// Triangle wave 0 .. period/2 .. 0 over `period` frames.
std::int32_t triangle(int frame, int period) {
  int p = frame % period;
  return p < period / 2 ? p : period - p;
}

Bytes makeDemoSwf() {
  enum : std::uint16_t { kSquare = 1, kCircle, kTriangle, kBar };
  Bytes tags;
  tag(tags, 69, {0, 0, 0, 0});              // FileAttributes: nothing special
  tag(tags, 9, {0x20, 0x30, 0x48});         // SetBackgroundColor: dark slate blue
  tag(tags, 2, defineShape(kSquare, 0xF0, 0x80, 0x20,
                           {{-800, -800}, {800, -800}, {800, 800}, {-800, 800}}));
  tag(tags, 2, defineShape(kCircle, 0x40, 0xC0, 0x60,
                           {{600, 0}, {424, 424}, {0, 600}, {-424, 424},
                            {-600, 0}, {-424, -424}, {0, -600}, {424, -424}},
                           {{600, 249}, {249, 600}, {-249, 600}, {-600, 249},
                            {-600, -249}, {-249, -600}, {249, -600}, {600, -249}}));
  tag(tags, 2, defineShape(kTriangle, 0xE0, 0x40, 0x50, {{0, -700}, {700, 600}, {-700, 600}}));
  tag(tags, 2, defineShape(kBar, 0xF0, 0xF0, 0xF0, {{0, 0}, {kWidth, 0}, {kWidth, 160}, {0, 160}}));
  tag(tags, 43, {'s', 't', 'a', 'r', 't', 0});  // FrameLabel on frame 1

  for (int f = 0; f < kFrames; ++f) {
    const bool first = f == 0;
    // Square: left to right across the upper third.
    std::int32_t sqX = 1000 + 6000 * f / (kFrames - 1);
    tag(tags, 26, placeObject2(1, first ? kSquare : 0, sqX, 1500));
    // Circle: right to left, bouncing twice.
    int p = f % 24;
    std::int32_t ciY = 4800 - 3600 * 4 * p * (24 - p) / (24 * 24);
    tag(tags, 26, placeObject2(2, first ? kCircle : 0, 6000 - 4000 * f / (kFrames - 1), ciY));
    // Triangle: pulses between half and one and a half times its size.
    std::int32_t s = 0x8000 + 0x10000 * triangle(f, 12) / 6;
    tag(tags, 26, placeObject2(3, first ? kTriangle : 0, 4000, 3400, s, s));
    // Progress bar along the bottom, growing with the frame number.
    tag(tags, 26, placeObject2(4, first ? kBar : 0, 0, kHeight - 160,
                               0x10000 * (f + 1) / kFrames, 0x10000));
    tag(tags, 1, {});  // ShowFrame
  }
  tag(tags, 0, {});  // End

  BitWriter head;
  rect(head, 0, kWidth, 0, kHeight);
  head.u16(kRate);
  head.u16(kFrames);
  Bytes body = head.take();
  body.insert(body.end(), tags.begin(), tags.end());

  const std::uint32_t length = static_cast<std::uint32_t>(8 + body.size());
  Bytes file{'F', 'W', 'S', 8, std::uint8_t(length), std::uint8_t(length >> 8),
             std::uint8_t(length >> 16), std::uint8_t(length >> 24)};
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace demo

#ifndef MAKE_DEMO_SWF_NO_MAIN
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_swf <out path>\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::string tmp = out + ".tmp";
  const demo::Bytes file = demo::makeDemoSwf();
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!f.flush()) {
      std::fprintf(stderr, "make_demo_swf: cannot write %s\n", tmp.c_str());
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::fprintf(stderr, "make_demo_swf: cannot replace %s\n", out.c_str());
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
#endif
