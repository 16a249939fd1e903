// Every movie of the shared corpus against the facts an independent parser recorded for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "swf/format/check_swf_header.h"
#include "swf/format/movie.h"
#include "swf/player/timeline.h"

namespace {

using Row = std::map<std::string, std::string>;

// Each tab ends a cell, so "a\t\tb" gives three cells with an empty middle one. A trailing tab
// adds no empty last cell, and an empty line gives none.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string cell;
  while (std::getline(ss, cell, '\t')) out.push_back(cell);
  return out;
}

// The first line supplies the column names, and each later non-empty line is zipped with them by
// position. Extra cells are dropped, and so are names without a cell; a missing column then makes
// row.at throw in the test. An empty file gives no rows.
std::vector<Row> readManifest(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::vector<Row> rows;
  if (!std::getline(in, line)) return rows;
  const std::vector<std::string> names = splitTabs(line);
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> cells = splitTabs(line);
    Row row;
    for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i) row[names[i]] = cells[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

// The field order xmin, xmax, ymin, ymax matches the manifest's frame_rect_twips column, for
// example "0,11000,0,8000".
std::string rectText(const swf::Rect& r) {
  return std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) +
         "," + std::to_string(r.ymax);
}

// "?" only arises for a value outside the three enumerators.
std::string signature(swf::Compression c) {
  switch (c) {
    case swf::Compression::None: return "FWS";
    case swf::Compression::Zlib: return "CWS";
    case swf::Compression::Lzma: return "ZWS";
  }
  return "?";
}

TEST(SwfCorpus, EveryMovieMatchesManifest) {
  const std::filesystem::path dir = TL_CORPUS_DIR;
  if (!std::filesystem::exists(dir / "MANIFEST.tsv")) GTEST_SKIP() << "no corpus at " << dir;
  const std::vector<Row> rows = readManifest(dir / "MANIFEST.tsv");
  ASSERT_FALSE(rows.empty());
  for (const Row& row : rows) {
    const std::string path = (dir / row.at("path")).string();
    // Labels every failure below with the movie's corpus path.
    SCOPED_TRACE(row.at("path"));
    EXPECT_EQ(swf::CheckSwfHeader(path), row.at("check_swf_header") == "true");

    auto movie = swf::loadMovieFile(path);
    ASSERT_TRUE(movie.ok()) << movie.error().message;
    const swf::Header& h = movie->header;
    EXPECT_EQ(signature(h.compression), row.at("signature"));
    EXPECT_EQ(std::to_string(h.version), row.at("version"));
    EXPECT_EQ(std::to_string(h.fileLength), row.at("header_file_length"));
    EXPECT_EQ(rectText(h.frameRect), row.at("frame_rect_twips"));
    // Compared with exact equality, so the manifest's text must parse to the very double the
    // header yields.
    EXPECT_EQ(h.frameRate, std::stod(row.at("frame_rate")));
    EXPECT_EQ(std::to_string(movie->headerFrameCount()), row.at("header_frame_count"));
    EXPECT_EQ(std::to_string(movie->showFrameCount), row.at("showframe_count"));
    EXPECT_EQ(movie->totalFrames(), movie->showFrameCount);  // every corpus movie has ShowFrames
    if (row.at("background") == "-") {
      EXPECT_FALSE(movie->background.has_value());
    } else {
      ASSERT_TRUE(movie->background.has_value());
      // The column holds hex RRGGBB, and "-" stands for a movie without a background.
      EXPECT_EQ(movie->background->rrggbb(), std::stoul(row.at("background"), nullptr, 16));
    }
    // The frames cover the tags: each ends with its ShowFrame, the next starts right after.
    std::uint32_t next = 0;
    // The frames must tile the tag list in order. For example, if frame 0 covers tags 0 to 2 and
    // tag 2 is its ShowFrame, frame 1 must start at tag 3, and no frame may be empty.
    for (std::uint32_t i = 0; i < movie->showFrameCount; ++i) {
      const swf::Frame& f = movie->frames[i];
      ASSERT_EQ(f.firstTag, next);
      ASSERT_GT(f.tagCount, 0u);
      EXPECT_EQ(movie->tags[f.firstTag + f.tagCount - 1].code, swf::tag::ShowFrame);
      next = f.firstTag + f.tagCount;
    }
    EXPECT_EQ(movie->tags.back().code, swf::tag::End);
  }
}

