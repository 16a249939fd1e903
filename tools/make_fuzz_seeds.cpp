// make_fuzz_seeds <folder>
//
// Writes the fuzzer's seed movies of our own: one small movie per thing the engine reads
// (shapes of every version with every style kind, sprites, PlaceObject2/3, RemoveObject2,
// actions and labels), plus the hostile ones the engine must stay bounded on (a sprite that
// places itself twice, a shape with many edges and huge coordinates), each as FWS and CWS.
#include <cstdio>
#include <string>

#include "swf_writer/swf_writer.h"

namespace {

using namespace swfwrite;

// Every seed starts here: a 4000 x 3000 twip stage (200 x 150 pixels) and two frames; seeds that
// emit a different number of ShowFrame tags set frameCount again.
SwfBuilder base() {
  SwfBuilder b;
  b.xmax = 4000;
  b.ymax = 3000;
  b.frameCount = 2;
  b.background(10, 20, 30);
  return b;
}

// Four shapes, one per DefineShape version, share the same five fills and two lines, so each fill
// kind and both line forms are encoded at every version. Five fills make the fill indices 3 bits
// wide and two lines make the line index 2 bits.
Bytes styles() {
  SwfBuilder b = base();
  Fill linear = Fill::gradient(Fill::Linear, Matrix{0.05, 0, 0, 0.05, 1000, 1000},
                               {{0, Rgba{255, 0, 0, 200}}, {255, Rgba{0, 0, 255}}});
  Fill radial = Fill::gradient(Fill::Radial, Matrix{0.05, 0.01, -0.01, 0.05, 0, 0}, {{0, Rgba{}}, {128, Rgba{9, 9, 9}}, {255, Rgba{255, 255, 255}}});
  // Spread and interpolation go out as 2-bit fields, so they stay within 0..3.
  radial.spread = 2;
  Fill focal = Fill::gradient(Fill::Focal, Matrix{}, {{0, Rgba{1, 2, 3}}, {255, Rgba{4, 5, 6}}});
  focal.focalPoint = 0.75;
  focal.interpolation = 1;
  Fill bitmap;
  bitmap.kind = Fill::BitmapRepeat;
  bitmap.bitmapId = 99;
  Line round;
  round.width = 100;
  Line mitred;
  mitred.width = 60;
  mitred.join = 2;
  mitred.startCap = 2;
  mitred.endCap = 1;
  mitred.fill = linear;
  for (int version = 1; version <= 4; ++version) {
    ShapeBuilder s(version, Styles{{Fill::solid(Rgba{200, 100, 50, 128}), linear, radial, focal, bitmap},
                                   {round, mitred}});
    // Indices count from 1 in the arrays, 0 meaning none: fill0 solid, fill1 linear, line round.
    s.select(1, 2, 1).rectangle(100, 100, 1500, 1200);
    // Radial fill on one side and none on the other, stroked by the mitred line; below version 4
    // only that line's colour is written, not its gradient fill.
    s.select(3, 0, 2).moveTo(2000, 500).curveTo(3000, 0, 3500, 1500).lineTo(2000, 500);
    // New style arrays inside the records are written only from version 2; the indices 1, 0, 1
    // refer to the new one-fill, one-line arrays.
    if (version >= 2) s.newStyles(Styles{{Fill::solid(Rgba{1, 1, 1})}, {round}}, 1, 0, 1).rectangle(0, 2000, 800, 2800);
    b.defineShape(static_cast<std::uint16_t>(version), s, 0, 4000, 0, 3000);
    Place p;
    p.depth = static_cast<std::uint16_t>(version);
    p.character = static_cast<std::uint16_t>(version);
    // Scaled 1 x 0.8, turned 0.3 radians more per version and shifted 100 twips further right per
    // version.
    p.matrix = Matrix::transform(1, 0.8, 0.3 * version, 100 * version, 50);
    ColorTransform c;
    c.ma = 180;
    c.ar = 40;
    p.color = c;
    b.placeObject2(p);
  }
  // Frame 1 shows all four shapes; frame 2 removes the version 2 shape at depth 2.
  b.showFrame().removeObject2(2).showFrame().end();
  return b.fws();
}

Bytes sprites() {
  SwfBuilder b = base();
  b.frameCount = 3;
  ShapeBuilder s(3, Styles{{Fill::solid(Rgba{0, 200, 0})}, {}});
  s.select(1, 0, 0).rectangle(0, 0, 400, 400);
  b.defineShape(1, s, 0, 400, 0, 400);
  Tags inner;
  for (int f = 0; f < 4; ++f) {
    Place p;
    p.depth = 1;
    p.matrix = Matrix::transform(1, 1, f * 0.5, f * 100, 0);
    // Only the first frame creates the square; later frames move the same depth, so the sprite
    // keeps one instance.
    if (f == 0) p.character = 1; else p.move = true;
    inner.placeObject2(p);
    // On the sprite's third frame its actions jump back to its first frame and play.
    if (f == 2) inner.doAction({act::gotoFrame(0), act::play()});
    inner.showFrame();
  }
  inner.end();
  b.defineSprite(2, 4, inner);
  Place mask;
  mask.depth = 1;
  mask.character = 1;
  // The square masks the depths up to 3, which include the sprite at depth 2.
  mask.clipDepth = 3;
  Place three;
  three.depth = 2;
  three.character = 2;
  three.blendMode = 2;
  three.cacheAsBitmap = true;
  three.filters = Bytes{1, 1, 0, 0, 4, 0, 0, 0, 4, 0, 1};
  three.name = "clip";
  // The label marks frame 1 as the target of the gotoLabel action on frame 2; frame 3 then removes
  // the sprite.
  b.label("start").placeObject3(mask).placeObject3(three).showFrame();
  b.doAction({act::stop(), act::play(), act::gotoLabel("start"), act::nextFrame()}).showFrame();
  b.removeObject2(2).showFrame().end();
  return b.fws();
}

// A shape with 3000 edges swinging between x = ±1000000 twips, and a sprite 2 that places itself
// at depths 2 and 3 of its own timeline, a nesting with no end of its own.
Bytes hostile() {
  SwfBuilder b = base();
  b.frameCount = 1;
  ShapeBuilder s(1, Styles{{Fill::solid(Rgba{255, 255, 255})}, {}});
  s.select(1, 0, 0).moveTo(0, 0);
  // y is (i * 7919) % 100000 - 50000, within -50000..49999; e.g. i = 1 goes to (-1000000, -42081).
  for (int i = 0; i < 3000; ++i) s.lineTo(i % 2 ? -1000000 : 1000000, (i * 7919) % 100000 - 50000);
  b.defineShape(1, s, -1000000, 1000000, -50000, 50000);
  Tags self;
  // place(id, depth): the shape at depth 1 of the sprite.
  self.place(1, 1);
  Place again;
  again.depth = 2;
  again.character = 2;
  again.matrix = Matrix::translate(20, 20);
  self.placeObject2(again);
  again.depth = 3;
  self.placeObject2(again).showFrame().end();
  b.defineSprite(2, 1, self);
  // Placing sprite 2 on the main timeline starts the self-nesting.
  b.place(2, 1).showFrame().end();
  return b.fws();
}

}  // namespace

