// Container, header and tag walk of the movie engine, on fixtures built here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "swf/format/lzma_decoder.h"
#include "swf/format/movie.h"
#include "swf/player/timeline.h"
#include "swf_fixture.h"

namespace {

using swf::ActionKind;
using swf::ErrorCode;
using swf::FrameAction;
using swftest::Bytes;
using swftest::SwfBuilder;
namespace act = swftest::act;

#ifndef TL_HAVE_LIBLZMA
// ZWS movies are made by liblzma; without it their cases cannot run, and the tests say so.
constexpr const char* kNoLiblzma = "liblzma is not installed: the ZWS cases did not run";
#endif

// A small movie touching every kind of tag the walk records: background, labels, actions,
// display tags, a long-form tag, an unknown tag and three frames.
SwfBuilder sampleMovie() {
  SwfBuilder b;
  b.frameCount = 3;
  b.tag(69, {0, 0, 0, 0})  // FileAttributes
      .background(0x33, 0x66, 0x99)
      .tag(2, Bytes(10, 0))  // DefineShape (contents not looked at)
      .place(1, 1)
      .label("start")
      .showFrame()
      .tag(26, {0x01, 1, 0}, /*longForm=*/true)  // PlaceObject2 move, long form
      .tag(200, Bytes(70, 0xAB))                // unknown, long form by size
      .doAction({act::pushString("x"), act::stop()})
      .showFrame()
      .tag(28, {1, 0})  // RemoveObject2
      .label("end")
      .doAction({act::gotoLabel("start"), act::play()})
      .showFrame()
      .end();
  return b;
}

void expectSample(const swf::Movie& m) {
  EXPECT_EQ(m.header.version, 8);
  EXPECT_EQ(m.header.frameRect, (swf::Rect{0, 8000, 0, 6000}));
  EXPECT_EQ(m.header.frameRate, 12.0);
  EXPECT_EQ(m.headerFrameCount(), 3u);
  EXPECT_EQ(m.showFrameCount, 3u);
  EXPECT_EQ(m.totalFrames(), 3u);
  ASSERT_TRUE(m.background.has_value());
  EXPECT_EQ(m.background->rrggbb(), 0x336699u);
  ASSERT_EQ(m.frames.size(), 3u);
  EXPECT_EQ(m.frames[0].labels, std::vector<std::string>{"start"});
  EXPECT_EQ(m.frames[2].labels, std::vector<std::string>{"end"});
  EXPECT_EQ(m.frames[1].actions, std::vector<FrameAction>{{ActionKind::Stop}});
  // The whole action bytes stay reachable for the interpreter, not only the decoded few.
  ASSERT_EQ(m.frames[1].actionTags.size(), 1u);
  const auto kept = m.payload(m.frames[1].actionTags[0]);
  Bytes expected = act::pushString("x");
  expected.push_back(0x07);
  expected.push_back(0);
  EXPECT_EQ(Bytes(kept.begin(), kept.end()), expected);
  EXPECT_EQ(m.frames[2].actions,
            (std::vector<FrameAction>{{ActionKind::GotoFrame, 0}, {ActionKind::Play}}));
  ASSERT_EQ(m.frames[0].displayTags.size(), 2u);
  EXPECT_EQ(m.frames[0].displayTags[0].code, 2);
  EXPECT_EQ(m.frames[0].displayTags[1].code, 26);
  ASSERT_EQ(m.frames[1].displayTags.size(), 1u);
  EXPECT_TRUE(m.frames[1].displayTags[0].longForm);
  EXPECT_EQ(m.frames[1].displayTags[0].length, 3u);
  EXPECT_EQ(m.frames[2].displayTags.at(0).code, 28);
  EXPECT_EQ(m.tags.size(), 15u);
  EXPECT_EQ(m.frames[0].firstTag, 0u);
  EXPECT_EQ(m.frames[0].tagCount, 6u);
  EXPECT_EQ(m.frames[1].firstTag, 6u);
  EXPECT_EQ(m.frames[2].firstTag, 10u);
}

TEST(SwfMovie, ReadsHeaderTagsAndFrames) {
  Bytes file = sampleMovie().fws();
  auto m = swf::loadMovie(file);
  ASSERT_TRUE(m.ok()) << m.error().message;
  EXPECT_EQ(m->header.compression, swf::Compression::None);
  EXPECT_EQ(m->header.fileLength, file.size());
  EXPECT_EQ(m->data, file);
  expectSample(*m);
  // Offsets index the image: the unknown long-form tag's payload is its 70 bytes.
  const swf::Tag& unknown = m->tags[7];
  EXPECT_EQ(unknown.code, 200);
  EXPECT_TRUE(unknown.longForm);
  auto payload = m->payload(unknown);
  EXPECT_EQ(Bytes(payload.begin(), payload.end()), Bytes(70, 0xAB));
}

TEST(SwfMovie, CompressedFormsLoadTheSameMovie) {
  const Bytes fws = sampleMovie().fws();
  std::vector<std::pair<Bytes, swf::Compression>> forms{{sampleMovie().cws(), swf::Compression::Zlib}};
#ifdef TL_HAVE_LIBLZMA
  forms.push_back({sampleMovie().zws(true), swf::Compression::Lzma});
  forms.push_back({sampleMovie().zws(false), swf::Compression::Lzma});
#endif
  for (const auto& [file, compression] : forms) {
    auto m = swf::loadMovie(file);
    ASSERT_TRUE(m.ok()) << m.error().message;
    EXPECT_EQ(m->header.compression, compression);
    EXPECT_EQ(m->header.fileLength, fws.size());
    EXPECT_TRUE(std::equal(m->data.begin() + 8, m->data.end(), fws.begin() + 8, fws.end()));
    expectSample(*m);
  }
#ifndef TL_HAVE_LIBLZMA
  GTEST_SKIP() << kNoLiblzma;
#endif
}

TEST(SwfMovie, TotalFramesFallsBackToHeaderWithoutShowFrame) {
  SwfBuilder b;
  b.frameCount = 5;
  b.place(1, 1).doAction({act::stop()}).end();
  auto m = swf::loadMovie(b.fws());
  ASSERT_TRUE(m.ok()) << m.error().message;
  EXPECT_EQ(m->showFrameCount, 0u);
  EXPECT_EQ(m->totalFrames(), 5u);
  ASSERT_EQ(m->frames.size(), 1u);  // the trailing partial frame
  EXPECT_FALSE(m->frames[0].shown);
  EXPECT_EQ(m->frames[0].actions, std::vector<FrameAction>{{ActionKind::Stop}});

  SwfBuilder lying;  // a placeholder FrameCount loses against the real ShowFrames
  lying.frameCount = 6000;
  lying.showFrame().showFrame().end();
  auto l = swf::loadMovie(lying.fws());
  ASSERT_TRUE(l.ok());
  EXPECT_EQ(l->headerFrameCount(), 6000u);
  EXPECT_EQ(l->totalFrames(), 2u);
  EXPECT_EQ(l->frames.size(), 2u);
}

TEST(SwfMovie, ActionsDecodeOnlyFrameControl) {
  SwfBuilder b;
  b.label("a").showFrame().label("b").showFrame()
      .doAction({act::gotoFrame(7), act::nextFrame(), act::prevFrame(), act::pushString("stop"),
                 act::gotoLabel("b"), act::gotoLabel("nowhere"), act::stop()})
      .doAction({act::play()})
      .showFrame()
      .tag(12, {0x07, 0x81, 0x02})  // Stop, then a GotoFrame cut short: Stop is kept
      .showFrame()
      .end();
  auto m = swf::loadMovie(b.fws());
  ASSERT_TRUE(m.ok()) << m.error().message;
  EXPECT_EQ(m->frames[2].actions,
            (std::vector<FrameAction>{{ActionKind::GotoFrame, 7},
                                      {ActionKind::NextFrame},
                                      {ActionKind::PrevFrame},
                                      {ActionKind::GotoFrame, 1},
                                      {ActionKind::Stop},
                                      {ActionKind::Play}}));
  EXPECT_EQ(m->frames[3].actions, std::vector<FrameAction>{{ActionKind::Stop}});
}

// Every proper prefix of a movie fails to load, except where a compressed stream loses only
// bytes that carry no data (zlib's checksum, LZMA's end marker): then the movie loads whole.
TEST(SwfMovie, EveryTruncationIsAnError) {
  const Bytes fws = sampleMovie().fws();
  std::vector<Bytes> files{fws, sampleMovie().cws()};
#ifdef TL_HAVE_LIBLZMA
  files.push_back(sampleMovie().zws(true));
  files.push_back(sampleMovie().zws(false));
#endif
  for (const Bytes& file : files) {
    for (std::size_t n = 0; n < file.size(); ++n) {
      auto m = swf::loadMovie(std::span(file.data(), n));
      if (m.ok()) {
        EXPECT_NE(file[0], 'F') << "prefix " << n;
        EXPECT_TRUE(std::equal(m->data.begin() + 8, m->data.end(), fws.begin() + 8, fws.end()));
      } else {
        EXPECT_TRUE(m.error().code == ErrorCode::Truncated || m.error().code == ErrorCode::NotSwf)
            << "prefix " << n << " of " << char(file[0]) << "WS: " << m.error().message;
      }
    }
  }
#ifndef TL_HAVE_LIBLZMA
  GTEST_SKIP() << kNoLiblzma;
#endif
}

TEST(SwfMovie, ErrorsByKind) {
  struct Case {
    const char* name;
    Bytes file;
    ErrorCode code;
  };
  Bytes longTag = SwfBuilder{}.fws();  // header only, then a long tag claiming 4 GiB
  longTag.insert(longTag.end(), {0xBF, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});  // PlaceObject2
  Bytes badZlib = SwfBuilder{}.showFrame().end().cws();
  badZlib[8] ^= 0xFF;
  Bytes noEnd = SwfBuilder{}.showFrame().fws();
  const std::vector<Case> cases{
      {"empty", {}, ErrorCode::NotSwf},
      {"wrong signature", {'G', 'W', 'S', 8, 20, 0, 0, 0, 0x50}, ErrorCode::NotSwf},
      {"header cut", {'F', 'W', 'S', 8, 20, 0}, ErrorCode::Truncated},
      {"rect cut", {'F', 'W', 'S', 8, 20, 0, 0, 0, 0x78, 0, 0}, ErrorCode::Truncated},
      {"long tag past end", longTag, ErrorCode::Truncated},
      {"no End tag", noEnd, ErrorCode::Truncated},
      {"bad zlib", badZlib, ErrorCode::BadCompression},
      {"ZWS without LZMA header", {'Z', 'W', 'S', 13, 20, 0, 0, 0, 0, 0, 0}, ErrorCode::Truncated},
      {"bad LZMA properties",
       {'Z', 'W', 'S', 13, 20, 0, 0, 0, 5, 0, 0, 0, 225, 0, 0, 1, 0, 0, 0, 0, 0, 0},
       ErrorCode::BadCompression},
  };
  for (const Case& c : cases) {
    auto m = swf::loadMovie(c.file);
    ASSERT_FALSE(m.ok()) << c.name;
    EXPECT_EQ(m.error().code, c.code) << c.name << ": " << m.error().message;
    EXPECT_FALSE(m.error().message.empty());
  }
  auto missing = swf::loadMovieFile("/nonexistent/movie.swf");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ErrorCode::Io);
  auto folder = swf::loadMovieFile(std::filesystem::temp_directory_path().string());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().code, ErrorCode::Io);
}

