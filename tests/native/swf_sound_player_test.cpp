// Sound in the player: streaming and event sound of small movies written here, mixed as the
// output would take it; the stream leading the picture; stop, goto and rewind; and the corpus
// soundtracks against libmpg123's decode of the same stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "../support/adpcm_encoder.h"
#include "../support/swf_stream_blocks.h"
#include "swf/player/player.h"
#include "swf/player/soundtrack_export.h"
#include "swf_writer/swf_writer.h"
#ifdef TL_HAVE_LIBMPG123
#include "../support/ffmpeg_resampler.h"
#include "../support/mpg123_oracle.h"
#endif

namespace {

using swfwrite::Bytes;
using swfwrite::SwfBuilder;
using swfwrite::Tags;

constexpr int kPerFrame = 4410;  // samples of a frame at 10 frames a second and 44.1 kHz

// The format byte: codec, rate field 3 (44 kHz), 16-bit, mono or stereo.
std::uint8_t format(unsigned codec, bool stereo = false) {
  return static_cast<std::uint8_t>((codec << 4) | (3 << 2) | 2 | (stereo ? 1 : 0));
}

Bytes streamHead(unsigned codec, std::uint16_t perBlock) {
  Bytes p = {format(codec), format(codec)};
  swfwrite::put16(p, perBlock);
  return p;
}

Bytes pcmBlock(std::int16_t value, int samples = kPerFrame) {
  Bytes p;
  for (int i = 0; i < samples; ++i) swfwrite::put16(p, static_cast<std::uint16_t>(value));
  return p;
}

// A sound-info record with only the flags byte and the loop count when it is not 1.
Bytes soundInfo(bool stop, std::uint16_t loops = 1) {
  Bytes p = {static_cast<std::uint8_t>((stop ? 0x20 : 0) | (loops != 1 ? 0x04 : 0))};
  if (loops != 1) swfwrite::put16(p, loops);
  return p;
}

Bytes startSound(std::uint16_t id, bool stop, std::uint16_t loops = 1) {
  Bytes p;
  swfwrite::put16(p, id);
  Bytes info = soundInfo(stop, loops);
  p.insert(p.end(), info.begin(), info.end());
  return p;
}

Bytes defineSound(std::uint16_t id, std::int16_t value, int samples) {
  Bytes p;
  swfwrite::put16(p, id);
  p.push_back(format(3));
  swfwrite::put32(p, static_cast<std::uint32_t>(samples));
  Bytes data = pcmBlock(value, samples);
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

SwfBuilder movie(std::uint16_t frames) {
  SwfBuilder b;
  b.rateFixed = 10 << 8;
  b.frameCount = frames;
  return b;
}

// Frames 0..n-1 each with a PCM block of the value 1000 * (frame + 1).
Bytes pcmStreamMovie(std::uint16_t frames) {
  SwfBuilder b = movie(frames);
  b.tag(18, streamHead(3, kPerFrame));
  for (int f = 0; f < frames; ++f) b.tag(19, pcmBlock(static_cast<std::int16_t>(1000 * (f + 1))), true).showFrame();
  return b.end().fws();
}

std::unique_ptr<swf::Player> load(const Bytes& bytes) {
  auto p = swf::Player::load(bytes);
  EXPECT_TRUE(p.ok());
  return p.ok() ? std::move(p).value() : nullptr;
}

// The left channel of `frames` mixed frames.
std::vector<std::int16_t> mixLeft(swf::Player& player, std::size_t frames) {
  std::vector<std::int16_t> out(frames * 2);
  player.mix(out.data(), frames);
  std::vector<std::int16_t> left(frames);
  for (std::size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
  return left;
}

TEST(SoundPlayer, PcmStreamPlaysEachFrameBlockInItsFrameAndLastsTheMovie) {
  auto player = load(pcmStreamMovie(6));
  ASSERT_TRUE(player);
  const auto track = swf::exportSoundtrack(*player);
  ASSERT_EQ(track.size() % 2, 0u);
  EXPECT_NEAR(static_cast<double>(track.size() / 2), 6.0 * kPerFrame, 441) << "six frames at 10 a second";
  for (int f = 0; f < 6; ++f) {
    const std::size_t mid = static_cast<std::size_t>(f * kPerFrame + kPerFrame / 2);
    EXPECT_EQ(track[2 * mid], 1000 * (f + 1)) << "frame " << f;
    EXPECT_EQ(track[2 * mid + 1], 1000 * (f + 1)) << "mono is heard on both sides";
  }
}

TEST(SoundPlayer, AdpcmStreamBlocksDecodeToTheEncodersSamples) {
  SwfBuilder b = movie(4);
  b.tag(18, streamHead(1, kPerFrame));
  std::vector<std::int16_t> expected;
  for (int f = 0; f < 4; ++f) {
    std::vector<std::int16_t> tone(kPerFrame);
    for (int i = 0; i < kPerFrame; ++i)
      tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 441.0 * (f * kPerFrame + i) / 44100));
    auto encoded = testsupport::encode_swf_adpcm(tone, 1, 4);
    expected.insert(expected.end(), encoded.reconstruction.begin(), encoded.reconstruction.end());
    b.tag(19, encoded.bytes, true).showFrame();
  }
  auto player = load(b.end().fws());
  ASSERT_TRUE(player);
  const auto track = swf::exportSoundtrack(*player);
  ASSERT_GE(track.size() / 2, expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(track[2 * i], expected[i]) << "sample " << i;
}

TEST(SoundPlayer, EventSoundsStartStopAndLoopOnTheirFrames) {
  struct Case {
    const char* name;
    std::uint16_t loops;
    bool stopOnFrame3;
    std::vector<std::int16_t> levelPerFrame;  // left level in the middle of each frame
  };
  const Case cases[] = {
      {"one play of one frame's length", 1, false, {0, 5000, 0, 0, 0}},
      {"three loops", 3, false, {0, 5000, 5000, 5000, 0}},
      {"looping, stopped on frame 3", 9, true, {0, 5000, 5000, 0, 0}},
  };
  for (const Case& c : cases) {
    SwfBuilder b = movie(5);
    b.tag(14, defineSound(7, 5000, kPerFrame), true).showFrame();
    b.tag(15, startSound(7, false, c.loops)).showFrame().showFrame();
    if (c.stopOnFrame3) b.tag(15, startSound(7, true));
    b.showFrame().showFrame();
    auto player = load(b.end().fws());
    ASSERT_TRUE(player);
    const auto track = swf::exportSoundtrack(*player);
    for (std::size_t f = 0; f < c.levelPerFrame.size(); ++f) {
      const std::size_t mid = f * kPerFrame + kPerFrame / 2;
      ASSERT_LT(2 * mid, track.size());
      EXPECT_EQ(track[2 * mid], c.levelPerFrame[f]) << c.name << ", frame " << f;
    }
  }
}

// A DefineSound of three seconds of MP3 (529,200 bytes decoded): a fixture's frames over and over.
Bytes longMp3Sound(std::uint16_t id) {
  std::ifstream in(std::filesystem::path(TL_FIXTURE_DIR) / "mp3" / "mpeg1_44k_joint.mp3", std::ios::binary);
  const Bytes mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Bytes p;
  swfwrite::put16(p, id);
  p.push_back(static_cast<std::uint8_t>((2 << 4) | (3 << 2) | 2 | 1));  // MP3, 44 kHz, 16-bit, stereo
  swfwrite::put32(p, 3 * 44100);
  swfwrite::put16(p, 0);  // no samples to seek past
  for (int i = 0; i < 6 && !mp3.empty(); ++i) p.insert(p.end(), mp3.begin(), mp3.end());
  return p;
}

// Event sounds are decoded when the output attaches, before the frames that start them: the
// frame that starts one decodes nothing and its first samples are mixed at once. A movie with
// no room for a sound beside what it holds decodes it when it starts instead.
TEST(SoundPlayer, EventSoundsAreDecodedBeforeTheFramesThatStartThem) {
  struct Case {
    const char* name;
    int startFrame;
    std::size_t memoryBudget;
    std::size_t decodedOnStart;
  };
  const Case cases[] = {
      {"started by the first frame", 0, swf::kDefaultMemoryBudget, 0},
      {"started by the second frame", 1, swf::kDefaultMemoryBudget, 0},
      {"no room to decode it ahead", 1, 1u << 20, 1},  // half of it is too little
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SwfBuilder b = movie(3);
    b.tag(14, longMp3Sound(7), true);
    for (int f = 0; f < 3; ++f) {
      if (f == c.startFrame) b.tag(15, startSound(7, false));
      b.showFrame();
    }
    swf::PlayerOptions options;
    options.memoryBudget = c.memoryBudget;
    auto loaded = swf::Player::load(b.end().fws(), options);
    ASSERT_TRUE(loaded.ok());
    swf::Player& player = *loaded.value();
    player.setSoundOutput(true);
    if (c.startFrame == 1) {
      EXPECT_EQ(mixLeft(player, 4410), std::vector<std::int16_t>(4410, 0)) << "nothing before its frame";
      player.step();
    }
    EXPECT_EQ(player.sound().decodedOnStart(), c.decodedOnStart);
    const auto first = mixLeft(player, 4410);  // 0.1 s
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](std::int16_t v) { return std::abs(v) > 100; }))
        << "heard from its start";
    EXPECT_FALSE(player.overMemoryBudget());
  }
}