// Text in the machine's fonts: a device font's edit texts (plain GBK in version 5, HTML in
// version 8) and static text whose codes are GBK.
Bytes deviceText(std::uint8_t version) {
  SwfBuilder b = base();
  b.version = version;
  FontDef font;
  font.id = 1;
  // The version picks the form of the font name, the character codes and the edit text: the GBK
  // forms below 6, the others from 6 on.
  font.name = version < 6 ? "\xCB\xCE\xCC\xE5" : "\xE5\xAE\x8B\xE4\xBD\x93";  // 宋体
  font.codes = version < 6 ? std::vector<std::uint16_t>{0xD6D0, 'A'} : std::vector<std::uint16_t>{0x4E2D, 'A'};
  // Both glyphs are empty outlines: no styles, zero index widths and only the end record.
  font.glyphs.assign(2, ShapeBuilder(1, {}).records());
  // DefineFont2 (tag 48) is forced into the long header form even though its payload is short.
  b.tag(48, defineFont2(font), true);
  EditTextDef e;
  e.id = 2;
  e.useOutlines = false;
  e.multiline = e.wordWrap = true;
  e.html = version >= 6;
  e.height = 300;
  e.xmax = 3000;
  e.text = version < 6 ? "\xD6\xD0\xCE\xC4 AB\r\xB8\xE8\xB4\xCA"
                       : "<p align=\"center\"><font face=\"_serif\" size=\"+2\" color=\"#FF0000\"><b>\xE4\xB8\xAD"
                         "</b><i>x</i><u>y</u></font><br><a href=\"u\">&lt;&#20013;&amp;</a></p><p align=right>z";
  b.tag(37, defineEditText(e));
  TextRun run;
  run.font = 1;
  run.height = 400;
  run.x = 100;
  run.y = 2000;
  run.glyphs = {{0, 400}, {1, 300}};
  // DefineText in its version 1 form, id 3: one run in font 1 at 400 twips, glyphs 0 and 1
  // advancing 400 and 300.
  b.tag(11, defineText(3, 1, rect(0, 4000, 0, 3000), Matrix{}, {run}));
  // Edit text 2 goes at depth 1 and static text 3 at depth 2.
  b.place(2, 1).place(3, 2).showFrame().end();
  return b.fws();
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  struct Seed {
    const char* name;
    Bytes fws;
  } seeds[] = {{"styles", styles()}, {"sprites", sprites()}, {"hostile", hostile()},
               {"text5", deviceText(5)}, {"text8", deviceText(8)}};
  // Each seed is written twice, plain and as its zlib-compressed CWS copy; the first failed write
  // stops the run with status 1.
  for (const Seed& s : seeds) {
    if (!writeFile(dir + "/" + s.name + "_fws.swf", s.fws) ||
        !writeFile(dir + "/" + s.name + "_cws.swf", SwfBuilder::cwsOf(s.fws))) {
      std::fprintf(stderr, "make_fuzz_seeds: cannot write into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
