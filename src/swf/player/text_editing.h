// Typing into an input text field: characters inserted at the caret, the editing keys, and the
// field's character limit. Text and caret are in the movie's encoding (GBK before version 6,
// UTF-8 from 6 on); the caret counts characters, as scripts' Selection indexes do.
#pragma once

#include <cstddef>
#include <string>

#include "swf/avm1/text_units.h"

namespace swf {

enum class EditKey { Backspace, Delete, Left, Right, Home, End, Enter };

// The editing key of a key code (the Key object's codes), if it is one.
bool editKeyOf(int keyCode, EditKey& key);

struct TextEditing {
  std::string text;
  std::size_t caret = 0;  // characters before the caret
  avm1::TextEncoding encoding = avm1::TextEncoding::Utf8;
  bool multiline = false;
  std::size_t maxChars = 0;  // 0: no limit

  // Inserts `typed` (whole characters in `encoding`) at the caret, as many as the limit lets
  // in; line breaks only where the field is multiline. True when the text changed.
  bool insert(const std::string& typed);
  // Applies an editing key; true when the text changed (a caret move changes no text).
  bool apply(EditKey key);
};

// Characters typed on the keyboard arrive a byte at a time in the machine's code page (GBK):
// a double-byte character as its lead byte, then its trail byte. Control bytes are left to the
// editing keys.
class TypedBytes {
 public:
  // The whole character this byte completes; empty while a lead byte waits for its trail.
  std::string take(unsigned char byte);

 private:
  unsigned char lead_ = 0;
};

// Typed text in the machine's code page (GBK) in a movie's encoding.
std::string typedTextForMovie(const std::string& ansi, avm1::TextEncoding encoding);

}  // namespace swf