TEST(SoundPlayer, TheStreamLeadsThePictureAndTheClockRunsWithoutOutput) {
  auto player = load(pcmStreamMovie(20));
  ASSERT_TRUE(player);
  // No output: the clock decides.
  player->advance(std::chrono::milliseconds(250));
  EXPECT_EQ(player->currentFrame(), 2u);
  player->rewind();
  player->setSoundOutput(true);
  // The sound runs ahead (the drawing fell behind): the picture catches up, whatever the clock.
  mixLeft(*player, 5 * kPerFrame + 10);
  player->advance(std::chrono::nanoseconds(0));
  EXPECT_EQ(player->currentFrame(), 5u);
  // The sound stalls (no buffer asked for): the picture waits, however much time passes.
  player->advance(std::chrono::seconds(1));
  EXPECT_EQ(player->currentFrame(), 5u);
  const auto heard = mixLeft(*player, 100);
  EXPECT_EQ(heard[50], 6000) << "the sound of the frame shown";
}

TEST(SoundPlayer, StopSilencesAtOnceAndGotoRestartsTheStreamAtItsFrame) {
  auto player = load(pcmStreamMovie(20));
  ASSERT_TRUE(player);
  player->setSoundOutput(true);
  EXPECT_EQ(mixLeft(*player, 100)[50], 1000);
  player->stop();
  for (std::int16_t s : mixLeft(*player, 2000)) ASSERT_EQ(s, 0) << "a stopped movie is silent";
  player->gotoFrame(12);
  player->play();
  EXPECT_EQ(mixLeft(*player, 100)[50], 13000) << "playing on starts the stream with the frame reached";
  player->rewind();
  EXPECT_EQ(mixLeft(*player, 100)[50], 1000) << "rewind restarts the stream from the start";
}