// FileLength is never trusted: placeholders and lies load the movie the data holds, and a huge
// claim allocates nothing like it.
TEST(SwfMovie, LyingLengths) {
  const Bytes fws = sampleMovie().fws();
  std::vector<Bytes> files;
  for (std::uint32_t length : {0u, 9u, std::uint32_t(fws.size() + 1), 104857600u, 0xFFFFFFFFu}) {
    Bytes f = fws;
    swftest::setLength(f, length);
    files.push_back(f);
    Bytes c = sampleMovie().cws();
    swftest::setLength(c, length);
    files.push_back(c);
  }
  for (const Bytes& f : files) {
    auto m = swf::loadMovie(f);
    ASSERT_TRUE(m.ok()) << char(f[0]) << "WS: " << m.error().message;
    expectSample(*m);
    EXPECT_LT(m->data.capacity(), 4 * fws.size());
  }
#ifdef TL_HAVE_LIBLZMA
  // ZWS needs FileLength to know where a stream without end marker stops: a short claim cuts
  // the movie; a long one decodes on until the input runs out (an error), or, a byte or so too
  // long as FreeHEP writes it, may end in harmless bytes after the End tag. With an end marker
  // a long claim is harmless.
  for (bool endMarker : {true, false}) {
    for (std::uint32_t length : {0u, 20u, std::uint32_t(fws.size() - 1),
                                 std::uint32_t(fws.size() + 1), 0xFFFFFFFFu}) {
      SCOPED_TRACE(::testing::Message() << "length " << length << " end marker " << endMarker);
      Bytes z = sampleMovie().zws(endMarker);
      swftest::setLength(z, length);
      auto m = swf::loadMovie(z);
      if (length < fws.size() || (!endMarker && length == 0xFFFFFFFFu)) {
        ASSERT_FALSE(m.ok());
        EXPECT_EQ(m.error().code, ErrorCode::Truncated) << m.error().message;
      } else if (endMarker || m.ok()) {
        ASSERT_TRUE(m.ok()) << m.error().message;
        expectSample(*m);
        EXPECT_LT(m->data.capacity(), 4 * fws.size());
      } else {
        EXPECT_EQ(m.error().code, ErrorCode::Truncated) << m.error().message;
      }
    }
  }
  // The LZMA compressed-length field is informational only.
  Bytes z = sampleMovie().zws(false);
  for (int i = 0; i < 4; ++i) z[8 + i] = 0xFF;
  EXPECT_TRUE(swf::loadMovie(z).ok());
#endif
#ifndef TL_HAVE_LIBLZMA
  GTEST_SKIP() << kNoLiblzma;
#endif
}

