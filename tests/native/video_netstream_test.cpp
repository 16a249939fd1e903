// Streamed video through NetStream: FLV files made by ffmpeg at test time (Screen Video 1 and 2,
// Sorenson H.263; Nellymoser, ADPCM and MP3 sound) played by a small movie of ours whose
// script attaches the stream to a placed video. The picture at a stream time against ffmpeg's
// decode of the frame due then, the sound against ffmpeg's decode of the file's audio, the
// events in order, seeking, and files that are missing, cut short or not FLV at all.
// ffmpeg, the program, is the oracle of these tests only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "avm1_mini_script.h"
#include "player_movie_fixture.h"
#include "swf/flv/amf0.h"
#include "swf/flv/flv_reader.h"
#include "picture_psnr.h"
#include "swf/player/frame_export.h"
#include "swf/player/video_net_stream.h"

namespace {

namespace fs = std::filesystem;
using swfwrite::Bytes;

constexpr int kWidth = 64, kHeight = 48, kFps = 10, kMovieRate = 20;

bool run(const std::string& command) { return std::system((command + " </dev/null >/dev/null 2>&1").c_str()) == 0; }

Bytes readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("tl_netstream_" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool haveEncoder(const std::string& name) {
  return std::system(("ffmpeg -hide_banner -encoders </dev/null 2>/dev/null | grep -q ' " + name + " '").c_str()) == 0;
}

// Two seconds of a moving test pattern at 10 frames a second, key frames every 5, with a tone.
bool makeFlv(const fs::path& out, const std::string& video, const std::string& audio, int audioRate) {
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  return run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=" + size + ":rate=" + std::to_string(kFps) +
             ":duration=2 -f lavfi -i sine=frequency=330:sample_rate=" + std::to_string(audioRate) +
             ":duration=2 -c:v " + video + " -g 5 -c:a " + audio + " -ar " + std::to_string(audioRate) +
             " -ac 1 -shortest '" + out.string() + "'");
}

// ffmpeg's picture of frame `index` as RGB bytes.
Bytes ffmpegFrame(const fs::path& file, int index, const fs::path& out) {
  if (!run("ffmpeg -loglevel error -y -i '" + file.string() + "' -vf 'select=eq(n\\," + std::to_string(index) +
           ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + out.string() + "'"))
    return {};
  return readAll(out);
}

std::vector<std::int16_t> ffmpegAudio(const fs::path& file, const fs::path& out) {
  if (!run("ffmpeg -loglevel error -y -i '" + file.string() + "' -f s16le -acodec pcm_s16le '" + out.string() + "'"))
    return {};
  const Bytes b = readAll(out);
  std::vector<std::int16_t> s(b.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return s;
}

// Trace lines of the handlers: "status <code>", "meta <duration> <width>", "cue <name>".
const char* kHandlers = R"(
push "nc", 0, "NetConnection"
newObject
setVariable
push null, 1, "nc"
getVariable
push "connect"
callMethod
pop
push "ns", "nc"
getVariable
push 1, "NetStream"
newObject
setVariable
push "ns"
getVariable
push "onStatus"
defineFunction (info) {
  push "status "
  push "info"
  getVariable
  push "code"
  getMember
  add2
  trace
}
setMember
push "ns"
getVariable
push "onMetaData"
defineFunction (m) {
  push "meta "
  push "m"
  getVariable
  push "duration"
  getMember
  add2
  push " "
  add2
  push "m"
  getVariable
  push "width"
  getMember
  add2
  trace
}
setMember
push "ns"
getVariable
push 1, "v"
getVariable
push "attachVideo"
callMethod
pop
)";

// The movie: a 64x48 stage showing a video character named "v" at its size; frame 1 sets the
// stream up and plays `url`, then `extra` runs, and the movie stops there. Each of `later`
// (assembler text) is the script of one more frame, run when a test goes to it.
Bytes streamMovie(const std::string& url, const std::string& extra = "", const std::vector<std::string>& later = {}) {
  swfwrite::SwfBuilder b;
  b.version = 8;
  b.xmax = kWidth * 20;
  b.ymax = kHeight * 20;
  b.rateFixed = kMovieRate << 8;
  b.frameCount = static_cast<std::uint16_t>(1 + later.size());
  b.background(255, 255, 255);
  Bytes video;
  swfwrite::put16(video, 1);   // id
  swfwrite::put16(video, 0);   // frames
  swfwrite::put16(video, kWidth);
  swfwrite::put16(video, kHeight);
  video.push_back(0);          // no smoothing: pixels as they are
  video.push_back(2);          // Sorenson (the stream decides what it shows)
  b.tag(60, video);
  swfwrite::Place place;
  place.character = 1;
  place.name = "v";
  b.placeObject2(place);
  b.doAction({player_movie::script(std::string(kHandlers) + "push \"" + url + "\", 1, \"ns\"\ngetVariable\npush \"play\"\ncallMethod\npop\n" + extra + "stop")});
  b.showFrame();
  for (const std::string& script : later) {
    b.doAction({player_movie::script(script + "stop")});
    b.showFrame();
  }
  b.end();
  return b.fws();
}

struct Session {
  std::unique_ptr<swf::Player> player;
  std::vector<std::string> traces;
  std::vector<std::pair<std::uint32_t, std::string>> requests;
};

// Loads the movie; its fetches are answered by `answer` (nothing: the load failed).
std::unique_ptr<Session> start(const Bytes& movie, const std::function<std::optional<Bytes>(const std::string&)>& answer) {
  auto s = std::make_unique<Session>();
  auto p = swf::Player::load(movie);
  EXPECT_TRUE(p.ok());
  if (!p.ok()) return s;
  s->player = std::move(p).value();
  Session* session = s.get();
  s->player->scriptHooks().movieFolder = "movies/";  // the movie's own folder, where files are found
  s->player->scriptHooks().trace = [session](const std::string& t) { session->traces.push_back(t); };
  s->player->scriptHooks().fetch = [session](std::uint32_t ticket, const std::string& address) {
    session->requests.emplace_back(ticket, address);
  };
  s->player->settle();
  const auto requests = s->requests;
  for (const auto& [ticket, address] : requests) s->player->deliver(ticket, answer(address));
  return s;
}

std::vector<std::uint8_t> drawn(swf::Player& player, int scale = 1) {
  swf::View view;
  view.width = kWidth * scale;
  view.height = kHeight * scale;
  swf::render::Surface surface;
  player.draw(surface, view);
  return swf::toRgba(surface);
}

using picture_test::psnr;

std::vector<std::string> statuses(const std::vector<std::string>& traces) {
  std::vector<std::string> out;
  for (const std::string& t : traces)
    if (t.rfind("status ", 0) == 0) out.push_back(t.substr(7));
  return out;
}

struct FlvCase {
  const char* name;
  const char* video;
  const char* audio;
  int audioRate;
  double minSoundSnr;  // dB against ffmpeg's decode of the same audio
};

TEST(NetStream, FlvFilesPlayTheirFramesAtTheirTimesWithTheirSound) {
  if (!haveEncoder("flv") || !haveEncoder("flashsv")) GTEST_SKIP() << "no ffmpeg with the Flash video encoders";
  const FlvCase cases[] = {
      {"Sorenson with Nellymoser", "flv", "nellymoser", 22050, 80},  // 99 dB measured: the same samples
      {"Screen Video with ADPCM", "flashsv", "adpcm_swf", 22050, 80},  // 99 dB
      {"Screen Video 2 with MP3", "flashsv2", "libmp3lame", 22050, 60},  // 95.8 dB: our own MP3 decoder
  };
  TempDir dir;
  for (const FlvCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!haveEncoder(c.audio)) continue;
    const fs::path file = dir.path() / "clip.flv";
    ASSERT_TRUE(makeFlv(file, c.video, c.audio, c.audioRate));
    const Bytes flv = readAll(file);
    auto session = start(streamMovie("clip.flv"), [&](const std::string&) { return std::optional<Bytes>(flv); });
    Session& s = *session;
    ASSERT_TRUE(s.player);
    ASSERT_EQ(s.requests.size(), 1u);
    EXPECT_EQ(s.requests[0].second, "movies/clip.flv");
    // The stream's clock runs with the frames, 20 a second: one frame after frame 2k of the movie
    // the stream is half way through its picture k (10 a second; the muxer puts the pictures a
    // few milliseconds after their nominal times when sound leads).
    int stepped = 0;
    for (int picture : {0, 7, 19}) {
      for (; stepped < picture * kMovieRate / kFps + 1; ++stepped) s.player->step();
      const Bytes theirs = ffmpegFrame(file, picture, dir.path() / "frame.rgb");
      ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
      const double db = psnr(drawn(*s.player), theirs);
      EXPECT_GE(db, 30) << "picture " << picture;
    }
    for (int i = 0; i < 10; ++i) s.player->step();  // past the end
    EXPECT_EQ(statuses(s.traces), (std::vector<std::string>{"NetStream.Play.Start",
                                                           "NetStream.Buffer.Full", "NetStream.Buffer.Flush",
                                                           "NetStream.Play.Stop", "NetStream.Buffer.Empty"}))
        << ::testing::PrintToString(s.traces);
    bool meta = false;
    for (const std::string& t : s.traces)
      if (t.rfind("meta 2", 0) == 0 && t.find(" 64") != std::string::npos) meta = true;
    EXPECT_TRUE(meta) << "onMetaData with the duration and width: " << ::testing::PrintToString(s.traces);

    // The sound: the file's audio track as the stream plays it, against ffmpeg's decode.
    std::uint32_t startMs = 99;
    auto sound = swf::decodeFlvAudio(flv, startMs, swf::NetStreamPlayback::kMaxSoundSamples);
    ASSERT_TRUE(sound);
    EXPECT_EQ(startMs, 0u);
    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->sampleRate, c.audioRate);
    const std::vector<std::int16_t> theirs = ffmpegAudio(file, dir.path() / "audio.pcm");
    ASSERT_FALSE(theirs.empty());
    // MP3 decoders differ in their start-up delay handling: find the best alignment first.
    const std::size_t n = std::min<std::size_t>(c.audioRate, std::min(sound->samples.size(), theirs.size()) - 3000);
    double best = -100;
    for (std::size_t shift : {0u, 529u, 1105u, 1152u, 1681u}) {
      for (int dirn : {1, -1}) {
        double signal = 0, noise = 0;
        for (std::size_t i = 2000; i < n; ++i) {
          const std::size_t j = dirn > 0 ? i + shift : i - std::min(i, shift);
          if (j >= sound->samples.size()) break;
          const double a = theirs[i], d = a - sound->samples[j];
          signal += a * a;
          noise += d * d;
        }
        best = std::max(best, noise == 0 ? 99.0 : 10 * std::log10(signal / noise));
      }
    }
    std::printf("%-26s sound %.1f dB against ffmpeg\n", c.name, best);
    EXPECT_GE(best, c.minSoundSnr);
  }
}

