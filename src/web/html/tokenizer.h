#pragma once
// Splits an HTML page (GBK bytes) into text and tags. Comments, declarations and processing
// instructions are dropped; the text of script, style, title and textarea elements is kept as
// one raw text token. Every byte of the page that is not markup comes out as text, so nothing
// the page holds can stop the split; sizes of names, attribute lists and values are capped.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace web::html {

struct Attribute {
  std::string name;  // lower-cased
  std::string value;  // entities decoded
};

enum class TokenKind { Text, StartTag, EndTag };

struct Token {
  TokenKind kind = TokenKind::Text;
  std::string name;  // tags: lower-cased element name
  std::vector<Attribute> attributes;
  std::string text;  // text tokens: the bytes as they stand (entities not yet decoded)
  bool selfClosing = false;
};

inline constexpr size_t kMaxAttributesPerTag = 32;
inline constexpr size_t kMaxNameBytes = 64;
inline constexpr size_t kMaxAttributeValueBytes = 64 * 1024;

// `work`, when given, grows by the bytes looked at while decoding references (see below).
// The sink gets each token in page order as it is read, so a page is never held as tokens.
using TokenSink = std::function<void(const Token&)>;
void Tokenize(std::string_view html, const TokenSink& sink, size_t* work = nullptr);
std::vector<Token> Tokenize(std::string_view html, size_t* work = nullptr);

// The attribute's value, or nullptr when the tag has none of that (lower-case) name.
const std::string* FindAttribute(const Token& tag, std::string_view name);

// Replaces the character references the program's pages use (&amp; &lt; &gt; &quot; &apos;
// &nbsp; &copy; and numeric ones below 128); others stay as written. A reference is looked for
// only within a few bytes of its '&', so the cost is linear in the text whatever it holds;
// `work`, when given, grows by the bytes looked at.
inline constexpr size_t kMaxReferenceBytes = 10;  // bytes after the '&' searched for its ';'
std::string DecodeEntities(std::string_view text, size_t* work = nullptr);

}  // namespace web::html
