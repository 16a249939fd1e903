// TextFormat objects and the text field methods that read and apply them, over the host.
#include "avm1_builtins_fixture.h"

namespace avm1test {
namespace {

TEST(Avm1TextFormat, ConstructorTakesTheFieldsInOrder) {
  BuiltinsRun r;
  // Positional arguments fill font, size, color, bold, italic and underline, then url, target,
  // align, leftMargin, rightMargin, indent and leading; anything not given reads null. 0xFF0000
  // traces as 16711680.
  ASSERT_TRUE(r.run("f = new TextFormat(\"Arial\", 12, 0xFF0000, true); trace(f.font); trace(f.size); trace(f.color);"
                    "trace(f.bold); trace(f.italic); trace(f.align);"
                    "g = new TextFormat(null, null, null, null, null, null, \"u\", \"t\", \"center\", 1, 2, 3, 4);"
                    "trace(g.url + g.target + g.align + g.leftMargin + g.rightMargin + g.indent + g.leading)"));
  EXPECT_EQ(r.traced(), "Arial|12|16711680|true|null|null|utcenter1234");
}

TEST(Avm1TextFormat, FieldsApplyAndAnswerTheirFormat) {
  BuiltinsRun r;
  const ClipId field = r.host.add("field");
  r.host.textFields.insert(field);
  ASSERT_TRUE(r.run("f = new TextFormat(); f.size = 20; f.color = 0x123456; f.align = \"RIGHT\"; f.leftMargin = -5;"
                    "field.setTextFormat(f); f2 = new TextFormat(); f2.bold = true; f2.font = \"SimSun\"; field.setTextFormat(0, 2, f2);"
                    "t = field.getTextFormat(); trace(t.size + \" \" + t.color + \" \" + t.align + \" \" + t.leftMargin + \" \" + t.bold + \" \" + t.font);"
                    "trace(t.italic); trace(t.__proto__ == TextFormat.prototype);"
                    "n = new TextFormat(); n.size = 30; field.setNewTextFormat(n); trace(field.getNewTextFormat().size);"
                    "trace(mc.getTextFormat)"));
  // The field's format merges both calls: "RIGHT" reads back as "right", leftMargin -5 reads back
  // as 0, and 0x123456 is 1193046. italic was never set and stays null; mc is not a text field, so
  // it has no getTextFormat.
  EXPECT_EQ(r.traced(), "20 1193046 right 0 true SimSun|null|true|30|undefined");
  // The host's record holds size 30 from setNewTextFormat next to the colour from the first
  // setTextFormat.
  const TextFieldFormat& held = r.host.formats[field];
  EXPECT_EQ(held.size.value_or(0), 30);
  EXPECT_EQ(held.color.value_or(0), 0x123456u);
}

}  // namespace
}  // namespace avm1test
