/*
 * Turns keystrokes into edits of an input field's text: key codes become editing keys, typed
 * characters are filtered and inserted at the caret, and keyboard bytes in GBK are assembled into
 * whole characters and re-encoded for the movie. Both TextEditing methods split the text into
 * character offsets with CharOffsets, clamp the caret to the character count, and then work by
 * character index. Enter goes through insert, so the character limit and the multiline rule apply
 * to it as well.
 */
#include "swf/player/text_editing.h"

#include <algorithm>
#include <vector>

#include "swf/format/system_fonts.h"
#include "swf/format/text_encoding.h"

namespace swf {

// Any other code is not an editing key: key is left untouched and false is returned.
bool editKeyOf(int keyCode, EditKey& key) {
  switch (keyCode) {
    case 8: key = EditKey::Backspace; return true;
    case 46: key = EditKey::Delete; return true;
    case 37: key = EditKey::Left; return true;
    case 39: key = EditKey::Right; return true;
    case 36: key = EditKey::Home; return true;
    case 35: key = EditKey::End; return true;
    case 13: key = EditKey::Enter; return true;
    default: return false;
  }
}

bool TextEditing::insert(const std::string& typed) {
  // offsets holds the byte offset of each character's start plus the end of the text, so count is
  // one less than its size. The caret may stand past the end after the text changed, and clamping
  // keeps offsets[caret] in range.
  const std::vector<std::size_t> offsets = avm1::CharOffsets(text, encoding);
  const std::size_t count = offsets.size() - 1;
  caret = std::min(caret, count);
  std::string accepted;
  std::size_t added = 0;
  const std::vector<std::size_t> typedOffsets = avm1::CharOffsets(typed, encoding);
  for (std::size_t i = 0; i + 1 < typedOffsets.size(); ++i) {
    // Only accepted characters count toward the limit: with maxChars 5, text "abc" and typed
    // "xyz", x and y go in and z is dropped.
    if (maxChars && count + added >= maxChars) break;
    std::string c = typed.substr(typedOffsets[i], typedOffsets[i + 1] - typedOffsets[i]);
    if (c == "\n") c = "\r";  // fields keep line breaks as carriage returns
    if (c == "\r" && !multiline) continue;
    // Other single-byte control characters are dropped; tabs stay.
    if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x20 && c != "\r" && c != "\t") continue;
    accepted += c;
    ++added;
  }
  if (accepted.empty()) return false;
  text.insert(offsets[caret], accepted);
  caret += added;
  return true;
}

bool TextEditing::apply(EditKey key) {
  const std::vector<std::size_t> offsets = avm1::CharOffsets(text, encoding);
  const std::size_t count = offsets.size() - 1;
  caret = std::min(caret, count);
  switch (key) {
    case EditKey::Backspace:
      if (caret == 0) return false;
      text.erase(offsets[caret - 1], offsets[caret] - offsets[caret - 1]);
      --caret;
      return true;
    case EditKey::Delete:
      if (caret == count) return false;
      text.erase(offsets[caret], offsets[caret + 1] - offsets[caret]);
      return true;
    case EditKey::Left:
      if (caret > 0) --caret;
      return false;
    case EditKey::Right:
      if (caret < count) ++caret;
      return false;
    case EditKey::Home:
      caret = 0;
      return false;
    case EditKey::End:
      caret = count;
      return false;
    case EditKey::Enter:
      return multiline && insert("\r");
  }
  return false;
}

std::string TypedBytes::take(unsigned char byte) {
  if (lead_) {
    const char pair[2] = {static_cast<char>(lead_), static_cast<char>(byte)};
    lead_ = 0;
    return std::string(pair, 2);
  }
  // A byte in the GBK lead range waits for the next call, whose byte is paired with it whatever
  // its value.
  if (byte >= 0x81 && byte <= 0xFE) {
    lead_ = byte;
    return {};
  }
  if (byte < 0x20 || byte == 0x7F) return {};
  return std::string(1, static_cast<char>(byte));
}

std::string typedTextForMovie(const std::string& ansi, avm1::TextEncoding encoding) {
  if (encoding == avm1::TextEncoding::Gbk) return ansi;
  return encodeUtf8(decodeGbk(ansi));
}

}  // namespace swf
