#include "swf/format/place_object.h"

#include "swf/format/bit_reader.h"
#include "swf/format/filter_records.h"
#include "swf/format/records.h"

namespace swf {

namespace {

// Reads the filter list and gives back its bytes; nothing when it cannot be walked.
std::optional<std::vector<std::uint8_t>> readFilters(BitReader& r, std::span<const std::uint8_t> all) {
  std::size_t start = r.position();
  std::uint8_t count = r.u8();
  for (unsigned i = 0; i < count; ++i) {
    std::uint8_t id = r.u8();
    std::size_t length = filterRecordLength(id, r);
    if (length == 0 || r.overrun()) return std::nullopt;
    r.skip(length);
    if (r.overrun()) return std::nullopt;
  }
  return std::vector<std::uint8_t>(all.begin() + static_cast<std::ptrdiff_t>(start),
                                   all.begin() + static_cast<std::ptrdiff_t>(r.position()));
}

// The clip actions after the placement's fields: a reserved word, the union of the events, then
// each handler until a zero event word. Handlers cut short are left out.
void readClipActions(BitReader& r, std::uint8_t swfVersion, std::vector<ClipActionRecord>& out) {
  const bool wide = swfVersion >= 6;
  r.u16();
  if (wide) r.u32(); else r.u16();
  while (!r.overrun() && out.size() < kMaxClipActions) {
    const std::uint32_t events = wide ? r.u32() : r.u16();
    if (events == 0 || r.overrun()) return;
    std::uint32_t size = r.u32();
    ClipActionRecord a;
    a.events = events;
    if (events & 0x20000) {  // key press: the key code counts in the size
      a.keyCode = r.u8();
      if (size > 0) --size;
    }
    if (r.overrun() || size > r.remaining()) return;
    a.offset = static_cast<std::uint32_t>(r.position());
    a.length = size;
    r.skip(size);
    out.push_back(a);
  }
}

}  // namespace

std::optional<PlaceRecord> readPlaceObject(std::uint16_t code, std::span<const std::uint8_t> p,
                                           std::uint8_t swfVersion) {
  BitReader r(p);
  PlaceRecord rec;
  if (code == 4) {
    rec.characterId = r.u16();
    rec.depth = r.u16();
    if (r.overrun()) return std::nullopt;
    rec.matrix = readMatrix(r);
    if (r.overrun()) rec.matrix.reset();
    if (r.remaining() > 0) {
      model::ColorTransform c = readColorTransform(r, false);
      if (!r.overrun()) rec.colorTransform = c;
    }
    return rec;
  }
  std::uint8_t flags = r.u8();
  std::uint8_t flags3 = code == 70 ? r.u8() : 0;
  rec.depth = r.u16();
  rec.move = flags & 0x01;
  bool hasImage = flags3 & 0x10;
  if ((flags3 & 0x08) || (hasImage && (flags & 0x02))) rec.className = readString(r);
  if (flags & 0x02) rec.characterId = r.u16();
  if (r.overrun()) return std::nullopt;
  // Each optional field is kept only when it was read whole.
  auto keep = [&](auto& field, auto value) {
    if (!r.overrun()) field = value;
  };
  if (flags & 0x04) keep(rec.matrix, readMatrix(r));
  if (flags & 0x08) keep(rec.colorTransform, readColorTransform(r, true));
  if (flags & 0x10) keep(rec.ratio, r.u16());
  if (flags & 0x20) keep(rec.name, readString(r));
  if (flags & 0x40) keep(rec.clipDepth, r.u16());
  if (code == 70) {
    if (flags3 & 0x01) {
      auto filters = readFilters(r, p);
      if (!filters) return rec;  // nothing after an unreadable list can be found
      rec.filters = std::move(filters);
    }
    if (flags3 & 0x02) keep(rec.blendMode, r.u8());
    if (flags3 & 0x04) keep(rec.cacheAsBitmap, r.u8() != 0);
    if (flags3 & 0x20) keep(rec.visible, r.u8() != 0);
    if (flags3 & 0x40) readRgba(r);  // the opaque background colour: nothing draws it
  }
  if ((flags & 0x80) && !r.overrun()) readClipActions(r, swfVersion, rec.clipActions);
  return rec;
}

std::optional<std::uint16_t> readRemoveObject(std::uint16_t code, std::span<const std::uint8_t> p) {
  BitReader r(p);
  if (code == 5) r.u16();  // character id
  std::uint16_t depth = r.u16();
  if (r.overrun()) return std::nullopt;
  return depth;
}

}  // namespace swf
