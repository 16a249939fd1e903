// From sound-tag bytes to PCM: MP3 fed in arbitrary pieces, DefineSound bodies of every codec,
// stream blocks, and the codecs that play as silence.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../support/adpcm_encoder.h"
#include "swf/codec/mp3_stream.h"
#include "swf/sound/sound_decode.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using swf::sound::SoundFormatFields;

Bytes fixture(const char* name) {
  std::ifstream in(std::filesystem::path(TL_FIXTURE_DIR) / "mp3" / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::int16_t> decode_whole(const Bytes& mp3) {
  swf::codec::Mp3Stream stream;
  std::vector<std::int16_t> pcm;
  stream.feed(mp3.data(), mp3.size(), pcm);
  return pcm;
}

TEST(Mp3Stream, PiecesOfAnySizeGiveTheSameSamples) {
  for (const char* name : {"mpeg1_44k_joint.mp3", "mpeg2_16k_stereo.mp3", "mpeg25_12k_mono.mp3"}) {
    const Bytes mp3 = fixture(name);
    const auto whole = decode_whole(mp3);
    ASSERT_FALSE(whole.empty()) << name;
    for (std::size_t piece : {1u, 3u, 97u, 418u, 1000u}) {
      swf::codec::Mp3Stream stream;
      std::vector<std::int16_t> pcm;
      for (std::size_t at = 0; at < mp3.size(); at += piece)
        stream.feed(mp3.data() + at, std::min(piece, mp3.size() - at), pcm);
      EXPECT_EQ(pcm, whole) << name << " in pieces of " << piece;
    }
  }
}

TEST(DefineSound, EachCodecDecodesToItsSamples) {
  // ADPCM, 4 bits, stereo: exactly the encoder's reconstruction, at the tag's rate.
  std::vector<std::int16_t> source;
  for (int i = 0; i < 3000; ++i) {
    source.push_back(static_cast<std::int16_t>((i * 37) % 20000 - 10000));
    source.push_back(static_cast<std::int16_t>((i * 53) % 16000 - 8000));
  }
  const auto adpcm = testsupport::encode_swf_adpcm(source, 2, 4);
  auto r = swf::sound::decodeDefineSound({1, 2, true, true}, 3000, adpcm.bytes.data(), adpcm.bytes.size());
  ASSERT_TRUE(r.sound);
  EXPECT_TRUE(r.silenceReason.empty());
  EXPECT_EQ(r.sound->sampleRate, 22050);
  EXPECT_EQ(r.sound->channels, 2);
  EXPECT_EQ(r.sound->samples, adpcm.reconstruction);

  // 8-bit mono PCM whose sample count claims more than the data holds: capped, with a reason.
  const Bytes pcm8 = {0, 128, 255};
  r = swf::sound::decodeDefineSound({3, 0, false, false}, 4000000000u, pcm8.data(), pcm8.size());
  ASSERT_TRUE(r.sound);
  EXPECT_EQ(r.sound->sampleRate, 5512.5);
  EXPECT_EQ(r.sound->samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
  EXPECT_FALSE(r.silenceReason.empty());

  // MP3: the seek field first; rate and channels come from the frames, not the tag.
  Bytes mp3 = {0, 0};
  const Bytes frames = fixture("mpeg2_22k_joint.mp3");
  mp3.insert(mp3.end(), frames.begin(), frames.end());
  r = swf::sound::decodeDefineSound({2, 3, true, false}, 5000, mp3.data(), mp3.size());
  ASSERT_TRUE(r.sound);
  EXPECT_EQ(r.sound->sampleRate, 22050);
  EXPECT_EQ(r.sound->channels, 2);
  EXPECT_EQ(r.sound->frames(), 5000u);
  const auto whole = decode_whole(frames);
  EXPECT_TRUE(std::equal(r.sound->samples.begin(), r.sound->samples.end(), whole.begin()));
}

TEST(DefineSound, UndecodedCodecsGiveNothingAndTheirReason) {
  const Bytes data(400, 0x55);
  for (unsigned format : {11u, 7u}) {  // Speex, and a format number that names nothing
    const auto r = swf::sound::decodeDefineSound({format, 1, true, false}, 1000, data.data(), data.size());
    EXPECT_FALSE(r.sound) << format;
    EXPECT_NE(r.silenceReason.find("silence"), std::string::npos) << format;
  }
}

TEST(StreamBlocks, Mp3BlocksFollowTheFramesAndSilentCodecsKeepTime) {
  const Bytes mp3 = fixture("mpeg1_44k_joint.mp3");
  swf::sound::StreamBlockDecoder blocks({2, 3, true, true}, 1764);
  std::vector<std::int16_t> pcm;
  for (std::size_t at = 0; at < mp3.size(); at += 500) {  // blocks that cut frames apart
    Bytes block = {0x00, 0x00, 0x00, 0x00};               // sample count and seek offset
    block.insert(block.end(), mp3.begin() + static_cast<std::ptrdiff_t>(at),
                 mp3.begin() + static_cast<std::ptrdiff_t>(std::min(at + 500, mp3.size())));
    blocks.decodeBlock(block.data(), block.size(), pcm);
  }
  EXPECT_EQ(pcm, decode_whole(mp3));
  EXPECT_EQ(blocks.sampleRate(), 44100);
  EXPECT_EQ(blocks.channels(), 2);

  swf::sound::StreamBlockDecoder speex({11, 1, true, false}, 320);
  std::vector<std::int16_t> silent;
  const Bytes data(60, 0x33);
  speex.decodeBlock(data.data(), data.size(), silent);
  speex.decodeBlock(data.data(), data.size(), silent);
  EXPECT_EQ(silent, std::vector<std::int16_t>(640, 0));
  EXPECT_NE(speex.silenceReason().find("Speex"), std::string::npos);
}

}  // namespace
