// make_demo_swf <out path>
//
// Writes demo.swf, the small movie the program offers on its first run: an uncompressed (FWS)
// SWF 8 file of our own making, 400 x 300 pixels, 12 frames per second, 48 frames. A sky with
// a linear gradient, a sun with a radial gradient and a stroke, a pinwheel sprite that turns
// on its own timeline, a ball with a focal gradient bouncing across, and a progress bar.
//
// Built for the build machine with the shared SWF writer (tools/swf_writer); integer and fixed
// arithmetic of the writer only, so the output is the same byte for byte on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "swf_writer/swf_writer.h"

namespace demo {

using swfwrite::Bytes;
using swfwrite::Fill;
using swfwrite::Line;
using swfwrite::Matrix;
using swfwrite::Place;
using swfwrite::Rgba;
using swfwrite::ShapeBuilder;
using swfwrite::Styles;

constexpr std::int32_t kTwips = 20;
constexpr std::int32_t kWidth = 400 * kTwips, kHeight = 300 * kTwips;
constexpr int kFrames = 48;
constexpr int kSpriteFrames = 24;
constexpr double kPi = 3.14159265358979323846;

enum : std::uint16_t { kSky = 1, kSun, kBlade, kBall, kBar, kPinwheel = 10 };

// The gradient square (-16384..16384 twips) scaled to `w` x `h` twips and centred on (x, y).
Matrix gradientBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return Matrix{w / 32768.0, 0, 0, h / 32768.0, x, y};
}

// A circle of four quadratic curves per quarter, clockwise on screen.
void circle(ShapeBuilder& s, std::int32_t cx, std::int32_t cy, std::int32_t r) {
  const int steps = 8;
  auto at = [&](int i, double radius) {
    double a = 2 * kPi * i / steps;
    return std::pair<std::int32_t, std::int32_t>{cx + static_cast<std::int32_t>(std::lround(radius * std::cos(a))),
                                                 cy + static_cast<std::int32_t>(std::lround(radius * std::sin(a)))};
  };
  auto [x0, y0] = at(0, r);
  s.moveTo(x0, y0);
  const double control = r / std::cos(kPi / steps);
  for (int i = 0; i < steps; ++i) {
    double a = 2 * kPi * (i + 0.5) / steps;
    auto [x, y] = at(i + 1, r);
    s.curveTo(cx + static_cast<std::int32_t>(std::lround(control * std::cos(a))),
              cy + static_cast<std::int32_t>(std::lround(control * std::sin(a))), x, y);
  }
}

