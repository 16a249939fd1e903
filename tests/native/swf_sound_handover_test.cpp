// The stream's samples on their way from the movie to what is heard: decoded ahead on the
// player's side, handed to the mixer, pulled by a device that holds some of them back, and
// dropped from the device when the movie stops or jumps. Every sample of the stream is a value
// of its own, so what is heard shows any sample lost or played twice, at the start, across a
// stop and play, and after a seek; and the picture shows the frame whose sound is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "swf/player/player.h"
#include "swf_writer/swf_writer.h"

namespace {

constexpr int kPerFrame = 4410;  // 10 frames a second at 44.1 kHz
constexpr int kFrames = 14;      // every sample a value of its own within 16 bits
constexpr int kOffset = kFrames * kPerFrame / 2;

// Silence (0) is no sample's value.
std::int16_t valueOf(int sample) { return static_cast<std::int16_t>(sample < kOffset ? sample - kOffset : sample - kOffset + 1); }
int sampleOf(std::int16_t value) { return value < 0 ? value + kOffset : value + kOffset - 1; }

// PCM 44.1 kHz mono, one block a frame; sample i of the stream is valueOf(i).
swfwrite::Bytes countingStreamMovie() {
  swfwrite::SwfBuilder b;
  b.rateFixed = 10 << 8;
  b.frameCount = kFrames;
  const std::uint8_t format = (3 << 4) | (3 << 2) | 2;
  swfwrite::Bytes head = {format, format};
  swfwrite::put16(head, kPerFrame);
  b.tag(18, head);
  for (int f = 0; f < kFrames; ++f) {
    swfwrite::Bytes block;
    for (int i = 0; i < kPerFrame; ++i) swfwrite::put16(block, static_cast<std::uint16_t>(valueOf(f * kPerFrame + i)));
    b.tag(19, block, true).showFrame();
  }
  return b.end().fws();
}

// A sound device over the player: it pulls pieces, holds up to `holds` frames back from the
// speaker, and drops what it holds when the movie's sound changes, as the window makes it do.
class Device {
 public:
  Device(swf::Player& player, std::size_t holds, std::size_t piece) : player_(player), holds_(holds), piece_(piece) {}

  // One piece is pulled; the player is told what the device holds and advances.
  void pull() {
    std::vector<std::int16_t> out(piece_ * 2);
    player_.mix(out.data(), piece_);
    for (std::size_t i = 0; i < piece_; ++i) held_.push_back(out[2 * i]);
    while (held_.size() > holds_) {
      heard_.push_back(held_.front());
      held_.erase(held_.begin());
    }
    player_.sound().setOutputDelay(held_.size());
    player_.advance(std::chrono::milliseconds(10));
  }
  // The window's change of the movie's sound: the change, then what the device holds is
  // dropped.
  template <class Change>
  void change(Change&& how) {
    player_.sound().setOutputDelay(held_.size());
    how();
    held_.clear();
  }
  // The stream's samples heard, in order (silence left out).
  std::vector<int> heardSamples() const {
    std::vector<int> samples;
    for (std::int16_t v : heard_)
      if (v != 0) samples.push_back(sampleOf(v));
    return samples;
  }
  std::optional<int> lastHeard() const {
    for (auto it = heard_.rbegin(); it != heard_.rend(); ++it)
      if (*it != 0) return sampleOf(*it);
    return std::nullopt;
  }

