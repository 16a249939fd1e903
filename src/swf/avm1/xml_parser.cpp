/*
 * Turns XML text into a stream of calls on an XmlSink and converts entities both ways. Reader
 * walks the input once, choosing a handler by what follows each '<': text, declarations, comments,
 * CDATA, end tags or start tags. It keeps the names of open elements on a stack so that each end
 * tag must match the innermost one. The first error stops the walk. Any elements still open then
 * get endElement, so the sink always sees balanced calls. XmlDecodeEntities handles the five named
 * entities and numeric ones; XmlEscape writes those five characters back as entities.
 */
#include "swf/avm1/xml_parser.h"

#include <cstdint>
#include <unordered_map>

namespace swf::avm1 {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool allSpace(std::string_view s) {
  for (char c : s)
    if (!isSpace(c)) return false;
  return true;
}
// Names end at blanks and at the characters that close or open markup.
bool isNameChar(char c) { return !isSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\''; }

// pos must not exceed s.size(); comparing against s.size() - pos keeps substr from reading past
// the end.
bool startsWithAt(std::string_view s, std::size_t pos, std::string_view what) {
  return s.size() - pos >= what.size() && s.substr(pos, what.size()) == what;
}

// A numeric entity's code point, or -1.
long numericEntity(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return -1;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  std::size_t i = hex ? 2 : 1;
  if (i >= body.size() || body.size() - i > 8) return -1;
  long v = 0;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return -1;
    v = v * (hex ? 16 : 10) + d;
  }
  return v > 0 && v <= 0x10FFFF ? v : -1;
}

class Reader {
 public:
  Reader(std::string_view text, bool ignoreWhite, TextEncoding enc, XmlSink& sink, const XmlParseLimits& limits)
      : s_(text), ignoreWhite_(ignoreWhite), enc_(enc), sink_(sink), limits_(limits) {}

  // Input over maxInputBytes reports kXmlOutOfMemory before the sink sees anything. Each handler
  // either advances pos_ or sets a status, so the loop ends either way.
  XmlParseResult run() {
    if (s_.size() > limits_.maxInputBytes) {
      result_.status = kXmlOutOfMemory;
      return result_;
    }
    while (pos_ < s_.size() && result_.status == kXmlOk) {
      if (s_[pos_] != '<') {
        textRun();
        continue;
      }
      if (startsWithAt(s_, pos_, "<?")) declaration("?>", kXmlDeclNotTerminated, &result_.xmlDecl);
      else if (startsWithAt(s_, pos_, "<!--")) declaration("-->", kXmlCommentNotTerminated, nullptr);
      else if (startsWithAt(s_, pos_, "<![CDATA[")) cdata();
      else if (startsWithAt(s_, pos_, "<!")) declaration(">", kXmlDoctypeNotTerminated, &result_.docTypeDecl);
      else if (startsWithAt(s_, pos_, "</")) endTag();
      else startTag();
    }
    // A missing end tag is reported only when no earlier error was recorded.
    if (depth_ > 0 && result_.status == kXmlOk) result_.status = kXmlStartTagNotClosed;
    for (; depth_ > 0; --depth_) sink_.endElement();
    return result_;
  }

 private:
  // Text runs up to the next '<' or the end. With ignoreWhite, a run of only blanks is dropped
  // entirely. A run that has other characters keeps its blanks.
  void textRun() {
    std::size_t end = s_.find('<', pos_);
    if (end == std::string_view::npos) end = s_.size();
    const std::string_view raw = s_.substr(pos_, end - pos_);
    pos_ = end;
    if (ignoreWhite_ && allSpace(raw)) return;
    sink_.text(XmlDecodeEntities(raw, enc_));
  }

  // <?...?>, <!--...-->, <!DOCTYPE ...>: kept as written (declarations) or dropped (comments).
  void declaration(std::string_view close, int error, std::string* keep) {
    // The search starts two bytes in, just past the "<?" or "<!" that every caller's opening
    // shares.
    const std::size_t end = s_.find(close, pos_ + 2);
    if (end == std::string_view::npos) {
      result_.status = error;
      return;
    }
    if (keep) *keep = std::string(s_.substr(pos_, end + close.size() - pos_));
    pos_ = end + close.size();
  }

  void cdata() {
    // Nine is the length of "<![CDATA[". The contents reach the sink raw: no entity decoding, and
    // ignoreWhite does not apply.
    const std::size_t start = pos_ + 9;
    const std::size_t end = s_.find("]]>", start);
    if (end == std::string_view::npos) {
      result_.status = kXmlCdataNotTerminated;
      return;
    }
    sink_.text(std::string(s_.substr(start, end - start)));
    pos_ = end + 3;
  }

