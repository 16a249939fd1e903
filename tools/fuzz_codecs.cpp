// libFuzzer target over the sound decoders: MP3 (frame search, every frame decoded with the
// reservoir kept across frames), SWF ADPCM and PCM, a sound tag's body decoded and played
// through the mixer with a sound-info record taken from the input, and a whole movie of sound
// tags from the input (stream heads and blocks, sounds and their starts, in the root and in a
// sprite) played by the player with its output attached, stopped, sought and mixed. The first
// byte picks the path and the channel count; the rest is the data. Built and run by
// `scripts/fuzz.sh codecs`.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "swf/codec/adpcm.h"
#include "swf/codec/mp3_decoder.h"
#include "swf/codec/pcm.h"
#include "swf/sound/sound_decode.h"
#include "swf/player/player.h"
#include "swf/sound/sound_mixer.h"
#include "swf_writer/swf_writer.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void fuzz_mp3(const std::uint8_t* data, std::size_t size) {
  static swf::codec::Mp3Decoder decoder;  // reused, as a player reuses it from frame to frame
  decoder.reset();
  static std::int16_t pcm[swf::codec::Mp3Decoder::kMaxPcmSamples];
  std::size_t pos = swf::codec::findMp3Frame(data, size);
  while (pos < size) {
    const auto r = decoder.decodeFrame(data + pos, size - pos, pcm);
    if (r.status == swf::codec::Mp3Status::NeedMoreData) break;
    if (r.status == swf::codec::Mp3Status::BadHeader || r.status == swf::codec::Mp3Status::FreeFormat) {
      pos = swf::codec::findMp3Frame(data, size, pos + 1);
      continue;
    }
    require(r.consumed > 0 && r.consumed <= size - pos);
    require(r.samples == 576 || r.samples == 1152);
    pos += r.consumed;
  }
}

// A DefineSound body with fields and a sound-info record from the first bytes, played for a
// while, and the same bytes as two stream blocks.
void fuzz_sound_tag(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return;
  swf::sound::SoundFormatFields fields;
  fields.format = data[0] >> 4;
  fields.rateField = (data[0] >> 2) & 3;
  fields.sixteenBit = data[0] & 2;
  fields.stereo = data[0] & 1;
  const std::uint32_t count = data[1] | (data[2] << 8) | (std::uint32_t{data[3]} << 16);
  swf::sound::SoundInfo info;
  info.noMultiple = data[4] & 1;
  if (data[4] & 2) info.inPoint = data[5] * 97u;
  if (data[4] & 4) info.outPoint = data[6] * 131u;
  info.loopCount = data[7] & 7;
  for (int i = 0; i < (data[8] & 3); ++i)
    info.envelope.push_back({data[9] * 50u * static_cast<unsigned>(i), static_cast<std::uint16_t>(data[10] << 7),
                             static_cast<std::uint16_t>(data[11] << 7)});
  const auto decoded = swf::sound::decodeDefineSound(fields, count, data + 12, size - 12);
  require(decoded.sound || !decoded.silenceReason.empty());
  static swf::sound::SoundMixer mixer;
  mixer.stopAll();
  static std::int16_t out[2 * 2048];
  if (decoded.sound) {
    mixer.startSound(1, decoded.sound, info);
    mixer.startSound(1, decoded.sound, info);
  }
  swf::sound::StreamBlockDecoder blocks(fields, static_cast<std::uint16_t>(count & 0x3ff));
  std::vector<std::int16_t> pcm;
  blocks.decodeBlock(data + 12, (size - 12) / 2, pcm);
  blocks.decodeBlock(data + 12 + (size - 12) / 2, size - 12 - (size - 12) / 2, pcm);
  require(pcm.size() % static_cast<std::size_t>(blocks.channels()) == 0);
  mixer.streamStart(2, blocks.sampleRate(), blocks.channels());
  mixer.streamPush(2, pcm.data(), pcm.size() / static_cast<std::size_t>(blocks.channels()));
  for (int i = 0; i < 4; ++i) mixer.mix(out, 2048);
}