TEST(SoundPlayer, ASpritesStreamPlaysWhileItIsOnStageAndStopsWhenRemoved) {
  SwfBuilder b = movie(6);
  Tags sprite;
  sprite.tag(18, streamHead(3, kPerFrame));
  for (int f = 0; f < 10; ++f) sprite.tag(19, pcmBlock(3000), true).showFrame();
  sprite.end();
  b.defineSprite(5, 10, sprite).place(5, 1).showFrame().showFrame().showFrame().removeObject2(1).showFrame().showFrame().showFrame();
  auto player = load(b.end().fws());
  ASSERT_TRUE(player);
  const auto track = swf::exportSoundtrack(*player);
  EXPECT_EQ(track[2 * (kPerFrame / 2)], 3000);
  EXPECT_EQ(track[2 * (2 * kPerFrame + kPerFrame / 2)], 3000);
  EXPECT_EQ(track[2 * (4 * kPerFrame + kPerFrame / 2)], 0) << "removed: its stream stops";
}

TEST(SoundPlayer, CutAndHostileSoundTagsPlayNothingAndDoNotFail) {
  SwfBuilder b = movie(3);
  b.tag(18, {0x30}).tag(14, {7, 0, 0x3E, 0xFF, 0xFF, 0xFF, 0xFF}).tag(15, {7, 0, 0x0F, 1}).tag(89, {'a'});
  b.tag(17, {1, 0, 7, 0, 0x08, 200}).tag(17, {2, 0, 0, 0, 7, 0, 0x04, 3, 0, 0, 0}).tag(19, {1, 2}).showFrame().tag(15, {9, 0, 0}).showFrame().showFrame();
  auto player = load(b.end().fws());
  ASSERT_TRUE(player);
  const auto track = swf::exportSoundtrack(*player);
  for (std::int16_t s : track) ASSERT_EQ(s, 0);
  // Button sounds are kept for the buttons: a record cut inside its envelope keeps no sound.
  const swf::ButtonSoundRecord* cut = player->sound().buttonSounds(1);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->sounds[0].soundId, 0);
  const swf::ButtonSoundRecord* whole = player->sound().buttonSounds(2);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->sounds[0].soundId, 0);
  EXPECT_EQ(whole->sounds[1].soundId, 7);
  EXPECT_EQ(whole->sounds[1].info.loopCount, 3);
  EXPECT_EQ(whole->sounds[2].soundId, 0);
  EXPECT_EQ(player->sound().buttonSounds(3), nullptr);
}

