#pragma once
// The XML text that XML objects parse and write: a tolerant reader with the status codes
// scripts see, and the escaping of text and attribute values. Text stays in the movie's bytes;
// only entities are decoded.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "swf/avm1/text_units.h"

namespace swf::avm1 {

enum XmlStatus : int {
  kXmlOk = 0,
  kXmlCdataNotTerminated = -2,
  kXmlDeclNotTerminated = -3,
  kXmlDoctypeNotTerminated = -4,
  kXmlCommentNotTerminated = -5,
  kXmlMalformedElement = -6,
  kXmlOutOfMemory = -7,
  kXmlMalformedAttribute = -8,
  kXmlStartTagNotClosed = -9,
  kXmlEndTagWithoutStart = -10,
};

// What the reader meets, in document order; the caller builds its tree from these.
class XmlSink {
 public:
  virtual ~XmlSink() = default;
  virtual void startElement(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attributes) = 0;
  virtual void endElement() = 0;
  virtual void text(const std::string& text) = 0;
};

struct XmlParseLimits {
  std::size_t maxInputBytes = 4u << 20;
  int maxDepth = 256;
};

struct XmlParseResult {
  int status = kXmlOk;
  std::string xmlDecl;      // the last <?...?> met, as written
  std::string docTypeDecl;  // the last <!DOCTYPE ...>, as written
};

// Reads `text` once from start to end. Whitespace-only text is left out when `ignoreWhite`.
// On an error the reader stops; what it delivered so far stays delivered. Elements still open
// at the end are closed for the sink (and give kXmlStartTagNotClosed).
XmlParseResult ParseXml(std::string_view text, bool ignoreWhite, TextEncoding encoding, XmlSink& sink,
                        const XmlParseLimits& limits = {});

// Entities decoded: the five named ones and numeric ones (&#65; &#x41;). Unknown entities, and
// characters that the encoding cannot hold, stay as written.
std::string XmlDecodeEntities(std::string_view text, TextEncoding encoding);
// & < > " ' written as entities.
std::string XmlEscape(std::string_view text);

}  // namespace swf::avm1