  // Returns an empty name when pos_ is not on a name character; callers treat that as malformed.
  std::string name() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }
  void skipSpace() {
    while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
  }

  // Blanks are allowed before the '>', as in "</a >".
  void endTag() {
    pos_ += 2;
    const std::string n = name();
    skipSpace();
    if (pos_ >= s_.size() || s_[pos_] != '>' || n.empty()) {
      result_.status = kXmlMalformedElement;
      return;
    }
    ++pos_;
    if (open_.empty()) {
      result_.status = kXmlEndTagWithoutStart;
      return;
    }
    // On a mismatch the stack is left as is, so run's closing loop still ends every open element.
    if (open_.back() != n) {
      result_.status = kXmlStartTagNotClosed;
      return;
    }
    open_.pop_back();
    --depth_;
    sink_.endElement();
  }

  // Attributes are gathered until '>' or "/>", then reported together with the element's name.
  void startTag() {
    ++pos_;
    const std::string n = name();
    if (n.empty()) {
      result_.status = kXmlMalformedElement;
      return;
    }
    std::vector<std::pair<std::string, std::string>> attributes;
    std::unordered_map<std::string, std::size_t> attributeIndex;
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) {
        result_.status = kXmlMalformedElement;
        return;
      }
      if (s_[pos_] == '>' || startsWithAt(s_, pos_, "/>")) break;
      const std::string attr = name();
      skipSpace();
      if (attr.empty() || pos_ >= s_.size() || s_[pos_] != '=') {
        result_.status = attr.empty() ? kXmlMalformedElement : kXmlMalformedAttribute;
        return;
      }
      ++pos_;
      skipSpace();
      if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
        result_.status = kXmlMalformedAttribute;
        return;
      }
      const char quote = s_[pos_++];
      const std::size_t end = s_.find(quote, pos_);
      if (end == std::string_view::npos) {
        result_.status = kXmlMalformedAttribute;
        return;
      }
      std::string value = XmlDecodeEntities(s_.substr(pos_, end - pos_), enc_);
      pos_ = end + 1;
      // A repeated attribute keeps its last value, as a property set twice would.
      auto [slot, added] = attributeIndex.emplace(attr, attributes.size());
      if (added) attributes.emplace_back(attr, std::move(value));
      else attributes[slot->second].second = std::move(value);
    }
    // The loop only breaks on '>' or "/>", so this byte is one of those two.
    const bool empty = s_[pos_] == '/';
    pos_ += empty ? 2 : 1;
    // The depth check comes before startElement, so an element past maxDepth is never reported.
    // This also holds for empty elements, which never add to depth_.
    if (depth_ >= limits_.maxDepth) {
      result_.status = kXmlOutOfMemory;
      return;
    }
    sink_.startElement(n, attributes);
    // "<br/>" gets startElement and endElement at once and is not pushed.
    if (empty) {
      sink_.endElement();
      return;
    }
    open_.push_back(n);
    ++depth_;
  }

  std::string_view s_;
  bool ignoreWhite_;
  TextEncoding enc_;
  XmlSink& sink_;
  const XmlParseLimits& limits_;
  std::size_t pos_ = 0;
  // Always equal to open_.size().
  int depth_ = 0;
  std::vector<std::string> open_;
  XmlParseResult result_;
};

}  // namespace

XmlParseResult ParseXml(std::string_view text, bool ignoreWhite, TextEncoding encoding, XmlSink& sink,
                        const XmlParseLimits& limits) {
  return Reader(text, ignoreWhite, encoding, sink, limits).run();
}

// Entities are decoded in a single pass, so "&amp;lt;" becomes "&lt;" and not "<".
std::string XmlDecodeEntities(std::string_view text, TextEncoding encoding) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Entities are short: the ';' is looked for among the next few bytes only.
    const std::size_t near = text[i] == '&' ? text.substr(i, 13).find(';') : std::string_view::npos;
    if (near == std::string_view::npos) {
      out += text[i++];
      continue;
    }
    const std::size_t semi = i + near;
    const std::string_view body = text.substr(i + 1, near - 1);
    std::string decoded;
    if (body == "lt") decoded = "<";
    else if (body == "gt") decoded = ">";
    else if (body == "amp") decoded = "&";
    else if (body == "quot") decoded = "\"";
    else if (body == "apos") decoded = "'";
    else if (const long code = numericEntity(body); code > 0) {
      // A GBK movie's characters are not code points: only ASCII ones can be written there.
      if (encoding == TextEncoding::Utf8 || code < 0x80) decoded = CharFromCode(static_cast<std::uint32_t>(code), encoding);
    }
    // Unknown names, bad numbers and non-ASCII codes in GBK leave the '&' as written. The scan
    // then goes on from the next byte, so the rest of the entity appears literally.
    if (decoded.empty()) {
      out += text[i++];
      continue;
    }
    out += decoded;
    i = semi + 1;
  }
  return out;
}

// Only the five markup characters are replaced; every other byte, multi-byte characters included,
// is copied unchanged.
std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace swf::avm1
