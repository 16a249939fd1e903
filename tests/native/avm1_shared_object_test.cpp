// SharedObject: names that may be stored, data written whole and read back on the next run,
// the size cap, and the stored format refusing what is not ours.
#include "avm1_builtins_fixture.h"
#include "swf/avm1/shared_object_format.h"

namespace avm1test {
namespace {

// The cases show the rules: a leading slash is dropped, path segments are joined to the name with
// '~' ("/a/b/" and "save.1" give "a~b~save.1.sol"), and non-ASCII bytes are kept. Refused are
// empty names, "..", leading dots, slashes, backslashes, drive colons, spaces, '~', paths that are
// relative or climb out, and control characters.
TEST(Avm1SharedObject, FileNamesStayInTheMovieFolder) {
  struct Case {
    const char* name;
    const char* path;
    const char* file;  // nullptr: refused
  } cases[] = {
      {"game", "", "game.sol"},
      {"game", "/", "game.sol"},
      {"save.1", "/a/b/", "a~b~save.1.sol"},
      {"\xD6\xD0", "/", "\xD6\xD0.sol"},
      {"", "/", nullptr},
      {"..", "/", nullptr},
      {"a..b", "/", nullptr},
      {".hidden", "/", nullptr},
      {"a/b", "/", nullptr},
      {"a\\b", "/", nullptr},
      {"C:x", "/", nullptr},
      {"a b", "/", nullptr},
      {"a~b", "/", nullptr},
      {"x", "/../up", nullptr},
      {"x", "relative", nullptr},
      {"x", "/c:", nullptr},
      {"x", "/a\\..", nullptr},
      {"tab\t", "/", nullptr},
  };
  for (const Case& c : cases) {
    const auto file = SharedObjectFileName(c.name, c.path);
    // value_or turns an unexpected refusal into a readable mismatch instead of a comparison
    // against an empty optional.
    if (c.file) EXPECT_EQ(file.value_or("(refused)"), c.file) << c.name << " " << c.path;
    else EXPECT_FALSE(file) << c.name << " " << c.path;
  }
  // The explicit length 3 keeps the NUL inside the string, so a name with an embedded NUL must be
  // refused too.
  EXPECT_FALSE(SharedObjectFileName(std::string("a\0b", 3), "/"));
}

// The second run is a fresh VM that shares nothing with the first but a copy of its files, so
// every value read back went through the stored bytes.
TEST(Avm1SharedObject, DataComesBackOnTheNextRun) {
  BuiltinsRun first;
  // The expected traces show that flush succeeds, that a second getLocal of the same name gives
  // the same object, and that "../x" gives null; the second run shows that a function does not
  // survive and a self-reference comes back as null.
  ASSERT_TRUE(first.run("so = SharedObject.getLocal(\"save\"); d = so.data; d.score = 12.5; d.name = \"\\xE4\\xB8\\xAD\";"
                        "d.flags = [true, false, null, undefined]; d.nested = new Object(); d.nested.deep = \"x\";"
                        "d.nested.self = d.nested; d.f = function() {}; trace(so.flush()); trace(0 < so.getSize());"
                        "trace(SharedObject.getLocal(\"save\") == so); trace(SharedObject.getLocal(\"../x\"))"));
  EXPECT_EQ(first.traced(), "true|true|true|null");
  ASSERT_EQ(first.host.files.count("save.sol"), 1u);

  BuiltinsRun second;
  second.host.files = first.host.files;
  ASSERT_TRUE(second.run("d = SharedObject.getLocal(\"save\").data; trace(d.score); trace(d.name == \"\\xE4\\xB8\\xAD\");"
                         "trace(d.flags.length); trace(d.flags[0]); trace(d.flags[2]); trace(typeof d.flags[3]);"
                         "trace(d.nested.deep); trace(d.nested.self); trace(typeof d.f)"));
  EXPECT_EQ(second.traced(), "12.5|true|4|true|null|undefined|x|null|undefined");

  // clear() empties data and removes the stored file as well.
  ASSERT_TRUE(second.run("so = SharedObject.getLocal(\"save\"); so.clear(); trace(so.data.score)"));
  EXPECT_EQ(second.traced(), "undefined");
  EXPECT_EQ(second.host.files.count("save.sol"), 0u);
}

TEST(Avm1SharedObject, FlushOverTheCapFailsWithStatus) {
  BuiltinsRun r;
  // The string alone is as long as the cap, so the stored data, with its name and members around
  // it, is over it.
  r.vm.setClipVariable(1, "big", Value(std::string(kMaxSharedObjectBytes, 'x')));
  ASSERT_TRUE(r.run("so = SharedObject.getLocal(\"big\", \"/\"); so.onStatus = function(info) { trace(info.code + \" \" + info.level); };"
                    "so.data.b = big; trace(so.flush()); so.data.b = \"small\"; trace(so.flush())"));
  // The onStatus trace comes before "false", so the status is reported during flush, before it
  // returns.
  EXPECT_EQ(r.traced(), "SharedObject.Flush.Failed error|false|true");
  // With the host's write failing, the same status is reported although the data now fits.
  r.host.diskFull = true;
  ASSERT_TRUE(r.run("trace(so.flush())"));
  EXPECT_EQ(r.traced(), "SharedObject.Flush.Failed error|false");
}

TEST(Avm1SharedObject, FilesNotOursLeaveTheDataEmpty) {
  using namespace std::string_literals;
  BuiltinsRun r;
  // The s literal keeps the embedded NUL bytes that a plain C string would end at; the first trace
  // shows this file holds a member a with value "hi".
  const std::string good = "TLSO1\no\x01\0\0\0\x01\0\0\0as\x02\0\0\0hi"s;
  r.host.files["ok.sol"] = good;
  r.host.files["cut.sol"] = good.substr(0, good.size() - 1);
  // The explicit length keeps only the first ten bytes; this file, cut.sol (ok.sol less its last
  // byte) and other.sol (a different header) each leave data empty instead of partly filled.
  r.host.files["lying.sol"] = std::string("TLSO1\no\xFF\xFF\xFF\x7F", 10);
  r.host.files["other.sol"] = "\x00\xBF"s + "AMF";
  ASSERT_TRUE(r.run("trace(SharedObject.getLocal(\"ok\").data.a); trace(SharedObject.getLocal(\"cut\").data.a);"
                    "trace(SharedObject.getLocal(\"lying\").data.a); trace(SharedObject.getLocal(\"other\").data.a)"));
  EXPECT_EQ(r.traced(), "hi|undefined|undefined|undefined");
}

TEST(Avm1SharedObject, ObjectsWithDataAreWrittenAtTheEnd) {
  BuiltinsRun r;
  // emptied.sol holds the encoding of an empty object, and cleared.sol is a copy of it.
  r.host.files["emptied.sol"] = EncodeSharedData(r.vm, r.vm.newObject());
  r.host.files["cleared.sol"] = r.host.files["emptied.sol"];
  ASSERT_TRUE(r.run("SharedObject.getLocal(\"a\").data.v = 1; SharedObject.getLocal(\"b\", \"/p\").data.v = 2;"
                    "SharedObject.getLocal(\"probe\"); SharedObject.getLocal(\"emptied\"); SharedObject.getLocal(\"cleared\").clear()"));
  FlushSharedObjects(r.vm);
  // Three files remain: a.sol and p~b.sol (path "/p" put before the name) because they hold data,
  // and emptied.sol; probe had no file and no data, and clear() deleted cleared.sol.
  EXPECT_EQ(r.host.files.size(), 3u);
  EXPECT_EQ(r.host.files.count("a.sol"), 1u);
  EXPECT_EQ(r.host.files.count("p~b.sol"), 1u);
  EXPECT_EQ(r.host.files.count("emptied.sol"), 1u) << "a stored object stays stored, empty or not";
}

}  // namespace
}  // namespace avm1test