TEST(NetStream, SeekLandsOnTheKeyFrameBeforeAndBadTimesAreRefused) {
  if (!haveEncoder("flv")) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  TempDir dir;
  const fs::path file = dir.path() / "clip.flv";
  ASSERT_TRUE(makeFlv(file, "flv", "adpcm_swf", 22050));
  const Bytes flv = readAll(file);
  swf::NetStreamPlayback direct;
  direct.requested();
  direct.open(flv);
  direct.seek(1.25);  // key frames every 0.5 s
  EXPECT_DOUBLE_EQ(direct.time(), 1.0) << "the key frame at or before 1.25 s";
  direct.seek(60);
  direct.seek(-1);
  std::vector<std::string> codes;
  for (const auto& e : direct.takeEvents())
    if (e.kind == swf::NetStreamEvent::Kind::Status) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"NetStream.Play.Start", "NetStream.Buffer.Full", "NetStream.Seek.Notify",
                                             "NetStream.Seek.InvalidTime", "NetStream.Seek.InvalidTime"}));
  // After the seek and 0.3 s of play the picture is ffmpeg's frame 13.
  ASSERT_TRUE(direct.picture());
  direct.advance(0.3);
  const Bytes later = ffmpegFrame(file, 13, dir.path() / "f.rgb");
  std::vector<std::uint8_t> ours(direct.picture()->pixels.size() * 4);
  for (std::size_t i = 0; i < direct.picture()->pixels.size(); ++i) {
    const std::uint32_t p = direct.picture()->pixels[i];
    ours[i * 4] = (p >> 16) & 0xFF;
    ours[i * 4 + 1] = (p >> 8) & 0xFF;
    ours[i * 4 + 2] = p & 0xFF;
  }
  EXPECT_GE(psnr(ours, later), 30);
}

