// XML and XMLNode: parsing with its status codes, walking and editing the tree, writing it back,
// and loading through the host.
#include "avm1_builtins_fixture.h"
#include "swf/avm1/xml_parser.h"

namespace avm1test {
namespace {

struct XmlCase {
  const char* name;
  const char* script;
  const char* expected;  // trace lines joined by '|'
};
void PrintTo(const XmlCase& c, std::ostream* os) { *os << c.name; }

class Avm1Xml : public testing::TestWithParam<XmlCase> {};

TEST_P(Avm1Xml, TracesWhatTheScriptSees) {
  BuiltinsRun r;
  // lastProblem explains a script that failed to run.
  ASSERT_TRUE(r.run(GetParam().script)) << r.vm.lastProblem();
  EXPECT_EQ(r.traced(), GetParam().expected);
}

// nodeType 1 is an element and 3 is text. Known entities, whether decimal or hex, are decoded,
// while "&unknown;" and a bare "&amp" stay as text, so writing escapes their '&' again. Appending
// a node that already has a parent moves it, so after r.appendChild(t) the node a is empty.
// Appending a node to itself or to its own child is ignored. A shallow clone has its own
// attributes, and a deep clone has no parent.
const XmlCase kCases[] = {
    {"WalksTheTree",
     "x = new XML(\"<a k=\\\"v\\\"><b>one</b><c/></a>\"); a = x.firstChild;"
     "trace(a.nodeName); trace(a.nodeType); trace(a.attributes.k); trace(a.childNodes.length);"
     "trace(a.firstChild.firstChild.nodeValue); trace(a.firstChild.firstChild.nodeType);"
     "trace(a.lastChild.nodeName); trace(a.firstChild.nextSibling.nodeName);"
     "trace(a.lastChild.previousSibling.nodeName); trace(a.lastChild.nextSibling);"
     "trace(a.parentNode == x); trace(x.parentNode); trace(a.hasChildNodes()); trace(a.lastChild.hasChildNodes())",
     "a|1|v|2|one|3|c|c|b|null|true|null|true|false"},
    {"EntitiesDecodedAndWrittenBack",
     "x = new XML(\"<t a=\\\"&quot;&amp;&apos;\\\">&lt;&#65;&#x42;&gt; &unknown; &amp</t>\");"
     "trace(x.firstChild.firstChild.nodeValue); trace(x.firstChild.attributes.a); trace(x.toString())",
     "<AB> &unknown; &amp|\"&'|<t a=\"&quot;&amp;&apos;\">&lt;AB&gt; &amp;unknown; &amp;amp</t>"},
    {"NumericEntityBeyondAsciiIsUtf8",
     "x = new XML(\"<t>&#20013;</t>\"); trace(x.firstChild.firstChild.nodeValue == \"\\xE4\\xB8\\xAD\")", "true"},
    {"IgnoreWhiteDropsBlankText",
     "x = new XML(); x.ignoreWhite = true; x.parseXML(\"<a>\\n  <b> x </b>\\n</a>\");"
     "trace(x.firstChild.childNodes.length); trace(x.firstChild.firstChild.firstChild.nodeValue);"
     "y = new XML(\"<a>\\n<b/></a>\"); trace(y.firstChild.childNodes.length)",
     "1| x |2"},
    {"DeclarationsCommentsAndCdata",
     "x = new XML(\"<?xml version=\\\"1.0\\\"?><!DOCTYPE a><!-- note --><a><![CDATA[<raw & text>]]></a>\");"
     "trace(x.xmlDecl); trace(x.docTypeDecl); trace(x.childNodes.length); trace(x.firstChild.firstChild.nodeValue);"
     "trace(x.status); trace(x)",
     "<?xml version=\"1.0\"?>|<!DOCTYPE a>|1|<raw & text>|0|"
     "<?xml version=\"1.0\"?><!DOCTYPE a><a>&lt;raw &amp; text&gt;</a>"},
    {"BuildsAndEditsATree",
     "x = new XML(); r = x.createElement(\"root\"); x.appendChild(r);"
     "a = x.createElement(\"a\"); b = x.createElement(\"b\"); t = x.createTextNode(\"hi & bye\");"
     "r.appendChild(b); r.insertBefore(a, b); a.appendChild(t); a.attributes.n = 5; trace(x);"
     "b.removeNode(); trace(x); trace(b.parentNode);"
     "r.appendChild(t); trace(x); trace(a.hasChildNodes())",
     "<root><a n=\"5\">hi &amp; bye</a><b /></root>|<root><a n=\"5\">hi &amp; bye</a></root>|null|"
     "<root><a n=\"5\" />hi &amp; bye</root>|false"},
    {"NoCyclesThroughAppendChild",
     "x = new XML(\"<a><b/></a>\"); a = x.firstChild; b = a.firstChild;"
     "b.appendChild(a); b.appendChild(b); trace(x); trace(b.childNodes.length)",
     "<a><b /></a>|0"},
    {"CloneNodeShallowAndDeep",
     "x = new XML(\"<a k=\\\"1\\\"><b>t</b></a>\"); a = x.firstChild;"
     "s = a.cloneNode(false); d = a.cloneNode(true); s.attributes.k = 2;"
     "trace(s); trace(d); trace(a); trace(d.parentNode); trace(d.firstChild.parentNode == d)",
     "<a k=\"2\" />|<a k=\"1\"><b>t</b></a>|<a k=\"1\"><b>t</b></a>|null|true"},
    {"NewXmlNodeOfEitherType",
     "e = new XMLNode(1, \"el\"); t = new XMLNode(3, \"tx\"); trace(e.nodeName); trace(e.nodeValue);"
     "trace(t.nodeValue); trace(t.nodeName); e.appendChild(t); trace(e)",
     "el|null|tx|null|<el>tx</el>"},
    {"ParseXmlReplacesTheContent",
     "x = new XML(\"<a/><b/>\"); trace(x.childNodes.length); x.parseXML(\"<c/>\"); trace(x); trace(x.childNodes.length)",
     "2|<c />|1"},
};
INSTANTIATE_TEST_SUITE_P(Cases, Avm1Xml, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StatusCase {
  const char* text;
  int status;
};

// Malformed input gives the documented status; what came before the fault stays parsed.
TEST(Avm1Xml, StatusOfMalformedInput) {
  // The statuses: 0 ok, -2 unclosed CDATA, -3 unclosed declaration, -4 unclosed DOCTYPE, -5
  // unclosed comment, -6 malformed element, -8 bad attribute value, -9 missing end tag, -10 end
  // tag with no start.
  const StatusCase cases[] = {
      {"<a>ok</a>", 0},
      {"<a><![CDATA[never ends</a>", -2},
      {"<?xml version=\"1.0\"<a/>", -3},
      {"<a/><!DOCTYPE a", -4},
      {"<a><!-- never ends</a>", -5},
      {"<a", -6},
      {"<>", -6},
      {"<a b=\"1></a>", -8},
      {"<a b=1></a>", -8},
      {"<a><b></a>", -9},
      {"<a>", -9},
      {"</a>", -10},
      {"<a></a></b>", -10},
  };
  for (const StatusCase& c : cases) {
    BuiltinsRun r;
    // The text goes in through a variable, so its quotes need no escaping inside the script.
    r.vm.setClipVariable(1, "src", Value(c.text));
    ASSERT_TRUE(r.run("x = new XML(src); trace(x.status)")) << c.text;
    EXPECT_EQ(r.traced(), std::to_string(c.status)) << c.text;
  }
}

// Depth and size are capped; a pathological document costs time in proportion to its size.
TEST(Avm1Xml, ParsingIsBounded) {
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<a>";
  BuiltinsRun r;
  r.vm.setClipVariable(1, "src", Value(deep));
  ASSERT_TRUE(r.run("x = new XML(src); trace(x.status)"));
  // 1000 open tags hit the depth cap, giving -7 rather than the -9 of a missing end tag.
  EXPECT_EQ(r.traced(), "-7");

  // Counts every start tag and text callback, to show that nothing reached the sink.
  struct Counter : XmlSink {
    void startElement(const std::string&, const std::vector<std::pair<std::string, std::string>>&) override { ++n; }
    void endElement() override {}
    void text(const std::string&) override { ++n; }
    int n = 0;
  } counter;
  XmlParseLimits limits;
  // The input "<a>long enough</a>" is 18 bytes, over the 10-byte limit, so it is refused before
  // any callback and the count stays 0.
  limits.maxInputBytes = 10;
  EXPECT_EQ(ParseXml("<a>long enough</a>", false, TextEncoding::Utf8, counter, limits).status, kXmlOutOfMemory);
  EXPECT_EQ(counter.n, 0);
  // Ampersands without a ';' near them stay as they are.
  EXPECT_EQ(XmlDecodeEntities(std::string(50, '&') + "amp;", TextEncoding::Utf8), std::string(50, '&'));
  // A GBK movie keeps numeric entities it cannot write.
  EXPECT_EQ(XmlDecodeEntities("&#20013;&#65;", TextEncoding::Gbk), "&#20013;A");
}

// The tree's links are the node methods' to change; lists a script bent into loops cost time
// like any script and end with it.
TEST(Avm1Xml, LinksHoldAndLoopsEnd) {
  BuiltinsRun r;
  // Assigning parentNode and childNodes from script leaves the links untouched: appendChild still
  // puts b under a, and a still has no parent.
  ASSERT_TRUE(r.run("a = new XMLNode(1, \"a\"); b = new XMLNode(1, \"b\"); a.parentNode = a; a.childNodes = 5;"
                    "a.appendChild(b); trace(a.parentNode); trace(a)"));
  EXPECT_EQ(r.traced(), "null|<a><b /></a>");

  Limits limits;
  // x listed as its own child twice makes toString and a deep cloneNode walk without end, so each
  // run must fail once its 100000-instruction budget is spent.
  limits.instructionsPerRun = 100000;
  BuiltinsRun loop(7, limits);
  EXPECT_FALSE(loop.run("x = new XML(); x.childNodes.push(x); x.childNodes.push(x); trace(x.toString())"));
  EXPECT_FALSE(loop.run("x = new XML(); x.childNodes.push(x); x.childNodes.push(x); y = x.cloneNode(true)"));
}

TEST(Avm1Xml, LoadCallsOnDataThenOnLoad) {
  BuiltinsRun r;
  ASSERT_TRUE(r.run("x = new XML(); x.ignoreWhite = true;"
                    "x.onLoad = function(ok) { trace(\"onLoad \" + ok + \" \" + this.loaded + \" \" + this.firstChild.nodeName); };"
                    "trace(x.load(\"data.xml\")); trace(x.loaded); trace(x.getBytesLoaded());"
                    "f = new XML(); f.onLoad = function(ok) { trace(\"failed \" + ok); }; f.load(\"gone.xml\");"
                    "trace(new XML().load(\"bad:x\"))"));
  // load answers true for "data.xml" and false for "bad:x", which never reaches the host (the log
  // shows two loads). loaded stays false and the byte count 0 until data arrives.
  EXPECT_EQ(r.traced(), "true|false|0|false");
  EXPECT_EQ(r.host.logged(), "loadData data.xml 0 |loadData gone.xml 0 ");
  r.vm.collectGarbage();  // the waiting objects are held while their loads are pending
  // Load ids follow the order of the load calls: 1 for data.xml, 2 for gone.xml. The text starts
  // with a UTF-8 byte order mark, yet the first child is still "doc".
  EXPECT_TRUE(r.vm.dataArrived(1, std::string("\xEF\xBB\xBF<doc>\n <a/></doc>")));
  EXPECT_TRUE(r.vm.dataArrived(2, std::nullopt));
  // Load 1 has already been delivered, so a second delivery is refused and fires no handlers.
  EXPECT_FALSE(r.vm.dataArrived(1, std::string("again")));
  EXPECT_EQ(r.traced(), "onLoad true true doc|failed false");
  ASSERT_TRUE(r.run("trace(x.getBytesLoaded()); trace(x.getBytesTotal()); trace(x.firstChild.childNodes.length)"));
  // 20 bytes count the 3 bytes of the byte order mark: 3 + 5 for "<doc>" + 2 for "\n " + 4 for
  // "<a/>" + 6 for "</doc>". ignoreWhite dropped the "\n " text, leaving 1 child.
  EXPECT_EQ(r.traced(), "20|20|1");
}

TEST(Avm1Xml, OnDataSeesTheRawText) {
  BuiltinsRun r;
  ASSERT_TRUE(r.run("x = new XML(); x.onData = function(src) { trace(src); };"
                    "x.sendAndLoad(\"post.php\", x); x.send(\"page.php\", \"_blank\")"));
  // With onData replaced, the text reaches the script as it arrived and is never parsed.
  r.vm.dataArrived(1, std::string("<not parsed"));
  EXPECT_EQ(r.traced(), "<not parsed");
  // sendAndLoad goes to the host as a data load, and send as a URL open in the named window.
  EXPECT_EQ(r.host.logged(), "loadData post.php 0 |getUrl page.php _blank 0 ");
}

}  // namespace
}  // namespace avm1test
