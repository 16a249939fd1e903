#include "swf/format/sound_tags.h"

#include <algorithm>

namespace swf {

namespace {

// Reads little-endian fields, remembering whether any ran past the end.
class Fields {
 public:
  explicit Fields(std::span<const std::uint8_t> b) : b_(b) {}
  std::uint32_t u8() { return take(1); }
  std::uint32_t u16() { return take(2); }
  std::uint32_t u32() { return take(4); }
  bool ok() const { return ok_; }
  std::size_t at() const { return at_; }

 private:
  std::uint32_t take(std::size_t n) {
    if (b_.size() - std::min(at_, b_.size()) < n) {
      ok_ = false;
      at_ = b_.size();
      return 0;
    }
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t{b_[at_ + i]} << (8 * i);
    at_ += n;
    return v;
  }
  std::span<const std::uint8_t> b_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

model::SoundFormatFields formatFields(std::uint32_t byte) {
  model::SoundFormatFields f;
  f.format = (byte >> 4) & 0xF;
  f.rate_field = (byte >> 2) & 3;
  f.sixteen_bit = (byte & 2) != 0;
  f.stereo = (byte & 1) != 0;
  return f;
}

// The sound-info record; false when its flags byte is missing or its fields are cut short.
bool readSoundInfo(Fields& r, model::SoundInfo& info) {
  const std::uint32_t flags = r.u8();
  if (!r.ok()) return false;
  info.stop = flags & 0x20;
  info.no_multiple = flags & 0x10;
  if (flags & 0x01) info.in_point = r.u32();
  if (flags & 0x02) info.out_point = r.u32();
  if (flags & 0x04) info.loop_count = static_cast<std::uint16_t>(r.u16());
  if (flags & 0x08) {
    const std::uint32_t points = r.u8();
    for (std::uint32_t i = 0; i < points && r.ok(); ++i) {
      model::EnvelopePoint p;
      p.position44 = r.u32();
      p.left_level = static_cast<std::uint16_t>(r.u16());
      p.right_level = static_cast<std::uint16_t>(r.u16());
      if (r.ok()) info.envelope.push_back(p);
    }
  }
  return r.ok();  // a record cut short is not played: its points could be anything
}

}  // namespace

std::optional<DefineSoundRecord> readDefineSound(std::span<const std::uint8_t> payload) {
  if (payload.size() < 7) return std::nullopt;
  Fields r(payload);
  DefineSoundRecord d;
  d.id = static_cast<std::uint16_t>(r.u16());
  d.fields = formatFields(r.u8());
  d.sampleCount = r.u32();
  d.data = payload.subspan(r.at());
  return d;
}

std::optional<StartSoundRecord> readStartSound(std::uint16_t code, std::span<const std::uint8_t> payload) {
  StartSoundRecord s;
  std::size_t infoAt = 0;
  if (code == tag::StartSound2) {
    auto nul = std::find(payload.begin(), payload.end(), std::uint8_t{0});
    if (nul == payload.end()) return std::nullopt;
    s.className.assign(payload.begin(), nul);
    infoAt = static_cast<std::size_t>(nul - payload.begin()) + 1;
  } else {
    if (payload.size() < 2) return std::nullopt;
    s.soundId = static_cast<std::uint16_t>(payload[0] | (payload[1] << 8));
    infoAt = 2;
  }
  Fields r(payload.subspan(infoAt));
  if (!readSoundInfo(r, s.info)) return std::nullopt;
  return s;
}

std::optional<ButtonSoundRecord> readDefineButtonSound(std::span<const std::uint8_t> payload) {
  Fields r(payload);
  ButtonSoundRecord b;
  b.buttonId = static_cast<std::uint16_t>(r.u16());
  if (!r.ok()) return std::nullopt;
  for (auto& entry : b.sounds) {
    entry.soundId = static_cast<std::uint16_t>(r.u16());
    if (!r.ok()) break;  // a record cut here keeps the sounds before
    if (entry.soundId == 0) continue;
    if (!readSoundInfo(r, entry.info)) {
      entry.soundId = 0;
      break;
    }
  }
  return b;
}

std::optional<StreamHeadRecord> readSoundStreamHead(std::span<const std::uint8_t> payload) {
  Fields r(payload);
  r.u8();  // the rate the author asked to play at: the stream's own fields decide
  StreamHeadRecord h;
  h.fields = formatFields(r.u8());
  h.samplesPerBlock = static_cast<std::uint16_t>(r.u16());
  if (!r.ok()) return std::nullopt;
  if (h.fields.format == 2) {
    const std::uint32_t seek = r.u16();
    if (r.ok()) h.latencySeek = static_cast<std::int16_t>(seek);
  }
  return h;
}

std::optional<Mp3BlockFields> readMp3BlockFields(std::span<const std::uint8_t> payload) {
  if (payload.size() < 4) return std::nullopt;
  Mp3BlockFields f;
  f.sampleCount = static_cast<std::uint16_t>(payload[0] | (payload[1] << 8));
  f.seekSamples = static_cast<std::int16_t>(payload[2] | (payload[3] << 8));
  return f;
}

}  // namespace swf