// A script tag of the handler `name` with an object of `members` (strings), at `timeMs`,
// appended to an FLV file.
void appendScriptTag(Bytes& flv, std::uint32_t timeMs, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& members) {
  Bytes body = {2, 0, static_cast<std::uint8_t>(name.size())};
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(3);
  for (const auto& [key, value] : members) {
    body.insert(body.end(), {0, static_cast<std::uint8_t>(key.size())});
    body.insert(body.end(), key.begin(), key.end());
    body.insert(body.end(), {2, 0, static_cast<std::uint8_t>(value.size())});
    body.insert(body.end(), value.begin(), value.end());
  }
  body.insert(body.end(), {0, 0, 9});
  const auto size = static_cast<std::uint32_t>(body.size());
  flv.insert(flv.end(), {18, static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 8),
                         static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(timeMs >> 16),
                         static_cast<std::uint8_t>(timeMs >> 8), static_cast<std::uint8_t>(timeMs), 0, 0, 0, 0});
  flv.insert(flv.end(), body.begin(), body.end());
  const std::uint32_t previous = size + 11;
  flv.insert(flv.end(), {static_cast<std::uint8_t>(previous >> 24), static_cast<std::uint8_t>(previous >> 16),
                         static_cast<std::uint8_t>(previous >> 8), static_cast<std::uint8_t>(previous)});
}