TEST(SwfMovie, CapsGiveTooLarge) {
  SwfBuilder big;
  big.frameCount = 200;
  for (int i = 0; i < 200; ++i) big.doAction({act::stop(), act::play()}).showFrame();
  big.tag(87, Bytes(100000, 0x11)).end();  // DefineBinaryData: compresses well
  std::vector<Bytes> files{big.fws(), big.cws()};
#ifdef TL_HAVE_LIBLZMA
  files.push_back(big.zws(true));
  files.push_back(big.zws(false));
#endif
  for (const Bytes& f : files) {
    ASSERT_TRUE(swf::loadMovie(f).ok());
    swf::LoadOptions small;
    small.maxUncompressed = 50000;
    auto m = swf::loadMovie(f, small);
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error().code, ErrorCode::TooLarge) << m.error().message;
  }
  struct Cap {
    std::size_t swf::LoadOptions::*field;
    std::size_t value;
  };
  for (Cap cap : {Cap{&swf::LoadOptions::maxTags, 300}, Cap{&swf::LoadOptions::maxFrames, 100},
                  Cap{&swf::LoadOptions::maxActions, 300}}) {
    swf::LoadOptions o;
    o.*cap.field = cap.value;
    auto m = swf::loadMovie(files[0], o);
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error().code, ErrorCode::TooLarge) << m.error().message;
  }
