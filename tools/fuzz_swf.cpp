// libFuzzer target over the movie engine: container (FWS/CWS/ZWS with our LZMA decoder),
// header, tag walk, frame actions, the timeline, CheckSwfHeader, and the player: every frame
// played with its scripts and drawn at a small size, with mouse and keys from the input's
// bytes, then seeks. Text in the machine's fonts draws through a made-up font. The input is also
// read as text on its own: GBK and UTF-8, edit-text HTML, and an edit text laid out from it.
// Built and run by `scripts/fuzz.sh swf`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "swf/format/check_swf_header.h"
#include "swf/format/edit_text.h"
#include "swf/format/html_text.h"
#include "swf/format/text_encoding.h"
#include "swf/format/movie.h"
#include "swf/player/player.h"
#include "swf/player/timeline.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();  // an invariant of a loaded movie broke: report it as a crash
}

// Drives the timeline with the input's last bytes as commands.
void driveTimeline(swf::Timeline t, std::span<const std::uint8_t> commands) {
  for (std::uint8_t c : commands) {
    switch (c % 8) {
      case 0: t.play(); break;
      case 1: t.stop(); break;
      case 2: t.forward(); break;
      case 3: t.rewind(); break;
      case 4: t.gotoFrame(c * 37u); break;
      case 5: t.setLoop(c & 0x80); break;
      default: t.tick(); break;
    }
    require(t.currentFrame() < t.frameCount());
  }
}

// A font of the machine made up for the fuzzer: every character an outline of its own from
// its bits (lines, quadratic and cubic curves, contours left open), some none.
struct MadeUpFont final : swf::GlyphOutlines {
  std::optional<swf::GlyphOutline> outline(const swf::FontRequest& font, char32_t cp) override {
    if (cp % 7 == 3) return std::nullopt;
    swf::GlyphOutline g;
    const float s = 100 + (cp % 900) + (font.bold ? 50 : 0);
    using K = swf::OutlineStep;
    g.steps = {{K::Move, {{0, 0}}}, {K::Line, {{s, 0}}}, {K::Quad, {{s, -s}, {0, -s}}}};
    if (cp & 1) g.steps.push_back({K::Cubic, {{-s, -s}, {s, s}, {0, 0}}});
    if (cp & 2) g.steps.push_back({K::Move, {{s / 4, -s / 4}}});
    g.advance = cp == U' ' ? 300 : s;
    return g;
  }
  swf::FontMetrics metrics(const swf::FontRequest& font) override {
    return {font.italic ? 1000.0f : 800.0f, 200};
  }
};

swf::GlyphOutlineCache& madeUpFonts() {
  static swf::GlyphOutlineCache cache(std::make_shared<MadeUpFont>(), 512);
  return cache;
}