TEST(NetStream, CuePointsComeAtTheirTimeAndTheBufferCountsWhatIsLeft) {
  if (!haveEncoder("flv")) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  TempDir dir;
  const fs::path file = dir.path() / "clip.flv";
  ASSERT_TRUE(makeFlv(file, "flv", "adpcm_swf", 22050));
  Bytes flv = readAll(file);
  appendScriptTag(flv, 1500, "onCuePoint", {{"name", "chapter"}, {"type", "navigation"}});
  swf::NetStreamPlayback p;
  p.requested();
  p.open(flv);
  EXPECT_EQ(p.bytesTotal(), flv.size());
  EXPECT_EQ(p.bytesLoaded(), flv.size());
  auto cues = [&] {
    std::vector<std::string> names;
    for (const auto& e : p.takeEvents())
      if (e.kind == swf::NetStreamEvent::Kind::CuePoint && e.data.member("name")) names.push_back(e.data.member("name")->string);
    return names;
  };
  p.advance(1.4);
  EXPECT_TRUE(cues().empty());
  EXPECT_NEAR(p.bufferLength(), 1.9 - 1.4, 0.05) << "the file's last picture is at 1.9 s";
  p.pause(true);
  p.advance(1.0);  // paused: the clock stands
  EXPECT_DOUBLE_EQ(p.time(), 1.4);
  p.pause(false);
  p.advance(0.2);
  EXPECT_EQ(cues(), std::vector<std::string>{"chapter"});
  p.close();
  EXPECT_EQ(p.bytesTotal(), 0u);
  EXPECT_EQ(p.picture(), nullptr);
}

// Of the pixels side by side in pairs (the better of the two ways of pairing a row), the share
// that are equal: 1 for a picture magnified twice by repeating its pixels.
double pairedShare(const std::vector<std::uint8_t>& rgba, int width, int height) {
  double best = 0;
  for (int offset : {0, 1}) {
    int equal = 0, pairs = 0;
    for (int y = 0; y < height; ++y)
      for (int x = offset; x + 1 < width; x += 2, ++pairs) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        equal += std::equal(rgba.begin() + i, rgba.begin() + i + 4, rgba.begin() + i + 4);
      }
    best = std::max(best, static_cast<double>(equal) / pairs);
  }
  return best;
}

bool allWhite(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i < rgba.size(); ++i)
    if (i % 4 != 3 && rgba[i] != 255) return false;
  return true;
}

std::vector<std::string> plainTraces(const std::vector<std::string>& traces) {
  std::vector<std::string> out;
  for (const std::string& t : traces)
    if (t.rfind("status ", 0) != 0 && t.rfind("meta ", 0) != 0) out.push_back(t);
  return out;
}

TEST(NetStream, PlacedVideoClearsSmoothsWhenScaledAndKeepsItsDeblocking) {
  if (!haveEncoder("flv")) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  TempDir dir;
  const fs::path file = dir.path() / "clip.flv";
  ASSERT_TRUE(makeFlv(file, "flv", "adpcm_swf", 22050));
  const Bytes flv = readAll(file);
  using avm1test::MiniScript;
  auto session = start(
      streamMovie("clip.flv",
                  MiniScript::compile("trace(v.smoothing); trace(v.deblocking); v.deblocking = 2; trace(v.deblocking);"),
                  {MiniScript::compile("v.clear();"), MiniScript::compile("v.smoothing = true; trace(v.smoothing);")}),
      [&](const std::string&) { return std::optional<Bytes>(flv); });
  Session& s = *session;
  ASSERT_TRUE(s.player);
  for (int i = 0; i < 3; ++i) s.player->step();
  ASSERT_FALSE(allWhite(drawn(*s.player)));
  const double nearest = pairedShare(drawn(*s.player, 2), 2 * kWidth, 2 * kHeight);

  s.player->gotoFrame(1);  // v.clear()
  EXPECT_TRUE(allWhite(drawn(*s.player))) << "cleared until the stream's next picture";
  for (int i = 0; i < 2; ++i) s.player->step();
  EXPECT_FALSE(allWhite(drawn(*s.player))) << "the next picture shows";

  s.player->gotoFrame(2);  // v.smoothing = true
  const double smoothed = pairedShare(drawn(*s.player, 2), 2 * kWidth, 2 * kHeight);
  std::printf("pixel pairs equal at twice the size: %.3f nearest, %.3f smoothed\n", nearest, smoothed);
  EXPECT_GE(nearest, 0.99) << "not smoothed: each picture pixel drawn as a 2x2 square";
  EXPECT_LE(smoothed, nearest - 0.2) << "smoothed: neighbours blend";
  EXPECT_EQ(plainTraces(s.traces), (std::vector<std::string>{"false", "0", "2", "true"}));
}