#ifndef TL_HAVE_LIBLZMA
  GTEST_SKIP() << kNoLiblzma;
#endif
}

// Random bytes behind each signature, and random damage to a valid movie: an error or a movie,
// never a crash (the sanitizers watch the reads).
TEST(SwfMovie, RandomInputNeverCrashes) {
  std::mt19937 rng(1234);
  std::vector<Bytes> seeds{sampleMovie().fws(), sampleMovie().cws()};
#ifdef TL_HAVE_LIBLZMA
  seeds.push_back(sampleMovie().zws(false));
#endif
  swf::LoadOptions o;
  o.maxUncompressed = 1 << 20;
  for (int i = 0; i < 3000; ++i) {
    Bytes f;
    if (i % 2) {
      f.resize(rng() % 200);
      for (auto& b : f) b = static_cast<std::uint8_t>(rng());
      if (f.size() >= 3) {
        f[0] = "FCZ"[rng() % 3];
        f[1] = 'W';
        f[2] = 'S';
      }
    } else {
      f = seeds[rng() % seeds.size()];
      for (int k = 1 + rng() % 4; k > 0; --k) f[rng() % f.size()] ^= 1u << (rng() % 8);
    }
    auto m = swf::loadMovie(f, o);
    if (m.ok()) {
      swf::Timeline t = swf::timelineOf(*m);
      for (int k = 0; k < 8; ++k) t.tick();
      EXPECT_LT(t.currentFrame(), std::max(m->totalFrames(), 1u));
    }
  }
#ifndef TL_HAVE_LIBLZMA
  GTEST_SKIP() << kNoLiblzma;
#endif
}