// Bytes taken from the front of the input; zeros once it is used up.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  swfwrite::Bytes bytes(std::size_t n) {
    n = std::min(n, size_ - pos_);
    swfwrite::Bytes b(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return b;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Tags of a timeline from the input: each record is a selector byte, then (for a tag with a
// body) a length byte and the body. The selector picks a sound tag, a frame's end, or (at the
// root) a sprite holding tags of its own, placed at once.
template <class List>
int addSoundTags(List& list, Reader& in, bool root, std::uint16_t& nextSprite) {
  // SoundStreamHead, SoundStreamHead2, SoundStreamBlock, DefineSound, StartSound, StartSound2,
  // DefineButtonSound.
  constexpr std::uint16_t kCodes[] = {18, 45, 19, 14, 15, 89, 17};
  int frames = 0;
  for (int records = 0; in.more() && records < 200; ++records) {
    const std::uint8_t selector = in.byte();
    const unsigned pick = selector % 9;
    if (pick == 7) {
      list.showFrame();
      ++frames;
    } else if (pick == 8) {
      if (!root) return frames;  // the sprite ends here
      swfwrite::Tags body;
      const int spriteFrames = addSoundTags(body, in, false, nextSprite);
      body.showFrame().end();
      const std::uint16_t id = nextSprite++;
      list.defineSprite(id, static_cast<std::uint16_t>(spriteFrames + 1), body);
      list.place(id, id);
    } else {
      std::size_t length = in.byte();
      if (kCodes[pick] == 19 || kCodes[pick] == 14) length *= 8;  // sound data runs longer
      list.tag(kCodes[pick], in.bytes(length), (selector & 0x80) != 0);
    }
  }
  return frames;
}

void fuzz_player(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  swfwrite::SwfBuilder movie;
  movie.rateFixed = static_cast<std::uint16_t>((1 + in.byte() % 60) << 8);
  std::uint16_t nextSprite = 100;
  const int frames = addSoundTags(movie, in, true, nextSprite);
  movie.frameCount = static_cast<std::uint16_t>(frames + 1);
  movie.showFrame().end();
  const swfwrite::Bytes bytes = movie.fws();
  auto loaded = swf::Player::load(bytes);
  if (!loaded) return;
  swf::Player& player = **loaded;
  player.setSoundOutput(true);
  static std::int16_t out[2 * 4096];
  for (int i = 0; i < 48; ++i) {
    player.mix(out, 64 + static_cast<std::size_t>(i) * 80);
    player.sound().setOutputDelay(static_cast<std::size_t>(i % 5) * 1000);
    player.advance(std::chrono::milliseconds(40));
    if (i == 12) player.gotoFrame(static_cast<std::uint32_t>(frames / 2));
    if (i == 20) player.stop();
    if (i == 24) player.play();
    if (i == 30) player.rewind();
    if (i == 36) player.setSoundOutput(false);
    if (i == 40) player.setSoundOutput(true);
  }
  player.sound().silenceReasons();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const int channels = (choice & 1) ? 2 : 1;
  ++data;
  --size;
  switch ((choice >> 1) % 5) {
    case 0:
      fuzz_mp3(data, size);
      break;
    case 1: {
      const std::size_t capacity = swf::codec::adpcmFrameCapacity(size, channels);
      std::vector<std::int16_t> out(capacity * static_cast<std::size_t>(channels));
      const auto r = swf::codec::decodeAdpcm(data, size, channels, out.data(), capacity);
      require(r.frames <= capacity);
      break;
    }
    case 3:
      fuzz_sound_tag(data, size);
      break;
    case 4:
      fuzz_player(data, size);
      break;
    default: {
      std::vector<std::int16_t> out(size + 2);
      require(swf::codec::decodePcm(data, size, channels, (choice & 8) != 0, out.data(), size) <= size);
      break;
    }
  }
  return 0;
}