TEST(NetStream, AttachAudioPlaysTheStreamsSoundThroughTheClip) {
  if (!haveEncoder("flv")) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  TempDir dir;
  const fs::path file = dir.path() / "clip.flv";
  ASSERT_TRUE(makeFlv(file, "flv", "adpcm_swf", 22050));
  const Bytes flv = readAll(file);
  const std::string holder = "_root.createEmptyMovieClip(\"holder\", 5); holder.attachAudio(ns);";
  struct Case {
    const char* name;
    std::string script;
    double level;  // of the sound heard without a clip
  } cases[] = {
      {"through the movie", "", 1},
      {"through a clip", holder, 1},
      {"through a clip whose Sound is at 25", holder + "s = new Sound(holder); s.setVolume(25);", 0.25},
      {"detached again", holder + "holder.attachAudio(null);", 0},
  };
  double reference = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = start(streamMovie("clip.flv", avm1test::MiniScript::compile(c.script)),
                         [&](const std::string&) { return std::optional<Bytes>(flv); });
    Session& s = *session;
    ASSERT_TRUE(s.player);
    s.player->setSoundOutput(true);
    // A movie frame's worth of the mixer's 44.1 kHz stereo at a time; the first few left out.
    std::vector<std::int16_t> mixed(2 * 2205);
    double sum = 0;
    std::size_t count = 0;
    for (int i = 0; i < 20; ++i) {
      s.player->step();
      s.player->mix(mixed.data(), 2205);
      if (i < 4) continue;
      for (std::int16_t v : mixed) sum += static_cast<double>(v) * v;
      count += mixed.size();
    }
    const double rms = std::sqrt(sum / static_cast<double>(count));
    if (c.level == 1 && reference == 0) reference = rms;
    ASSERT_GT(reference, 100) << "the tone is heard";
    EXPECT_NEAR(rms / reference, c.level, 0.05) << rms;
  }
}