#ifdef TL_HAVE_LIBLZMA
// Our LZMA decoder against liblzma's output on data of several kinds and property settings.
TEST(SwfLzma, DecodesWhatLiblzmaEncodes) {
  std::mt19937 rng(99);
  std::vector<Bytes> inputs;
  inputs.push_back({});
  inputs.push_back(Bytes(1, 'x'));
  inputs.push_back(Bytes(100000, 0));
  Bytes noise(70000);
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  inputs.push_back(noise);
  Bytes text;
  const char* words[] = {"frame ", "shape ", "sprite ", "label ", "\x01\x02\x03", "stage "};
  while (text.size() < 200000) {
    const char* w = words[rng() % 6];
    text.insert(text.end(), w, w + std::strlen(w));
    if (rng() % 50 == 0) text.push_back(static_cast<std::uint8_t>(rng()));
  }
  inputs.push_back(text);

  struct Props {
    std::uint32_t lc, lp, pb;
  };
  for (Props p : {Props{3, 0, 2}, Props{0, 0, 0}, Props{4, 0, 0}, Props{0, 4, 4}, Props{1, 2, 3}}) {
    for (const Bytes& in : inputs) {
      for (bool endMarker : {true, false}) {
        Bytes props;
        Bytes raw = SwfBuilder::lzmaRaw(in, endMarker, &props, p.lc, p.lp, p.pb);
        Bytes out;
        auto status = swf::lzma::decode(props, raw, endMarker ? SIZE_MAX : in.size(), out);
        SCOPED_TRACE(::testing::Message() << "lc" << p.lc << " lp" << p.lp << " pb" << p.pb
                                          << " size " << in.size() << " eopm " << endMarker);
        EXPECT_EQ(status, swf::lzma::Status::Done);
        EXPECT_TRUE(out == in);
      }
    }
  }
}
#else
TEST(SwfLzma, DecodesWhatLiblzmaEncodes) { GTEST_SKIP() << "liblzma is not installed: no oracle to decode against"; }
#endif

}  // namespace
