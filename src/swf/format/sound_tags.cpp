/*
 * Parses the sound tags' payloads into records, with one shared reader for the format byte and one
 * for the sound-info record that StartSound, StartSound2 and DefineButtonSound all embed. Each
 * reader walks a ByteReader and checks overrun after the fields it needs, so a short fixed part
 * gives nullopt and a short optional part is dropped.
 */
#include "swf/format/sound_tags.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace swf {

namespace {

model::SoundFormatFields formatFields(std::uint32_t byte) {
  model::SoundFormatFields f;
  // Four fields share one byte: 0x2E gives format 2, rate field 3, sixteen-bit and mono.
  f.format = (byte >> 4) & 0xF;
  f.rateField = (byte >> 2) & 3;
  f.sixteenBit = (byte & 2) != 0;
  f.stereo = (byte & 1) != 0;
  return f;
}

// The sound-info record; false when its flags byte is missing or its fields are cut short.
bool readSoundInfo(base::ByteReader& r, model::SoundInfo& info) {
  const std::uint32_t flags = r.u8();
  if (r.overrun()) return false;
  info.stop = flags & 0x20;
  info.noMultiple = flags & 0x10;
  if (flags & 0x01) info.inPoint = r.u32();
  if (flags & 0x02) info.outPoint = r.u32();
  if (flags & 0x04) info.loopCount = static_cast<std::uint16_t>(r.u16());
  if (flags & 0x08) {
    // Only whole points are kept, and the loop stops at the first overrun.
    const std::uint32_t points = r.u8();
    for (std::uint32_t i = 0; i < points && !r.overrun(); ++i) {
      model::EnvelopePoint p;
      p.position44 = r.u32();
      p.leftLevel = static_cast<std::uint16_t>(r.u16());
      p.rightLevel = static_cast<std::uint16_t>(r.u16());
      if (!r.overrun()) info.envelope.push_back(p);
    }
  }
  return !r.overrun();  // a record cut short is not played: its points could be anything
}

}  // namespace

std::optional<DefineSoundRecord> readDefineSound(std::span<const std::uint8_t> payload) {
  // Seven bytes cover the id, the format byte and the sample count; data is whatever follows,
  // possibly empty.
  if (payload.size() < 7) return std::nullopt;
  base::ByteReader r(payload);
  DefineSoundRecord d;
  d.id = static_cast<std::uint16_t>(r.u16());
  d.fields = formatFields(r.u8());
  d.sampleCount = r.u32();
  d.data = payload.subspan(r.position());
  return d;
}

std::optional<StartSoundRecord> readStartSound(std::uint16_t code, std::span<const std::uint8_t> payload) {
  StartSoundRecord s;
  std::size_t infoAt = 0;
  if (code == tag::StartSound2) {
    // StartSound2 names its class up to a NUL, and the info starts after it; without a NUL there
    // is no record.
    auto nul = std::find(payload.begin(), payload.end(), std::uint8_t{0});
    if (nul == payload.end()) return std::nullopt;
    s.className.assign(payload.begin(), nul);
    infoAt = static_cast<std::size_t>(nul - payload.begin()) + 1;
  } else {
    if (payload.size() < 2) return std::nullopt;
    s.soundId = base::le16(payload.data());
    infoAt = 2;
  }
  base::ByteReader r(payload.subspan(infoAt));
  if (!readSoundInfo(r, s.info)) return std::nullopt;
  return s;
}

std::optional<ButtonSoundRecord> readDefineButtonSound(std::span<const std::uint8_t> payload) {
  base::ByteReader r(payload);
  ButtonSoundRecord b;
  b.buttonId = static_cast<std::uint16_t>(r.u16());
  if (r.overrun()) return std::nullopt;
  for (auto& entry : b.sounds) {
    const std::uint16_t soundId = r.u16();
    if (r.overrun()) break;  // a record cut here keeps the sounds before
    entry.soundId = soundId;
    if (entry.soundId == 0) continue;
    // A cut info record zeroes this entry's id and ends the loop, so this entry and the later ones
    // stay at id 0.
    if (!readSoundInfo(r, entry.info)) {
      entry.soundId = 0;
      break;
    }
  }
  return b;
}

std::optional<StreamHeadRecord> readSoundStreamHead(std::span<const std::uint8_t> payload) {
  base::ByteReader r(payload);
  r.u8();  // the rate the author asked to play at: the stream's own fields decide
  StreamHeadRecord h;
  h.fields = formatFields(r.u8());
  h.samplesPerBlock = static_cast<std::uint16_t>(r.u16());
  // Only the four fixed bytes are required. For format 2 a missing seek leaves latencySeek at 0,
  // and a read of 0xFFFF becomes -1.
  if (r.overrun()) return std::nullopt;
  if (h.fields.format == 2) {
    const std::uint32_t seek = r.u16();
    if (!r.overrun()) h.latencySeek = static_cast<std::int16_t>(seek);
  }
  return h;
}

}  // namespace swf
