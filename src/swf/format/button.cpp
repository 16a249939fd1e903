#include "swf/format/button.h"

#include "swf/format/records.h"

namespace swf {

namespace {

// Records until the 0 flag byte; false when a record runs past the data or cannot be skipped.
bool readRecords(BitReader& r, bool button2, std::size_t maxRecords, std::vector<ButtonRecord>& out) {
  for (;;) {
    std::uint8_t flags = r.u8();
    if (r.overrun()) return false;
    if (flags == 0) return true;
    ButtonRecord rec;
    rec.states = flags & 0x0F;
    rec.characterId = r.u16();
    rec.depth = r.u16();
    rec.matrix = readMatrix(r);
    r.align();
    if (button2) rec.colorTransform = readColorTransform(r, true);
    r.align();
    // A filter list's length is not stored; records after one cannot be found.
    if (flags & 0x10) {
      if (!r.overrun() && out.size() < maxRecords) out.push_back(rec);
      return false;
    }
    if (flags & 0x20) rec.blendMode = r.u8();
    if (r.overrun()) return false;
    if (out.size() < maxRecords) out.push_back(rec);
  }
}

// The end of an action list that starts at `start`: the offset after its end action, or the
// end of the data.
std::size_t actionsEnd(std::span<const std::uint8_t> p, std::size_t start) {
  std::size_t pos = start;
  while (pos < p.size()) {
    std::uint8_t code = p[pos++];
    if (code == 0) return pos;
    if (code >= 0x80) {
      if (p.size() - pos < 2) return p.size();
      std::size_t length = p[pos] | (p[pos + 1] << 8);
      pos += 2;
      if (length > p.size() - pos) return p.size();
      pos += length;
    }
  }
  return p.size();
}

}  // namespace

std::optional<ButtonDefinition> readButton(std::uint16_t code, std::span<const std::uint8_t> payload,
                                           std::size_t maxRecords) {
  if (payload.size() < 2) return std::nullopt;
  BitReader r(payload);
  ButtonDefinition b;
  b.id = r.u16();
  if (code == 7) {
    readRecords(r, false, maxRecords, b.records);
    if (r.overrun()) return b;
    ButtonAction a;
    a.conditions = kOverDownToOverUp;
    a.start = r.position();
    a.end = actionsEnd(payload, a.start);
    b.actions.push_back(a);
    return b;
  }
  b.trackAsMenu = (r.u8() & 1) != 0;
  std::size_t offsetField = r.position();
  std::uint16_t actionOffset = r.u16();
  readRecords(r, true, maxRecords, b.records);
  if (actionOffset == 0) return b;
  std::size_t pos = offsetField + actionOffset;
  // Each condition block: its size (0 for the last), the conditions, the actions.
  while (pos + 4 <= payload.size() && b.actions.size() < 256) {
    std::size_t size = payload[pos] | (payload[pos + 1] << 8);
    std::uint16_t bits = static_cast<std::uint16_t>((payload[pos + 2] << 8) | payload[pos + 3]);
    ButtonAction a;
    // Stored most significant bit first: IdleToOverDown ... IdleToOverUp, then the key code
    // and OverDownToIdle.
    std::uint16_t high = bits >> 8, low = bits & 0xFF;
    a.conditions = static_cast<std::uint16_t>(high | ((low & 1) << 8));
    a.keyCode = static_cast<std::uint8_t>(low >> 1);
    a.start = pos + 4;
    std::size_t limit = size ? std::min(payload.size(), pos + size) : payload.size();
    a.end = std::min(limit, actionsEnd(payload, a.start));
    b.actions.push_back(a);
    if (size == 0 || size < 4) break;
    pos += size;
  }
  return b;
}

std::optional<model::ColorTransform> readButtonCxform(std::span<const std::uint8_t> payload) {
  if (payload.size() < 3) return std::nullopt;
  BitReader r(payload);
  r.u16();
  model::ColorTransform c = readColorTransform(r, false);
  if (r.overrun()) return std::nullopt;
  return c;
}

void readButtonSound(std::span<const std::uint8_t> payload, ButtonDefinition& button) {
  BitReader r(payload);
  r.u16();
  for (int i = 0; i < 4; ++i) {
    std::uint16_t id = r.u16();
    if (r.overrun()) return;
    if (id == 0) continue;
    std::size_t start = r.position();
    // SOUNDINFO: flags, then the optional fields the flags name.
    std::uint8_t flags = r.u8();
    if (flags & 0x01) r.u32();   // in point
    if (flags & 0x02) r.u32();   // out point
    if (flags & 0x04) r.u16();   // loops
    if (flags & 0x08) {          // envelope
      std::uint8_t points = r.u8();
      r.skip(std::size_t{points} * 8);
    }
    if (r.overrun()) return;
    button.soundIds[i] = id;
    button.soundInfo[i].assign(payload.begin() + start, payload.begin() + r.position());
  }
}

}  // namespace swf