Bytes makeDemoSwf() {
  swfwrite::SwfBuilder movie;
  movie.version = 8;
  movie.xmax = kWidth;
  movie.ymax = kHeight;
  movie.rateFixed = 12 << 8;
  movie.frameCount = kFrames;
  movie.tag(69, {0, 0, 0, 0});  // FileAttributes: nothing special
  movie.background(0x20, 0x30, 0x48);

  // The sky: a vertical linear gradient over the whole stage.
  Fill sky = Fill::gradient(Fill::Linear, Matrix{0, kHeight / 32768.0, -kWidth / 32768.0, 0, kWidth / 2, kHeight / 2},
                            {{0, Rgba{0x20, 0x30, 0x70}}, {160, Rgba{0x60, 0x90, 0xD0}}, {255, Rgba{0xF0, 0xC0, 0x90}}});
  ShapeBuilder skyShape(3, Styles{{sky}, {}});
  skyShape.select(1, 0, 0).rectangle(0, 0, kWidth, kHeight);
  movie.defineShape(kSky, skyShape, 0, kWidth, 0, kHeight);

  // The sun: radial gradient, an orange stroke of the second line form.
  Fill sun = Fill::gradient(Fill::Radial, gradientBox(0, 0, 2400, 2400),
                            {{0, Rgba{0xFF, 0xFF, 0xC0}}, {200, Rgba{0xFF, 0xD0, 0x40}}, {255, Rgba{0xFF, 0x90, 0x20}}});
  Line sunRim;
  sunRim.width = 60;
  sunRim.color = Rgba{0xFF, 0x80, 0x10, 0xFF};
  ShapeBuilder sunShape(4, Styles{{sun}, {sunRim}});
  sunShape.select(1, 0, 1);
  circle(sunShape, 0, 0, 1200);
  movie.defineShape(kSun, sunShape, -1230, 1230, -1230, 1230);

  // One blade of the pinwheel, and the sprite that turns four of them.
  Fill blade = Fill::gradient(Fill::Linear, gradientBox(900, 0, 1800, 1800),
                              {{0, Rgba{0xFF, 0xFF, 0xFF}}, {255, Rgba{0xE0, 0x30, 0x60}}});
  Line edge;
  edge.width = 40;
  edge.join = 2;
  edge.miterLimit = 4;
  edge.color = Rgba{0x40, 0x10, 0x20, 0xFF};
  ShapeBuilder bladeShape(4, Styles{{blade}, {edge}});
  bladeShape.select(1, 0, 1).moveTo(0, 0);
  bladeShape.curveTo(900, -700, 1800, 0).lineTo(0, 0);
  movie.defineShape(kBlade, bladeShape, -40, 1840, -400, 40);

  swfwrite::Tags pinwheel;
  for (int f = 0; f < kSpriteFrames; ++f) {
    for (int b = 0; b < 4; ++b) {
      Place p;
      p.depth = static_cast<std::uint16_t>(b + 1);
      p.matrix = Matrix::transform(1, 1, 2 * kPi * (f / double(kSpriteFrames) + b / 4.0), 0, 0);
      if (f == 0) {
        p.character = kBlade;
      } else {
        p.move = true;
      }
      pinwheel.placeObject2(p);
    }
    pinwheel.showFrame();
  }
  pinwheel.end();
  movie.defineSprite(kPinwheel, kSpriteFrames, pinwheel);

  // The ball: a focal gradient, highlight up and to the left.
  Fill ball = Fill::gradient(Fill::Focal, Matrix{600 / 16384.0 * 0.7071, -600 / 16384.0 * 0.7071,
                                                  600 / 16384.0 * 0.7071, 600 / 16384.0 * 0.7071, 0, 0},
                             {{0, Rgba{0xFF, 0xFF, 0xFF}}, {255, Rgba{0x20, 0x80, 0x40}}});
  ball.focalPoint = -0.6;
  ShapeBuilder ballShape(4, Styles{{ball}, {}});
  ballShape.select(1, 0, 0);
  circle(ballShape, 0, 0, 600);
  movie.defineShape(kBall, ballShape, -620, 620, -620, 620);

  // The progress bar: 20 by 10 pixels, stretched along the bottom.
  ShapeBuilder barShape(1, Styles{{Fill::solid(Rgba{0xF0, 0xF0, 0xF0})}, {}});
  barShape.select(1, 0, 0).rectangle(0, 0, 20 * kTwips, 10 * kTwips);
  movie.defineShape(kBar, barShape, 0, 20 * kTwips, 0, 10 * kTwips);

  movie.label("start");
  for (int f = 0; f < kFrames; ++f) {
    const bool first = f == 0;
    auto place = [&](std::uint16_t depth, std::uint16_t id, Matrix m) {
      Place p;
      p.depth = depth;
      p.matrix = m;
      if (first) {
        p.character = id;
      } else {
        p.move = true;
      }
      movie.placeObject2(p);
    };
    if (first) place(1, kSky, Matrix{});
    // The sun rises a little, the ball bounces from left to right.
    place(2, kSun, Matrix::translate(300 * kTwips, (90 - f / 2) * kTwips));
    if (first) place(3, kPinwheel, Matrix::translate(130 * kTwips, 150 * kTwips));
    int bounce = f % 24 < 12 ? f % 24 : 24 - f % 24;
    place(4, kBall, Matrix::translate((60 + f * 6) * kTwips, (250 - bounce * bounce) * kTwips));
    place(5, kBar, Matrix{(f + 1) * 400.0 / (20 * kFrames), 0, 0, 1, 0, 290 * kTwips});
    movie.showFrame();
  }
  movie.end();
  return movie.fws();
}

}  // namespace demo

#ifndef MAKE_DEMO_SWF_NO_MAIN
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_swf <out path>\n");
    return 2;
  }
  if (!swfwrite::writeFile(argv[1], demo::makeDemoSwf())) {
    std::fprintf(stderr, "make_demo_swf: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
#endif
