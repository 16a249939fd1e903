// Typing into input text fields: the editing rules on their own (a table), the bytes of typed
// double-byte characters, and a movie whose input field takes the focus on a press, takes typed
// text at its caret within its limit, tells onChanged and its variable, and gives the focus up
// on a press elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avm1_mini_script.h"
#include "player_movie_fixture.h"
#include "swf/player/player.h"
#include "swf/player/text_editing.h"
#include "swf_writer/swf_writer.h"

namespace {

using namespace player_movie;
using swf::EditKey;
using swf::TextEditing;
using swf::avm1::TextEncoding;

const std::string kZhongGbk = "\xD6\xD0";         // 中 in GBK
const std::string kZhongUtf8 = "\xE4\xB8\xAD";    // 中 in UTF-8
const std::string kWenUtf8 = "\xE6\x96\x87";      // 文 in UTF-8

struct Step {
  bool isKey;
  EditKey key;
  std::string typed;
};
Step key(EditKey k) { return {true, k, {}}; }
Step type(const std::string& s) { return {false, EditKey::Home, s}; }

TEST(TextEditing, KeysAndTypedTextWorkOnWholeCharactersAtTheCaret) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t caret;
    TextEncoding encoding;
    bool multiline;
    std::size_t maxChars;
    std::vector<Step> steps;
    std::string expected;
    std::size_t expectedCaret;
  };
  const Case cases[] = {
      {"typed in the middle", "ad", 1, TextEncoding::Utf8, false, 0, {type("bc")}, "abcd", 3},
      {"backspace takes a whole GBK character", "a" + kZhongGbk, 2, TextEncoding::Gbk, false, 0,
       {key(EditKey::Backspace)}, "a", 1},
      {"delete before a UTF-8 character", kZhongUtf8 + kWenUtf8, 0, TextEncoding::Utf8, false, 0,
       {key(EditKey::Delete)}, kWenUtf8, 0},
      {"left and right step over characters", kZhongUtf8 + kWenUtf8, 2, TextEncoding::Utf8, false, 0,
       {key(EditKey::Left), type("x")}, kZhongUtf8 + "x" + kWenUtf8, 2},
      {"home and end", "bc", 1, TextEncoding::Utf8, false, 0, {key(EditKey::Home), type("a"), key(EditKey::End), type("d")},
       "abcd", 4},
      {"backspace at the start and delete at the end change nothing", "ab", 0, TextEncoding::Utf8, false, 0,
       {key(EditKey::Backspace), key(EditKey::End), key(EditKey::Delete)}, "ab", 2},
      {"the limit lets in what fits", "abc", 3, TextEncoding::Utf8, false, 5, {type("defg")}, "abcde", 5},
      {"the limit counts characters, not bytes", kZhongUtf8, 1, TextEncoding::Utf8, false, 2,
       {type(kWenUtf8 + kWenUtf8)}, kZhongUtf8 + kWenUtf8, 2},
      {"enter breaks the line of a multiline field only", "ab", 1, TextEncoding::Utf8, false, 0,
       {key(EditKey::Enter), type("\n")}, "ab", 1},
      {"enter in a multiline field", "ab", 1, TextEncoding::Utf8, true, 0, {key(EditKey::Enter), type("\n")},
       "a\r\rb", 3},
      {"control bytes are not text", "", 0, TextEncoding::Utf8, false, 0, {type(std::string("\x01x\x1b", 3))}, "x", 1},
      {"a caret past the end is brought back", "ab", 9, TextEncoding::Utf8, false, 0, {type("c")}, "abc", 3},
  };
  for (const Case& c : cases) {
    TextEditing e;
    e.text = c.text;
    e.caret = c.caret;
    e.encoding = c.encoding;
    e.multiline = c.multiline;
    e.maxChars = c.maxChars;
    for (const Step& s : c.steps) s.isKey ? e.apply(s.key) : e.insert(s.typed);
    EXPECT_EQ(e.text, c.expected) << c.name;
    EXPECT_EQ(e.caret, c.expectedCaret) << c.name;
  }
}

TEST(TextEditing, TypedBytesPairADoubleByteCharacterAndBecomeTheMoviesEncoding) {
  swf::TypedBytes bytes;
  EXPECT_EQ(bytes.take('A'), "A");
  EXPECT_EQ(bytes.take(0xD6), "") << "a lead byte waits";
  EXPECT_EQ(bytes.take(0xD0), kZhongGbk);
  EXPECT_EQ(bytes.take(0x08), "") << "backspace is an editing key";
  EXPECT_EQ(bytes.take(0x7F), "");
  EXPECT_EQ(swf::typedTextForMovie("a" + kZhongGbk, TextEncoding::Utf8), "a" + kZhongUtf8);
  EXPECT_EQ(swf::typedTextForMovie("a" + kZhongGbk, TextEncoding::Gbk), "a" + kZhongGbk);
}

