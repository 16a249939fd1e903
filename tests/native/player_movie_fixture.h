// Small movies for tests that play them through the player: a white 100×100 stage, solid
// rectangles, scripts by mnemonic, the movie loaded, its frame drawn, and the colour a stage
// pixel is drawn in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "action_assembler.h"
#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace player_movie {

constexpr std::int32_t kPx = 20;  // twips per stage pixel

inline swfwrite::SwfBuilder stage(std::uint16_t frames = 1, std::uint8_t version = 8) {
  swfwrite::SwfBuilder b;
  b.version = version;
  b.xmax = 100 * kPx;
  b.ymax = 100 * kPx;
  b.frameCount = frames;
  b.background(255, 255, 255);
  return b;
}

// A solid rectangle in stage pixels, defined into the movie or a sprite's tags.
template <class T>
void defineRect(T& tags, std::uint16_t id, swfwrite::Rgba color, int x0, int y0, int x1, int y1,
                int shapeVersion = 3) {
  swfwrite::ShapeBuilder s(shapeVersion, swfwrite::Styles{{swfwrite::Fill::solid(color)}, {}});
  s.select(1, 0, 0).rectangle(x0 * kPx, y0 * kPx, x1 * kPx, y1 * kPx);
  tags.defineShape(id, s, x0 * kPx, x1 * kPx, y0 * kPx, y1 * kPx);
}

// Actions written by mnemonic, with the end action.
inline swfwrite::Bytes script(const std::string& source) { return testsupport::AssembleActions(source + "\nend"); }

// Calls `method` of the clip named `clip` with `args` (each as a push operand); the result is
// left on the stack.
inline std::string call(const std::string& clip, const std::string& method, std::vector<std::string> args) {
  std::string s;
  for (auto it = args.rbegin(); it != args.rend(); ++it) s += "push " + *it + "\n";
  return s + "push " + std::to_string(args.size()) + ", \"" + clip + "\"\ngetVariable\npush \"" + method +
         "\"\ncallMethod\n";
}

// The movie in a player; a movie the player refuses fails the test and gives none.
inline std::unique_ptr<swf::Player> load(const swfwrite::SwfBuilder& b, const swf::PlayerOptions& o = {}) {
  auto p = swf::Player::load(b.fws(), o);
  EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().message);
  return p.ok() ? std::move(p).value() : nullptr;
}

// The whole stage at one pixel a stage pixel, on white.
inline swf::View view100() {
  swf::View v;
  v.width = v.height = 100;
  v.stageColor = v.outsideColor = 0xFFFFFF;
  return v;
}

inline swf::render::Surface draw(swf::Player& p, const swf::View& v = view100()) {
  swf::render::Surface s;
  p.draw(s, v);
  return s;
}

// 0xRRGGBB of an opaque pixel.
inline std::uint32_t rgb(const swf::render::Surface& s, int x, int y) { return s.pixel(x, y) & 0xFFFFFF; }

// The colour at a stage pixel of the drawn frame, 0xRRGGBB.
inline std::uint32_t pixel(swf::Player& p, int x, int y) { return draw(p).row(y)[x] & 0xFFFFFF; }

}  // namespace player_movie