 private:
  swf::Player& player_;
  std::size_t holds_, piece_;
  std::vector<std::int16_t> held_, heard_;
};

// Where the heard samples do not follow one another: "at k: a then b".
std::string breaks(const std::vector<int>& samples, int expectedFirst) {
  std::string out;
  if (samples.empty()) return "nothing heard";
  if (samples.front() != expectedFirst)
    out += "starts at " + std::to_string(samples.front()) + " not " + std::to_string(expectedFirst) + "; ";
  for (std::size_t i = 1; i < samples.size(); ++i)
    if (samples[i] != samples[i - 1] + 1)
      out += "at " + std::to_string(i) + ": " + std::to_string(samples[i - 1]) + " then " + std::to_string(samples[i]) + "; ";
  return out;
}

struct HandOverCase {
  const char* name;
  std::size_t holds;       // frames the device keeps back from the speaker
  std::size_t piece;       // frames it pulls at a time
  int pullsBefore;         // pulls before the change
  enum { None, Pause, Seek, SeekWhilePaused } change;
};

class SoundHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(SoundHandOver, NoSampleIsLostOrRepeatedAndThePictureShowsWhatIsHeard) {
  const HandOverCase c = GetParam();
  constexpr int kSeekFrame = 9;
  auto loaded = swf::Player::load(countingStreamMovie());
  ASSERT_TRUE(loaded.ok());
  swf::Player& player = *loaded.value();
  player.setLoop(false);
  player.setSoundOutput(true);
  Device device(player, c.holds, c.piece);
  // The picture stands on the frame whose sound is heard now: at the start, the first frame
  // until its last sample is heard.
  int worst = 0;
  const auto checkPicture = [&](int base) {
    const auto last = device.lastHeard();
    const int heard = last ? (*last + 1) / kPerFrame : base;
    if (heard >= kFrames - 1) return;  // the last frame lasts its interval
    worst = std::max(worst, std::abs(static_cast<int>(player.currentFrame()) - heard));
  };
  for (int i = 0; i < c.pullsBefore; ++i) {
    device.pull();
    checkPicture(0);
  }
  const std::vector<int> before = device.heardSamples();
  int resumeFrom = before.empty() ? 0 : before.back() + 1;
  switch (c.change) {
    case HandOverCase::None: break;
    case HandOverCase::Pause:
      device.change([&] { player.stop(); });
      for (int i = 0; i < 20; ++i) device.pull();  // stopped: nothing more is heard
      ASSERT_EQ(device.heardSamples(), before) << "a stopped movie is silent";
      device.change([&] { player.play(); });
      break;
    case HandOverCase::Seek:
      device.change([&] { player.gotoFrame(kSeekFrame); });
      resumeFrom = kSeekFrame * kPerFrame;
      break;
    case HandOverCase::SeekWhilePaused:
      device.change([&] { player.stop(); });
      device.change([&] { player.gotoFrame(kSeekFrame); });
      for (int i = 0; i < 20; ++i) device.pull();
      device.change([&] { player.play(); });
      resumeFrom = kSeekFrame * kPerFrame;
      break;
  }
  const std::size_t heardBefore = before.size();
  for (int i = 0; i < 400 && player.currentFrame() + 1 < static_cast<std::uint32_t>(kFrames); ++i) {
    device.pull();
    if (c.change != HandOverCase::None && device.heardSamples().size() > heardBefore) checkPicture(resumeFrom / kPerFrame);
    if (c.change == HandOverCase::None) checkPicture(0);
  }
  for (int i = 0; i < 60; ++i) device.pull();  // the rest of the sound comes out
  const std::vector<int> heard = device.heardSamples();
  ASSERT_GE(heard.size(), heardBefore);
  if (c.change == HandOverCase::None || c.change == HandOverCase::Pause) {
    EXPECT_EQ(breaks(heard, 0), "") << "the whole stream, once, in order";
    EXPECT_EQ(heard.back(), kFrames * kPerFrame - 1) << "to its last sample";
  } else {
    EXPECT_EQ(breaks(before, 0), "");
    const std::vector<int> after(heard.begin() + static_cast<std::ptrdiff_t>(heardBefore), heard.end());
    EXPECT_EQ(breaks(after, resumeFrom), "") << "from the start of the frame sought, in order";
    EXPECT_EQ(heard.back(), kFrames * kPerFrame - 1);
  }
  EXPECT_EQ(worst, 0) << "the picture left the frame whose sound is heard";
}

INSTANTIATE_TEST_SUITE_P(
    StartPauseSeek, SoundHandOver,
    ::testing::Values(HandOverCase{"Start", 0, 441, 0, HandOverCase::None},
                      HandOverCase{"StartBehindADeepDevice", 8192, 1024, 0, HandOverCase::None},
                      HandOverCase{"PauseMidFrame", 0, 700, 23, HandOverCase::Pause},
                      HandOverCase{"PauseWhileTheDeviceHoldsSound", 8192, 1024, 40, HandOverCase::Pause},
                      HandOverCase{"PauseOnTheFirstFrame", 3000, 700, 3, HandOverCase::Pause},
                      HandOverCase{"Seek", 0, 441, 30, HandOverCase::Seek},
                      HandOverCase{"SeekWhileTheDeviceHoldsSound", 8192, 1024, 40, HandOverCase::Seek},
                      HandOverCase{"SeekWhilePaused", 2000, 700, 30, HandOverCase::SeekWhilePaused}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
