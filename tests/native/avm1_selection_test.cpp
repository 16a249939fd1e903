// Selection: the focus as a target path, the selected range of a focused text field, and the
// calls that tell fields and listeners about a change.
#include "avm1_builtins_fixture.h"

namespace avm1test {
namespace {

TEST(Avm1Selection, FocusAndRange) {
  BuiltinsRun r;
  const ClipId field = r.host.add("field");
  r.host.textFields.insert(field);
  r.host.textLength = 5;
  ASSERT_TRUE(r.run("trace(Selection.getFocus()); trace(Selection.getBeginIndex());"
                    "trace(Selection.setFocus(\"field\")); trace(Selection.getFocus()); trace(Selection.getCaretIndex());"
                    "Selection.setSelection(1, 3); trace(Selection.getBeginIndex() + \"-\" + Selection.getEndIndex());"
                    "Selection.setSelection(4, 99); trace(Selection.getBeginIndex() + \"-\" + Selection.getEndIndex());"
                    "trace(Selection.setFocus(\"nothing\")); trace(Selection.getFocus());"
                    "Selection.setFocus(mc); trace(Selection.getFocus()); trace(Selection.getBeginIndex());"
                    "Selection.setFocus(null); trace(Selection.getFocus())"));
  EXPECT_EQ(r.traced(), "null|-1|true|_level0.field|0|1-3|4-5|false|_level0.field|_level0.mc|-1|null");
}

TEST(Avm1Selection, ChangesAreAnnounced) {
  BuiltinsRun r;
  const ClipId field = r.host.add("field");
  r.host.textFields.insert(field);
  ASSERT_TRUE(r.run("field.onSetFocus = function(old) { trace(\"field got it from \" + old); };"
                    "field.onKillFocus = function(next) { trace(\"field lost it to \" + next); };"
                    "l = new Object(); l.onSetFocus = function(a, b) { trace(\"listener \" + a + \" \" + b); };"
                    "Selection.addListener(l); Selection.setFocus(field); Selection.setFocus(field); Selection.setFocus(mc);"
                    "Selection.removeListener(l); Selection.setFocus(null)"));
  EXPECT_EQ(r.traced(),
            "field got it from null|listener null _level0.field|field lost it to _level0.mc|"
            "listener _level0.field _level0.mc");
}

// A focused clip that leaves the stage is no longer the focus.
TEST(Avm1Selection, RemovedFocusIsGone) {
  BuiltinsRun r;
  ASSERT_TRUE(r.run("Selection.setFocus(mc); mc.removeMovieClip(); trace(Selection.getFocus())"));
  EXPECT_EQ(r.traced(), "null");
}

}  // namespace
}  // namespace avm1test
