// LoadVars: variables decoded and encoded, loads through the host with onData and onLoad.
#include "avm1_builtins_fixture.h"

namespace avm1test {
namespace {

TEST(Avm1LoadVars, DecodeAndToString) {
  BuiltinsRun r;
  // '+' decodes to a space and %21 is unescaped. Both "empty=" and a bare "flag" give empty
  // strings. toString leaves out the function member and writes a space as %20 and '&' as %26.
  // Tracing the object prints the same text.
  ASSERT_TRUE(r.run("v = new LoadVars(); v.decode(\"a=1&name=two+words%21&&=skip&empty=&flag\");"
                    "trace(v.a); trace(v.name); trace(v.empty == \"\"); trace(v.flag == \"\");"
                    "w = new LoadVars(); w.x = \"a b&c\"; w.n = 5; w.f = function() {}; trace(w.toString()); trace(w)"));
  EXPECT_EQ(r.traced(), "1|two words!|true|true|x=a%20b%26c&n=5|x=a%20b%26c&n=5");
}

TEST(Avm1LoadVars, LoadFillsTheObjectAndCallsOnLoad) {
  BuiltinsRun r(6);
  ASSERT_TRUE(r.run("v = new LoadVars(); v.onLoad = function(ok) { trace(\"ok \" + ok + \" \" + this.score + \" \" + this.loaded); };"
                    "trace(v.load(\"vars.txt\")); trace(v.loaded);"
                    "f = new LoadVars(); f.onLoad = function(ok) { trace(\"failed \" + ok); }; f.load(\"none.txt\");"
                    "trace(new LoadVars().load(\"bad:x\")); trace(new LoadVars().load(\"\"))"));
  // load answers true at once, but loaded stays false until data arrives. "bad:x" and the empty
  // URL are refused with false, and f's load is not traced.
  EXPECT_EQ(r.traced(), "true|false|false|false");
  r.vm.collectGarbage();
  // Request 1 is v's load and request 2 is f's, numbered in call order. Both still reach onLoad
  // after the collection above, and data of nullopt calls onLoad with false.
  r.vm.dataArrived(1, std::string("score=10&who=%E4%B8%AD"));
  r.vm.dataArrived(2, std::nullopt);
  EXPECT_EQ(r.traced(), "ok true 10 true|failed false");
  ASSERT_TRUE(r.run("trace(v.who == \"\\xE4\\xB8\\xAD\"); trace(v.getBytesTotal())"));
  // The total is the raw text's length: 8 for score=10, 1 for '&', 4 for who= and 9 for the three
  // escapes, making 22.
  EXPECT_EQ(r.traced(), "true|22");
}

TEST(Avm1LoadVars, SendAndLoadPutsTheAnswerInTheTarget) {
  BuiltinsRun r;
  ASSERT_TRUE(r.run("out = new LoadVars(); out.q = \"hi there\"; back = new LoadVars();"
                    "back.onLoad = function(ok) { trace(this.answer); };"
                    "out.sendAndLoad(\"ask.php\", back, \"GET\"); out.sendAndLoad(\"ask.php\", back);"
                    "out.send(\"page.php\", \"_self\", \"POST\"); out.addRequestHeader(\"X-A\", \"1\")"));
  // addRequestHeader adds nothing to the log, and each request carries out's variables encoded as
  // toString writes them.
  EXPECT_EQ(r.host.logged(), "loadData ask.php 1 q=hi%20there|loadData ask.php 2 q=hi%20there|getUrl page.php _self 2 q=hi%20there");
  // Both sendAndLoad calls target back, but only the answer to request 2 is delivered, so onLoad
  // traces once.
  r.vm.dataArrived(2, std::string("answer=42"));
  EXPECT_EQ(r.traced(), "42");
}

// With System.useCodepage, loaded text is the machine's code page (GBK) and becomes UTF-8.
TEST(Avm1LoadVars, UseCodepageReadsLoadsAsGbk) {
  BuiltinsRun r(7);
  ASSERT_TRUE(r.run("v = new LoadVars(); v.onData = function(s) { trace(s == \"\\xE4\\xB8\\xAD\"); }; v.load(\"a\"); v.load(\"b\")"));
  r.vm.dataArrived(1, std::string("\xD6\xD0"));
  // Load b was already pending when the flag changed, so the flag takes effect when data arrives,
  // not when load is called.
  ASSERT_TRUE(r.run("System.useCodepage = true"));
  r.vm.dataArrived(2, std::string("\xD6\xD0"));
  EXPECT_EQ(r.traced(), "false|true");
}

}  // namespace
}  // namespace avm1test