// The input as text: decoded both ways, parsed as HTML, and laid out as an edit text whose
// fields come from its first bytes.
void readAsText(std::span<const std::uint8_t> input) {
  const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
  for (const std::u32string& chars : {swf::decodeGbk(bytes), swf::decodeUtf8(bytes)}) {
    require(chars.size() <= bytes.size());
    for (char32_t c : chars) require(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
  }
  require(!swf::parseHtmlText(swf::decodeUtf8(bytes), {}, swf::TextAlign::Left).empty());
  if (input.size() < 8) return;
  swf::EditText e;
  const std::uint8_t flags = input[0];
  e.wordWrap = flags & 1;
  e.multiline = flags & 2;
  e.password = flags & 4;
  e.html = flags & 8;
  e.align = static_cast<swf::TextAlign>((flags >> 4) & 3);
  e.bounds = {0, 0, input[1] * 40.0f, input[2] * 40.0f};
  e.height = static_cast<std::uint16_t>(input[3] * 8);
  e.indent = static_cast<std::uint16_t>(input[4] * 4);
  e.leading = static_cast<std::int8_t>(input[5]);
  e.leftMargin = static_cast<std::uint16_t>(input[6]);
  e.text.assign(bytes.substr(8, 4096));
  swf::TextFonts fonts;
  fonts.system = &madeUpFonts();
  const swf::render::Shape shape = swf::layoutEditText(e, fonts, input[7] & 1 ? 5 : 8);
  for (const auto& path : shape.paths) require(path.fill0 <= shape.fills.size() && path.fill1 <= shape.fills.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  readAsText(input);
  (void)swf::CheckSwfHeaderBytes(input);

  swf::LoadOptions options;
  options.maxUncompressed = 32u << 20;  // keep runs fast and within the fuzzer's memory limit
  auto movie = swf::loadMovie(input, options);
  if (!movie.ok()) {
    require(!movie.error().message.empty());
    return 0;
  }
  const swf::Movie& m = *movie;
  require(m.data.size() <= options.maxUncompressed);
  require(!m.tags.empty() && m.tags.back().code == swf::tag::End);
  for (const swf::Tag& t : m.tags) require(t.end() <= m.data.size() && t.offset >= 8);
  require(m.showFrameCount <= m.frames.size() && m.frames.size() <= m.showFrameCount + 1u);
  for (const swf::Frame& f : m.frames) {
    require(std::size_t{f.firstTag} + f.tagCount <= m.tags.size());
    for (const swf::Tag& t : f.displayTags) require(m.payload(t).size() == t.length);
  }
  swf::Timeline t = swf::timelineOf(m);
  require(t.frameCount() == (m.totalFrames() ? m.totalFrames() : 1u));
  driveTimeline(std::move(t), input.last(std::min<std::size_t>(size, 64)));

  // The player: tighter budgets than a real movie needs keep each input fast.
  swf::PlayerOptions po;
  po.load = options;
  po.systemFonts = std::shared_ptr<swf::GlyphOutlines>(&madeUpFonts(), [](swf::GlyphOutlines*) {});
  po.shapes.maxEdges = 1u << 16;
  po.maxInstances = 256;
  po.maxTagsPerStep = 1u << 14;
  po.scripts.instructionsPerRun = 20'000;
  po.scripts.instructionsPerFrame = 60'000;
  po.scripts.millisecondsPerRun = 200;
  po.scripts.millisecondsPerFrame = 400;
  po.scripts.maxObjects = 20'000;
  po.scripts.maxStringBytes = 1u << 16;
  po.scripts.maxArrayLength = 1u << 12;
  po.memoryBudget = 48u << 20;  // small enough that movies of big bitmaps reach it
  swf::Player player(swf::Movie(m), po);
  const std::span<const std::uint8_t> inputs = input.first(std::min<std::size_t>(size, 256));
  swf::View view;
  view.width = 48;
  view.height = 36;
  swf::render::Surface surface;
  const std::uint32_t frames = std::min<std::uint32_t>(std::max(player.totalFrames(), 1u), 64);
  for (std::uint32_t i = 0; i < frames; ++i) {
    player.draw(surface, view);
    require(surface.width() == 48 && surface.height() == 36);
    // Pictures are kept only while the budget has room; a stopped movie keeps none.
    const swf::MemoryUse held = player.memoryUse();
    require(held.bitmaps <= po.memoryBudget && (!player.overMemoryBudget() || held.bitmaps == 0));
    // Input between frames: the mouse over the stage, presses, keys.
    if (i < inputs.size()) {
      const std::uint8_t c = inputs[i];
      player.mouseMove((c & 0x0F) * 40.0, (c >> 4) * 30.0);
      if (c & 1) player.mouseDown();
      if (c & 2) player.mouseUp();
      if (c & 4) player.keyDown(c & 0x7F, c & 0x7F);
      if (c & 8) player.keyUp(c & 0x7F);
    }
    player.step();
    require(player.currentFrame() < std::max(player.totalFrames(), 1u));
  }
  player.gotoFrame(frames / 2);
  player.draw(surface, view);
  player.gotoFrame(0);
  view.scaleMode = swf::ScaleMode::NoScale;
  view.zoom = 8;
  player.draw(surface, view);
  return 0;
}