// A movie with an input field "t" over the stage's top 30 pixels (at most 5 characters, bound
// to the variable "name") and a dynamic field "d" below it; onChanged counts its calls.
std::unique_ptr<swf::Player> inputMovie(std::string& log) {
  swfwrite::SwfBuilder b = stage(1);
  swfwrite::EditTextDef input;
  input.id = 1;
  input.hasFont = false;
  input.readOnly = false;
  input.border = true;
  input.maxLength = 5;
  input.xmax = 100 * kPx;
  input.ymax = 30 * kPx;
  input.variable = "name";
  b.tag(37, swfwrite::defineEditText(input));
  swfwrite::EditTextDef dynamic = input;
  dynamic.id = 2;
  dynamic.readOnly = true;
  dynamic.maxLength = 0;
  dynamic.variable.clear();
  b.tag(37, swfwrite::defineEditText(dynamic));
  swfwrite::Place t;
  t.character = 1;
  t.name = "t";
  b.placeObject2(t);
  swfwrite::Place d;
  d.character = 2;
  d.depth = 2;
  d.name = "d";
  d.matrix = swfwrite::Matrix{};
  d.matrix->ty = 40 * kPx;
  b.placeObject2(d);
  // Keys F2-F6 (113-117) ask the movie for a report or a change, on their release.
  b.doAction({script(avm1test::MiniScript::compile(
      "changes = 0; t.onChanged = function(f) { changes = changes + 1; trace(\"changed \" + f.text); };"
      "k = new Object(); k.onKeyUp = function() {"
      " if (Key.getCode() == 113) { trace(t.text + \"/\" + name + \"/\" + changes + \"/\" + Selection.getFocus() + \"/\" + Selection.getCaretIndex()); }"
      " if (Key.getCode() == 114) { d.type = \"input\"; d.maxChars = 2; Selection.setFocus(d); }"
      " if (Key.getCode() == 115) { d.type = \"dynamic\"; d.text = \"\"; }"
      " if (Key.getCode() == 116) { trace(d.text + \"/\" + d.type + \"/\" + d.maxChars); }"
      " if (Key.getCode() == 117) { trace(Selection.getFocus() + \"/\" + t.text); }"
      "}; Key.addListener(k);"
      "trace(t.type + \" \" + t.maxChars + \" \" + t.border + \" \" + d.type + \" \" + d.maxChars); stop();"))});
  b.showFrame().end();
  auto loaded = swf::Player::load(b.fws());
  EXPECT_TRUE(loaded.ok());
  if (!loaded.ok()) return nullptr;
  auto player = std::move(loaded).value();
  player->scriptHooks().trace = [&log](const std::string& s) { log += s + "|"; };
  player->step();
  return player;
}

void press(swf::Player& p, double x, double y) {
  p.mouseMove(x, y);
  p.mouseDown();
  p.mouseUp();
}

// Presses and releases a key; what the movie traces for it, without the separator.
std::string ask(swf::Player& p, std::string& log, int keyCode) {
  log.clear();
  p.keyDown(keyCode, 0);
  p.keyUp(keyCode);
  std::string out = log;
  if (!out.empty()) out.pop_back();
  log.clear();
  return out;
}

}  // namespace

TEST(PlayerTextInput, APressFocusesTheInputFieldAndTypingGoesIntoIt) {
  std::string log;
  auto player = inputMovie(log);
  ASSERT_TRUE(player);
  EXPECT_EQ(log, "input 5 true dynamic null|");
  log.clear();

  player->typeText("x");
  EXPECT_EQ(log, "") << "nothing has the focus yet";
  press(*player, 10, 10);
  player->typeText("ab");
  player->keyDown(8, 8);
  player->keyUp(8);
  player->typeText(kZhongGbk);
  EXPECT_EQ(log, "changed ab|changed a|changed a" + kZhongUtf8 + "|");
  player->typeText("1234");
  player->keyDown(37, 0);  // left: the caret moves, the text stays
  player->keyUp(37);
  EXPECT_EQ(ask(*player, log, 113), "a" + kZhongUtf8 + "123/a" + kZhongUtf8 + "123/4/_level0.t/4");

  // A press on the dynamic field takes the focus from the input field; typing goes nowhere.
  press(*player, 10, 50);
  player->typeText("z");
  EXPECT_EQ(ask(*player, log, 117), "null/a" + kZhongUtf8 + "123");
}

TEST(PlayerTextInput, ScriptsMakeAFieldAnInputOneAndSetItsLimit) {
  std::string log;
  auto player = inputMovie(log);
  ASSERT_TRUE(player);
  ask(*player, log, 114);
  player->typeText("hello");
  EXPECT_EQ(ask(*player, log, 116), "he/input/2");
  ask(*player, log, 115);
  player->typeText("x");
  EXPECT_EQ(ask(*player, log, 116), "/dynamic/2") << "a dynamic field takes no typing";
}
