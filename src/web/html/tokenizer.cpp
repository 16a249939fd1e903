/*
 * Scans the page once, left to right, and hands each text run and tag to the sink as soon as it is
 * read. Only '<' followed by a letter, by "/" and a letter, by '!', by '?' or by '/' and another
 * byte starts markup; every other byte stays in the current text run. A tag's name is read first,
 * then its attributes up to '>' or the page's end; duplicate names are dropped and values have
 * their entities decoded. After a start tag of a raw-text element, everything up to its end tag is
 * sent as one text token. DecodeEntities serves attribute values and callers alike, and adds its
 * scanning to the caller's work counter.
 */
#include "web/html/tokenizer.h"

#include <algorithm>
#include <cstdlib>

namespace web::html {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive search for an ASCII needle from a position.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
  // Only the text side is lowered, so callers must pass a lower-case needle. An empty needle is
  // never found.
  if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && Lower(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// ReadTag sends the content of these elements to ReadRawText, so markup inside them is not split
// into tags.
bool IsRawTextElement(std::string_view name) {
  return name == "script" || name == "style" || name == "title" || name == "textarea";
}

class Tokenizer {
 public:
  Tokenizer(std::string_view html, const TokenSink& sink, size_t* work) : s_(html), sink_(sink), work_(work) {}

  void Run() {
    // textStart marks where the current text run began. It moves past each tag or comment, so a
    // text token never holds markup.
    size_t textStart = 0;
    while (pos_ < s_.size()) {
      if (s_[pos_] != '<') {
        ++pos_;
        continue;
      }
      size_t markupStart = pos_;
      // At the page's last byte, next is '\0'. That matches no branch, so the '<' stays text.
      char next = pos_ + 1 < s_.size() ? s_[pos_ + 1] : '\0';
      // '</' is an end tag only when a letter follows. For example, "</3>" goes to the comment
      // branch and is skipped up to its '>'.
      bool endTag = next == '/' && pos_ + 2 < s_.size() && IsAsciiLetter(s_[pos_ + 2]);
      if (IsAsciiLetter(next) || endTag) {
        EmitText(textStart, markupStart);
        ReadTag(endTag);
        textStart = pos_;
      } else if (next == '!' || next == '?' || (next == '/' && pos_ + 2 < s_.size())) {
        EmitText(textStart, markupStart);
        SkipComment();
        textStart = pos_;
      } else {
        ++pos_;  // a lone '<' is text
      }
    }
    // Sends the text after the last markup. A page with no markup comes out as one text token.
    EmitText(textStart, s_.size());
  }

 private:
  void EmitText(size_t from, size_t to) {
    // Empty spans make no token, so two adjacent tags have no text token between them.
    if (to <= from) return;
    Token t;
    t.kind = TokenKind::Text;
    t.text.assign(s_.substr(from, to - from));
    sink_(t);
  }

  void SkipComment() {
    // A comment ends only at '-->', so a '>' inside it does not end it. A comment or declaration
    // with no end takes the rest of the page.
    if (s_.compare(pos_, 4, "<!--") == 0) {
      size_t end = s_.find("-->", pos_ + 4);
      pos_ = end == std::string_view::npos ? s_.size() : end + 3;
      return;
    }
    // The search starts after "<!" or "<?".
    size_t end = s_.find('>', pos_ + 2);
    pos_ = end == std::string_view::npos ? s_.size() : end + 1;
  }

  std::string ReadName() {
    std::string name;
    // A name stops at a blank, '>', '/' or '='. Bytes past kMaxNameBytes are consumed but not
    // kept, so a long name is cut short without splitting the tag.
    while (pos_ < s_.size() && !IsSpace(s_[pos_]) && s_[pos_] != '>' && s_[pos_] != '/' && s_[pos_] != '=') {
      if (name.size() < kMaxNameBytes) name.push_back(Lower(s_[pos_]));
      ++pos_;
    }
    return name;
  }

  void SkipSpaces() {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  }

  std::string ReadValue() {
    std::string_view raw;
    // A quoted value runs to its matching quote and may hold blanks and '>'. With no closing quote
    // it runs to the page's end; the std::min below keeps pos_ at the end.
    if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
      char quote = s_[pos_++];
      size_t end = s_.find(quote, pos_);
      if (end == std::string_view::npos) end = s_.size();
      raw = s_.substr(pos_, end - pos_);
      pos_ = std::min(end + 1, s_.size());
    } else {
      // An unquoted value ends only at a blank or '>', so '/' is kept. In <a href=x/> the value is
      // "x/".
      size_t start = pos_;
      while (pos_ < s_.size() && !IsSpace(s_[pos_]) && s_[pos_] != '>') ++pos_;
      raw = s_.substr(start, pos_ - start);
    }
    // The cap applies to the raw bytes before decoding, which bounds the decoding work per value.
    return DecodeEntities(raw.substr(0, kMaxAttributeValueBytes), work_);
  }

  void ReadTag(bool endTag) {
    pos_ += endTag ? 2 : 1;
    Token t;
    t.kind = endTag ? TokenKind::EndTag : TokenKind::StartTag;
    t.name = ReadName();
    for (;;) {
      SkipSpaces();
      if (pos_ >= s_.size()) break;
      char c = s_[pos_];
      if (c == '>') {
        ++pos_;
        break;
      }
      // A '/' among the attributes is skipped. It marks the tag self-closing only when '>' follows
      // it directly.
      if (c == '/') {
        ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '>') t.selfClosing = true;
        continue;
      }
      if (c == '=') {  // a value without a name: skipped
        ++pos_;
        SkipSpaces();
        ReadValue();
        continue;
      }
      // c is none of ReadName's stop bytes here, so ReadName consumes at least one byte and the
      // loop always advances.
      Attribute a;
      a.name = ReadName();
      SkipSpaces();
      if (pos_ < s_.size() && s_[pos_] == '=') {
        ++pos_;
        SkipSpaces();
        a.value = ReadValue();
      }
      // The first attribute of a given name wins. Later duplicates, and attributes past
      // kMaxAttributesPerTag, are parsed and dropped.
      bool known = std::any_of(t.attributes.begin(), t.attributes.end(),
                               [&](const Attribute& x) { return x.name == a.name; });
      if (!known && t.attributes.size() < kMaxAttributesPerTag) t.attributes.push_back(std::move(a));
    }
    // A self-closing or end tag never opens raw text.
    bool raw = t.kind == TokenKind::StartTag && !t.selfClosing && IsRawTextElement(t.name);
    sink_(t);
    // Raw text is read after the start tag has been sent, so tokens stay in page order.
    if (raw) ReadRawText(t.name);
  }