TEST(NetStream, MissingCutShortAndForeignFilesEndCleanly) {
  if (!haveEncoder("flv")) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  TempDir dir;
  const fs::path file = dir.path() / "clip.flv";
  ASSERT_TRUE(makeFlv(file, "flv", "adpcm_swf", 22050));
  const Bytes flv = readAll(file);
  struct Case {
    const char* name;
    std::optional<Bytes> bytes;
    std::vector<std::string> codes;
  } cases[] = {
      {"missing", std::nullopt, {"NetStream.Play.StreamNotFound"}},
      {"not FLV", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0}, {"NetStream.Play.StreamNotFound"}},
      {"header only", Bytes(flv.begin(), flv.begin() + 9), {"NetStream.Play.Start", "NetStream.Buffer.Full", "NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"}},
      {"cut in half", Bytes(flv.begin(), flv.begin() + static_cast<std::ptrdiff_t>(flv.size() / 2)), {"NetStream.Play.Start", "NetStream.Buffer.Full", "NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto session = start(streamMovie("clip.flv"), [&](const std::string&) { return c.bytes; });
    Session& s = *session;
    ASSERT_TRUE(s.player);
    for (int i = 0; i < 60; ++i) s.player->step();
    drawn(*s.player);
    EXPECT_EQ(statuses(s.traces), c.codes) << ::testing::PrintToString(s.traces);
  }
}

// --- files that play while they download ---

// The latest time of the tags that arrived whole in the first `n` bytes: the clock of a stream
// still downloading never goes past it.
double arrivedSeconds(const Bytes& flv, std::size_t n) {
  const std::span<const std::uint8_t> part(flv.data(), n);
  const auto header = swf::flv::readHeader(part);
  if (!header) return 0;
  swf::flv::TagReader reader(part, *header);
  std::uint32_t last = 0;
  while (auto tag = reader.next()) last = std::max(last, tag->timeMs);
  return last / 1000.0;
}

std::vector<std::string> statusCodes(swf::NetStreamPlayback& p) {
  std::vector<std::string> codes;
  for (const auto& e : p.takeEvents())
    if (e.kind == swf::NetStreamEvent::Kind::Status) codes.push_back(e.code);
  return codes;
}

struct DownloadCase {
  const char* name;
  std::size_t piece;         // bytes in one piece handed over
  std::size_t perTick;       // bytes that arrive in each 50 ms of play
  bool announceTotal;        // the server told the size
  double failAt;             // the share of the file after which the download fails; 1: none
  bool expectStall;          // the clock catches up with the download: Buffer.Empty, then Full
};

TEST(NetStream, DownloadingFilesPlayAsTheyArriveAndWaitWhenTheyRunDry) {
  if (!haveEncoder("flv")) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  TempDir dir;
  const fs::path file = dir.path() / "clip.flv";
  ASSERT_TRUE(makeFlv(file, "flv", "adpcm_swf", 22050));
  const Bytes flv = readAll(file);
  // The last picture of the whole file, opened at once.
  swf::NetStreamPlayback whole;
  whole.requested();
  whole.open(flv);
  for (int i = 0; i < 60; ++i) whole.advance(0.05);
  ASSERT_TRUE(whole.picture());
  const std::vector<std::uint32_t> lastPicture = whole.picture()->pixels;

  const std::size_t n = flv.size();
  const DownloadCase cases[] = {
      // Pieces smaller than a tag header, and of odd sizes, split the file header and the tags.
      {"fast, in 5-byte pieces", 5, n / 4 + 1, true, 1, false},
      {"fast, in 1000-byte pieces, size unknown", 1000, n / 4 + 1, false, 1, false},
      {"one piece of 7 bytes at a time, slower than play", 7, n / 80 + 1, true, 1, true},
      {"slow in big pieces", 4096, n / 70 + 1, false, 1, true},
      {"fails after 60%", 333, n / 10 + 1, true, 0.6, false},
  };
  for (const DownloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    swf::NetStreamPlayback p;
    p.requested();
    std::size_t sent = 0;
    const auto failAfter = static_cast<std::size_t>(static_cast<double>(n) * c.failAt);
    std::vector<std::string> codes;
    bool pictureBeforeEnd = false, ended = false;
    double stopTime = -1;
    for (int tick = 0; tick < 400 && stopTime < 0; ++tick) {
      const std::size_t until = std::min({n, failAfter, sent + c.perTick});
      for (; sent < until; sent += std::min(c.piece, until - sent))
        p.append(std::span<const std::uint8_t>(flv).subspan(sent, std::min(c.piece, until - sent)),
                 c.announceTotal ? std::optional<std::uint64_t>(n) : std::nullopt);
      if (!ended && (sent == n || sent == failAfter)) {
        p.finish(sent == n);
        ended = true;
      }
      EXPECT_EQ(p.bytesLoaded(), sent);
      EXPECT_EQ(p.bytesTotal(), c.announceTotal ? n : sent);
      if (!ended) {
        EXPECT_LE(p.time(), arrivedSeconds(flv, sent) + 1e-9) << "the clock waits for the bytes";
        pictureBeforeEnd |= p.picture() != nullptr;
      }
      p.advance(0.05);
      for (std::string& code : statusCodes(p)) {
        if (code == "NetStream.Play.Stop") stopTime = p.time();
        codes.push_back(std::move(code));
      }
    }
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], "NetStream.Play.Start");
    EXPECT_EQ(codes[1], "NetStream.Buffer.Full");
    EXPECT_TRUE(pictureBeforeEnd) << "frames show before the file is all there";
    const std::vector<std::string> ending = {"NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"};
    ASSERT_GE(codes.size(), ending.size());
    EXPECT_TRUE(std::equal(ending.begin(), ending.end(), codes.end() - 3)) << ::testing::PrintToString(codes);
    // Between start and end: only stalls (Empty, then Full again), and the failure's error.
    const std::vector<std::string> middle(codes.begin() + 2, codes.end() - 3);
    const bool stalled = std::find(middle.begin(), middle.end(), "NetStream.Buffer.Empty") != middle.end();
    EXPECT_EQ(stalled, c.expectStall) << ::testing::PrintToString(codes);
    for (std::size_t i = 0; i < middle.size(); ++i) {
      if (middle[i] == "NetStream.Buffer.Empty") {
        ASSERT_LT(i + 1, middle.size());
        EXPECT_EQ(middle[i + 1], "NetStream.Buffer.Full");
      } else if (middle[i] == "NetStream.Play.Failed") {
        EXPECT_LT(c.failAt, 1);
      } else if (middle[i] != "NetStream.Buffer.Full") {
        ADD_FAILURE() << middle[i];
      }
    }
    ASSERT_TRUE(p.picture());
    if (c.failAt < 1) {
      EXPECT_NE(std::find(middle.begin(), middle.end(), "NetStream.Play.Failed"), middle.end());
      EXPECT_NEAR(stopTime, arrivedSeconds(flv, failAfter), 0.06) << "what arrived plays to its end";
    } else {
      EXPECT_NEAR(stopTime, 1.9, 0.06);
      EXPECT_EQ(p.picture()->pixels, lastPicture) << "the same pictures as the whole file";
    }
  }
}