// haxe built the same program as FWS and CWS (a few bytes of build data differ): the CWS
// image holds the same tags at the same offsets.
TEST(SwfCorpus, CompressedTwinsLoadTheSameTags) {
  const std::filesystem::path dir = TL_CORPUS_DIR;
  if (!std::filesystem::exists(dir / "haxe")) GTEST_SKIP() << "no corpus at " << dir;
  auto fws = swf::loadMovieFile((dir / "haxe/main_v10_fws.swf").string());
  auto cws = swf::loadMovieFile((dir / "haxe/main_v10_cws.swf").string());
  ASSERT_TRUE(fws.ok() && cws.ok());
  // Equal decompressed sizes, then equal codes and offsets tag by tag, show the CWS image expands
  // to the same layout as its FWS twin.
  ASSERT_EQ(fws->data.size(), cws->data.size());
  ASSERT_EQ(fws->tags.size(), cws->tags.size());
  for (std::size_t i = 0; i < fws->tags.size(); ++i) {
    EXPECT_EQ(fws->tags[i].code, cws->tags[i].code);
    EXPECT_EQ(fws->tags[i].offset, cws->tags[i].offset);
  }
}

// README: frame 3's actions "GotoFrame(1); Play" loop back to frame 2, so the movie shows red
// once, then green and blue alternately.
TEST(SwfCorpus, GotoAndPlayMovieAlternatesItsLastTwoFrames) {
  const std::filesystem::path file = std::filesystem::path(TL_CORPUS_DIR) /
                                     "freehep/fhll_avm1_gotoandplay_v5.swf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus file " << file;
  auto movie = swf::loadMovieFile(file.string());
  ASSERT_TRUE(movie.ok()) << movie.error().message;
  ASSERT_EQ(movie->frames.size(), 3u);
  EXPECT_EQ(movie->frames[2].actions,
            (std::vector<swf::FrameAction>{{swf::ActionKind::GotoFrame, 1},
                                            {swf::ActionKind::Play}}));
  // Looping is turned off, so any return to an earlier frame can only come from the frame actions.
  swf::Timeline t = swf::timelineOf(*movie);
  t.setLoop(false);
  std::vector<std::uint32_t> shown{t.currentFrame()};
  for (int i = 0; i < 7; ++i) {
    t.tick();
    shown.push_back(t.currentFrame());
  }
  // Indices are zero-based: the GotoFrame operand 1 sends the third frame back to the second. The
  // Play keeps the timeline running, so it is still playing after seven ticks.
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 1, 2, 1, 2, 1, 2, 1}));
  EXPECT_TRUE(t.isPlaying());
}

// The 48-frame animation: every frame moves its shapes, and the sprite is skipped whole.
TEST(SwfCorpus, AnimationFramesCarryTheirPlacements) {
  const std::filesystem::path file = std::filesystem::path(TL_CORPUS_DIR) /
                                     "freehep/fhll_anim_48frames_24fps_fws.swf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus file " << file;
  auto movie = swf::loadMovieFile(file.string());
  ASSERT_TRUE(movie.ok()) << movie.error().message;
  std::size_t placements = 0, sprites = 0;
  // Only each frame's display tags are counted, so placements inside the sprite's own timeline do
  // not add to the total.
  for (const swf::Frame& f : movie->frames) {
    for (const swf::Tag& t : f.displayTags) {
      placements += t.code == swf::tag::PlaceObject2;
      sprites += t.code == swf::tag::DefineSprite;
    }
  }
  EXPECT_EQ(placements, 144u);  // top level only (the sprite's 12 are inside it)
  EXPECT_EQ(sprites, 1u);
}

}  // namespace