  // Everything up to the element's own end tag is text, markup included.
  void ReadRawText(const std::string& name) {
    // The name is already lower case, as FindNoCase needs. The end tag is left in place for Run to
    // read as an ordinary end tag. With no end tag, the rest of the page is text.
    std::string closing = "</" + name;
    size_t end = FindNoCase(s_, closing, pos_);
    if (end == std::string_view::npos) end = s_.size();
    EmitText(pos_, end);
    pos_ = end;
  }

  std::string_view s_;
  const TokenSink& sink_;
  size_t* work_;
  size_t pos_ = 0;
};

}  // namespace

void Tokenize(std::string_view html, const TokenSink& sink, size_t* work) { Tokenizer(html, sink, work).Run(); }

std::vector<Token> Tokenize(std::string_view html, size_t* work) {
  std::vector<Token> tokens;
  Tokenize(html, [&](const Token& t) { tokens.push_back(t); }, work);
  return tokens;
}

// Returns the first match; ReadTag has already dropped duplicate names. The pointer is valid as
// long as the token is.
const std::string* FindAttribute(const Token& tag, std::string_view name) {
  for (const Attribute& a : tag.attributes)
    if (a.name == name) return &a.value;
  return nullptr;
}

// Bytes are copied through unchanged. A reference is replaced only when a ';' lies within
// kMaxReferenceBytes after its '&' and the reference is known.
std::string DecodeEntities(std::string_view text, size_t* work) {
  static constexpr struct {
    std::string_view name;
    std::string_view bytes;
  } kNamed[] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"},
                {"nbsp", " "}, {"copy", "(c)"}};
  std::string out;
  out.reserve(text.size());
  // Each byte is charged once here; the windows searched after each '&' are charged below.
  if (work) *work += text.size();
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    // Only the next few bytes can close a reference: a page of lone '&' costs no more than
    // any other page of its size.
    std::string_view window = text.substr(i + 1, kMaxReferenceBytes);
    size_t semi = window.find(';');
    // For "&amp;", semi is 3, so work grows by 4. With no ';', the whole window of up to 10 bytes
    // is charged.
    if (work) *work += semi == std::string_view::npos ? window.size() : semi + 1;
    // Turns the window offset into an index in text. For example, '&' at 5 with semi 3 gives 9.
    if (semi != std::string_view::npos) semi += i + 1;
    if (semi == std::string_view::npos) {
      out.push_back(text[i++]);
      continue;
    }
    std::string_view ref = text.substr(i + 1, semi - i - 1);
    bool done = false;
    // Numeric references decode only to codes 1 to 127. For example, "&#x41;" gives digits "41" in
    // base 16, which is 65, written as 'A'. "&#0;", "&#200;" and "&#6a;" (strtol stops at 'a')
    // stay as written.
    if (!ref.empty() && ref[0] == '#') {
      bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
      std::string digits(ref.substr(hex ? 2 : 1));
      char* stop = nullptr;
      long code = digits.empty() ? -1 : std::strtol(digits.c_str(), &stop, hex ? 16 : 10);
      if (!digits.empty() && *stop == '\0' && code > 0 && code < 128) {
        out.push_back(static_cast<char>(code));
        done = true;
      }
    } else {
      for (const auto& n : kNamed) {
        if (ref == n.name) {
          out += n.bytes;
          done = true;
          break;
        }
      }
    }
    // On failure only the '&' is copied and scanning goes on after it, so the rest of the
    // reference comes out as plain text.
    if (done) {
      i = semi + 1;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

}  // namespace web::html