TEST(NetStream, SeeksReachOnlyWhatHasArrived) {
  if (!haveEncoder("flv")) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  TempDir dir;
  const fs::path file = dir.path() / "clip.flv";
  ASSERT_TRUE(makeFlv(file, "flv", "adpcm_swf", 22050));
  const Bytes flv = readAll(file);
  swf::NetStreamPlayback p;
  p.requested();
  const std::size_t half = flv.size() / 2;
  p.append(std::span<const std::uint8_t>(flv).first(half), std::nullopt);
  const double arrived = arrivedSeconds(flv, half);
  ASSERT_GT(arrived, 0.6);
  ASSERT_LT(arrived, 1.5);
  struct Seek {
    double to;
    const char* code;
    double landing;  // key frames every 0.5 s
  } seeks[] = {{0.7, "NetStream.Seek.Notify", 0.5}, {1.8, "NetStream.Seek.InvalidTime", 0.5}, {0.2, "NetStream.Seek.Notify", 0}};
  statusCodes(p);
  for (const Seek& s : seeks) {
    SCOPED_TRACE(s.to);
    p.seek(s.to);
    EXPECT_EQ(statusCodes(p), std::vector<std::string>{s.code});
    EXPECT_DOUBLE_EQ(p.time(), s.landing);
  }
  p.append(std::span<const std::uint8_t>(flv).subspan(half), std::nullopt);
  p.finish(true);
  p.seek(1.8);
  EXPECT_DOUBLE_EQ(p.time(), 1.5) << "once it arrived";
}

TEST(NetStream, ADownloadingStreamShowsFramesAndIsHeardWithoutGaps) {
  if (!haveEncoder("flv")) GTEST_SKIP() << "no ffmpeg with the Sorenson encoder";
  TempDir dir;
  const fs::path file = dir.path() / "clip.flv";
  ASSERT_TRUE(makeFlv(file, "flv", "adpcm_swf", 22050));
  const Bytes flv = readAll(file);
  auto p = swf::Player::load(streamMovie("http://example.com/clip.flv"));
  ASSERT_TRUE(p.ok());
  auto player = std::move(p).value();
  std::vector<std::string> traces;
  std::vector<std::uint32_t> tickets, wholeTickets;
  player->scriptHooks().trace = [&](const std::string& t) { traces.push_back(t); };
  player->scriptHooks().fetch = [&](std::uint32_t ticket, const std::string&) { wholeTickets.push_back(ticket); };
  player->scriptHooks().fetchProgressive = [&](std::uint32_t ticket, const std::string&) { tickets.push_back(ticket); };
  player->setSoundOutput(true);
  player->settle();
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_TRUE(wholeTickets.empty());
  // The file arrives over a second, faster than it plays (two seconds), in pieces of 1 kB.
  const std::size_t perStep = flv.size() / 20 + 1;
  std::size_t sent = 0;
  bool endSent = false;
  std::vector<std::int16_t> mixed(2 * 2205);  // a movie frame's worth of 44.1 kHz stereo
  std::vector<double> levels;
  bool drawnEarly = false;
  for (int step = 0; step < 50; ++step) {
    const std::size_t until = std::min(flv.size(), sent + perStep);
    for (; sent < until; sent += std::min<std::size_t>(1000, until - sent))
      player->deliverPart(tickets[0], std::span<const std::uint8_t>(flv).subspan(sent, std::min<std::size_t>(1000, until - sent)),
                          flv.size());
    if (sent == flv.size() && !endSent) {
      player->deliverEnd(tickets[0], true);
      endSent = true;
    }
    if (sent < flv.size() / 2 && step > 2) drawnEarly |= !allWhite(drawn(*player));
    player->step();
    player->mix(mixed.data(), 2205);
    double sum = 0;
    for (std::int16_t v : mixed) sum += static_cast<double>(v) * v;
    levels.push_back(std::sqrt(sum / static_cast<double>(mixed.size())));
  }
  EXPECT_TRUE(drawnEarly) << "pictures show while the file is still on its way";
  // The tone plays from its start to its end (two seconds, 40 frames) without a silent frame.
  ASSERT_GT(levels[2], 100);
  for (int i = 2; i < 38; ++i) EXPECT_GT(levels[i], levels[2] * 0.5) << "frame " << i;
  EXPECT_LT(levels[48], 1) << "and then it is over";
  EXPECT_EQ(statuses(traces), (std::vector<std::string>{"NetStream.Play.Start", "NetStream.Buffer.Full",
                                                        "NetStream.Buffer.Flush", "NetStream.Play.Stop",
                                                        "NetStream.Buffer.Empty"}))
      << ::testing::PrintToString(traces);
}