TEST(SoundPlayer, AButtonsSoundPlaysWhenThePointerComesOverIt) {
  SwfBuilder b = movie(1);
  b.xmax = b.ymax = 2000;
  b.tag(14, defineSound(7, 5000, kPerFrame), true);
  swfwrite::ShapeBuilder square(3, swfwrite::Styles{{swfwrite::Fill::solid({255, 0, 0, 255})}, {}});
  square.select(1, 0, 0).rectangle(0, 0, 2000, 2000);
  b.defineShape(1, square, 0, 2000, 0, 2000);
  b.defineButton2(10, {swfwrite::ButtonPart{1 | 2 | 4 | 8, 1, 1, {}}}, {});
  // Pointer leaving: none; entering: sound 7; pressing and releasing: none.
  Bytes sounds;
  swfwrite::put16(sounds, 10);
  swfwrite::put16(sounds, 0);
  Bytes entering = startSound(7, false);
  sounds.insert(sounds.end(), entering.begin(), entering.end());
  swfwrite::put16(sounds, 0);
  swfwrite::put16(sounds, 0);
  b.tag(17, sounds).place(10, 1).showFrame();
  auto player = load(b.end().fws());
  ASSERT_TRUE(player);
  player->setSoundOutput(true);
  player->mouseMove(90, 90);  // over the button, which covers the stage
  const auto heard = mixLeft(*player, kPerFrame);
  EXPECT_EQ(heard[kPerFrame / 2], 5000);
  player->mouseDown();
  player->mouseUp();
  player->mouseMove(150, 150);  // off the button: leaving has no sound
  const auto after = mixLeft(*player, 2 * kPerFrame);
  EXPECT_EQ(after[3 * kPerFrame / 2], 0) << "one play of the sound, and nothing for the other changes";
}

// The corpus: every movie with a streamed MP3 soundtrack.
std::vector<std::filesystem::path> corpusMoviesWithSound() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path dir = std::filesystem::path(TL_CORPUS_DIR) / "ffmpeg";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".swf" && name.find("mp3") != std::string::npos) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SoundPlayer, CorpusSoundtracksMatchAnIndependentDecodeAndLastTheMovie) {
#ifndef TL_HAVE_LIBMPG123
  GTEST_SKIP() << "libmpg123 is not installed";
#else
  const auto movies = corpusMoviesWithSound();
  if (movies.empty()) GTEST_SKIP() << "no corpus at " << TL_CORPUS_DIR;
  if (!testsupport::ffmpeg_installed()) GTEST_SKIP() << "ffmpeg is not installed";
  for (const auto& path : movies) {
    SCOPED_TRACE(path.filename().string());
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    auto player = load(bytes);
    ASSERT_TRUE(player);
    const double seconds = player->totalFrames() / player->clock().framesPerSecond();
    const auto track = swf::exportSoundtrack(*player);
    const auto reference = testsupport::mpg123_decode_all(testsupport::stream_mp3_of_movie(bytes));
    ASSERT_TRUE(reference.ok);
    // The reference's left channel taken to 44.1 kHz by an independent high-quality resampler
    // (ffmpeg's soxr); the mixer's band-limited resampling agrees with it to the decoders'
    // precision except in the band just under the stream's Nyquist frequency, where each
    // filter rolls off its own way.
    const std::size_t channels = static_cast<std::size_t>(reference.channels);
    const std::size_t sourceFrames = reference.pcm.size() / channels;
    const double refSeconds = static_cast<double>(sourceFrames) / reference.rate;
    std::vector<std::int16_t> left(sourceFrames);
    for (std::size_t i = 0; i < sourceFrames; ++i) left[i] = reference.pcm[i * channels];
    const std::vector<std::int16_t> ref =
        reference.rate == 44100 ? left : testsupport::soxr_to_44100(left, static_cast<double>(reference.rate), 1);
    ASSERT_FALSE(ref.empty()) << "ffmpeg resampled nothing";
    const std::size_t refFrames = ref.size();
    const double trackSeconds = static_cast<double>(track.size() / 2) / 44100;
    // A movie whose frames carry less sound than they last follows its sound (the stream
    // leads); otherwise the soundtrack lasts the movie's frames at its rate, within a frame.
    const double expected = std::min(seconds, refSeconds);
    EXPECT_NEAR(trackSeconds, expected, 1.0 / player->clock().framesPerSecond() + 0.011);
    // Signal to noise of our soundtrack against libmpg123's decode, at the best alignment
    // a few samples (the movie's seek field drops the encoder delay).
    double best = -1e9;
    int bestShift = 0;
    const std::size_t n = std::min(track.size() / 2, refFrames) - 3000;
    for (int shift = 0; shift <= 64; ++shift) {
      double signal = 0, noise = 0;
      for (std::size_t i = 0; i + static_cast<std::size_t>(shift) < n; i += 7) {
        const double want = ref[i + static_cast<std::size_t>(shift)];
        const double ours = track[2 * i];
        signal += want * want;
        noise += (want - ours) * (want - ours);
      }
      const double snr = 10 * std::log10(signal / std::max(noise, 1.0));
      if (snr > best) best = snr, bestShift = shift;
    }
    EXPECT_GE(best, 60.0) << "at a shift of " << bestShift;
    std::printf("  %s: %.2f s (movie %.2f s, stream %.2f s), SNR %.1f dB at shift %d\n",
                path.filename().string().c_str(), trackSeconds, seconds, refSeconds, best, bestShift);
  }
#endif
}

}  // namespace
