/*
 * Walks a DoAction body's records in order. Each record is one code byte; codes 0x80 and above
 * also carry a 16-bit length and a body of that length. Stop, Play, NextFrame, PrevFrame,
 * GotoFrame and GotoLabel are kept; every other action is stepped over by its length, and labels
 * stay unresolved.
 */
#include "swf/format/frame_actions.h"

#include "base/byte_reader.h"

namespace swf {

namespace {

using base::le16;

// Stops at the first NUL; a body without one gives the whole body as the label.
std::string cString(std::span<const std::uint8_t> s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(s.data()), n);
}

}  // namespace

std::vector<DecodedAction> decodeFrameActions(std::span<const std::uint8_t> a) {
  std::vector<DecodedAction> out;
  std::size_t p = 0;
  while (p < a.size()) {
    std::uint8_t code = a[p++];
    if (code == 0) break;  // ActionEndFlag
    std::size_t len = 0;
    if (code >= 0x80) {
      // A length field or a body that runs past the end stops the walk. Because p never passes
      // a.size(), the subtraction cannot wrap.
      if (a.size() - p < 2) break;
      len = le16(&a[p]);
      p += 2;
      if (len > a.size() - p) break;
    }
    std::span<const std::uint8_t> body = a.subspan(p, len);
    p += len;
    DecodedAction d;
    d.action = FrameAction{ActionKind::Stop};
    switch (code) {
      case 0x07: d.action.kind = ActionKind::Stop; break;
      case 0x06: d.action.kind = ActionKind::Play; break;
      case 0x04: d.action.kind = ActionKind::NextFrame; break;
      case 0x05: d.action.kind = ActionKind::PrevFrame; break;
      case 0x81:
        // A GotoFrame body too short for its frame number drops that action but continues the
        // walk.
        if (body.size() < 2) continue;
        d.action.kind = ActionKind::GotoFrame;
        d.action.frame = le16(body.data());
        break;
      case 0x8C:
        d.action.kind = ActionKind::GotoFrame;
        d.isLabel = true;
        d.label = cString(body);
        break;
      default:
        continue;
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace swf