TEST(FlvReader, TagsAndScriptDataReadWithinTheirBounds) {
  // A header, one script tag holding onMetaData {duration: 2, keyframes: {times: [0, 1]}},
  // and a video tag cut short.
  Bytes f = {'F', 'L', 'V', 1, 0x05, 0, 0, 0, 9, 0, 0, 0, 0};
  Bytes amf = {2, 0, 10};
  for (char ch : std::string("onMetaData")) amf.push_back(static_cast<std::uint8_t>(ch));
  amf.insert(amf.end(), {8, 0, 0, 0, 2, 0, 8});
  for (char ch : std::string("duration")) amf.push_back(static_cast<std::uint8_t>(ch));
  amf.insert(amf.end(), {0, 0x40, 0, 0, 0, 0, 0, 0, 0});  // 2.0
  amf.insert(amf.end(), {0, 9});
  for (char ch : std::string("keyframes")) amf.push_back(static_cast<std::uint8_t>(ch));
  amf.insert(amf.end(), {3, 0, 5, 't', 'i', 'm', 'e', 's', 10, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,
                         0, 0, 9, 0, 0, 9});
  const std::uint32_t size = static_cast<std::uint32_t>(amf.size());
  f.insert(f.end(), {18, static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 8),
                     static_cast<std::uint8_t>(size), 0, 0, 0, 0, 0, 0, 0});
  f.insert(f.end(), amf.begin(), amf.end());
  f.insert(f.end(), {0, 0, 0, 0});
  f.insert(f.end(), {9, 0, 0, 50, 0, 0, 100, 0, 0, 0, 0, 0x12, 1, 2});  // says 50 bytes, holds 3
  const auto header = swf::flv::readHeader(f);
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->hasAudio);
  EXPECT_TRUE(header->hasVideo);
  swf::flv::TagReader reader(f, *header);
  auto tag = reader.next();
  ASSERT_TRUE(tag);
  EXPECT_EQ(tag->type, swf::flv::TagType::Script);
  const auto data = swf::flv::readScriptData(tag->body);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->name, "onMetaData");
  ASSERT_TRUE(data->value.member("duration"));
  EXPECT_EQ(data->value.member("duration")->number, 2.0);
  const swf::flv::AmfValue* times = data->value.member("keyframes")->member("times");
  ASSERT_TRUE(times);
  ASSERT_EQ(times->elements.size(), 2u);
  EXPECT_EQ(times->elements[1].number, 1.0);
  EXPECT_FALSE(reader.next());
  EXPECT_TRUE(reader.truncated());

  // Script data nested past the depth limit, and a strict array whose count the data cannot
  // hold, read as nothing rather than exhausting anything.
  Bytes deep = {2, 0, 1, 'x'};
  for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {10, 0, 0, 0, 1});
  EXPECT_FALSE(swf::flv::readScriptData(deep));
  Bytes huge = {2, 0, 1, 'x', 10, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  EXPECT_FALSE(swf::flv::readScriptData(huge));
  EXPECT_FALSE(swf::flv::readHeader(Bytes{'F', 'L', 'V', 1, 5, 0, 0, 0}));
}

}  // namespace
