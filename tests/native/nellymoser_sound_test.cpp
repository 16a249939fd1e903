// Nellymoser sound, encoded by ffmpeg at test time: DefineSound bodies of the three Nellymoser
// formats decode to ffmpeg's own decode of the same packets, and a movie's Nellymoser stream is
// heard in its soundtrack. ffmpeg, the program, is the oracle of these tests only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "swf/player/player.h"
#include "swf/player/soundtrack_export.h"
#include "swf/sound/sound_decode.h"
#include "swf_writer/swf_writer.h"

namespace {

namespace fs = std::filesystem;
using swfwrite::Bytes;

Bytes readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool run(const std::string& command) { return std::system((command + " </dev/null").c_str()) == 0; }

// A second of a 440 Hz tone encoded as Nellymoser at `rate`: the raw packets, and ffmpeg's decode
// of them (16-bit mono).
struct Encoded {
  Bytes packets;
  std::vector<std::int16_t> decoded;
};

Encoded encodeTone(int rate) {
  const fs::path dir = fs::temp_directory_path() / ("tl_nelly_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string tone = "-f lavfi -i 'sine=frequency=440:sample_rate=" + std::to_string(rate) + ":duration=1'";
  Encoded e;
  if (run("ffmpeg -loglevel error -y " + tone + " -c:a nellymoser -map 0:a -f data '" + (dir / "a.raw").string() + "'") &&
      run("ffmpeg -loglevel error -y " + tone + " -c:a nellymoser '" + (dir / "a.flv").string() + "'") &&
      run("ffmpeg -loglevel error -y -i '" + (dir / "a.flv").string() + "' -f s16le -acodec pcm_s16le '" +
          (dir / "a.pcm").string() + "'")) {
    e.packets = readAll(dir / "a.raw");
    const Bytes pcm = readAll(dir / "a.pcm");
    e.decoded.resize(pcm.size() / 2);
    for (std::size_t i = 0; i < e.decoded.size(); ++i)
      e.decoded[i] = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  }
  fs::remove_all(dir);
  return e;
}

bool haveNellymoserEncoder() {
  return std::system("ffmpeg -hide_banner -encoders </dev/null 2>/dev/null | grep -q ' nellymoser '") == 0;
}

TEST(Nellymoser, DefineSoundOfEachFormatDecodesAsFfmpegDoes) {
  if (!haveNellymoserEncoder()) GTEST_SKIP() << "no ffmpeg with a Nellymoser encoder";
  struct Case {
    unsigned format, rateField;
    int rate;
  } cases[] = {{6, 2, 22050}, {6, 3, 44100}, {4, 0, 16000}, {5, 0, 8000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.format) + " at " + std::to_string(c.rate));
    const Encoded e = encodeTone(c.rate);
    ASSERT_FALSE(e.packets.empty());
    ASSERT_EQ(e.decoded.size(), e.packets.size() / 64 * 256);
    const auto r = swf::sound::decodeDefineSound({c.format, c.rateField, true, false},
                                                   static_cast<std::uint32_t>(c.rate), e.packets.data(), e.packets.size());
    ASSERT_TRUE(r.sound) << r.silenceReason;
    EXPECT_EQ(r.sound->sampleRate, c.rate);
    EXPECT_EQ(r.sound->channels, 1);
    // The sample count caps what is decoded.
    ASSERT_EQ(r.sound->frames(), static_cast<std::size_t>(c.rate));
    int worst = 0;
    for (std::size_t i = 0; i < r.sound->samples.size(); ++i)
      worst = std::max(worst, std::abs(r.sound->samples[i] - e.decoded[i]));
    EXPECT_LE(worst, 1);
  }
}

TEST(Nellymoser, StreamBlocksAreHeardInTheSoundtrack) {
  if (!haveNellymoserEncoder()) GTEST_SKIP() << "no ffmpeg with a Nellymoser encoder";
  const Encoded e = encodeTone(22050);
  ASSERT_GE(e.packets.size(), 64u * 7 * 10);
  // Ten frames, each with seven Nellymoser blocks (1792 samples at 22 kHz).
  swfwrite::SwfBuilder b;
  b.rateFixed = static_cast<std::uint16_t>(22050.0 / 1792 * 256);
  b.frameCount = 10;
  const std::uint8_t format = (6 << 4) | (2 << 2) | 2;  // Nellymoser, 22 kHz, 16-bit, mono
  Bytes head = {format, format};
  swfwrite::put16(head, 1792);
  b.tag(18, head);
  for (int f = 0; f < 10; ++f) {
    const auto from = e.packets.begin() + f * 64 * 7;
    b.tag(19, Bytes(from, from + 64 * 7), true).showFrame();
  }
  auto player = swf::Player::load(b.end().fws());
  ASSERT_TRUE(player.ok());
  const std::vector<std::int16_t> track = swf::exportSoundtrack(**player);
  ASSERT_GT(track.size(), 44100u);
  // The tone's loudness, in the middle of the track where nothing starts or ends.
  auto rms = [](const std::int16_t* s, std::size_t n, std::size_t step) {
    double sum = 0;
    for (std::size_t i = 0; i < n; i += step) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(n / step));
  };
  const double heard = rms(track.data() + track.size() / 4, track.size() / 2, 2);
  const double source = rms(e.decoded.data() + 4096, 8192, 1);
  ASSERT_GT(source, 1000);
  EXPECT_NEAR(heard / source, 1.0, 0.15);
}

}  // namespace
