// The frameless window's modes and chrome: the message hook with a scripted cursor, full
// screen, fold and unfold, always on top, the side pane and the menus' check marks.
#include <windows.h>

#include "form_fixture.h"

namespace {

using testing_support::FormTest;
using testing_support::PumpMessages;

bool IsTopmost(HWND w) { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

RECT WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

class WindowModes : public FormTest {
 protected:
  void SetUp() override {
    CreateForm();
    ShowForm();
  }

  // A message taken from the queue, with the mouse at a point relative to the window's
  // top-left corner; true when the hook kept it from its window.
  bool Feed(UINT message, int x, int y) {
    RECT w = WindowRect(form->Handle());
    services.cursor = POINT{w.left + x, w.top + y};
    MSG msg{};
    msg.message = message;
    // Addressed to no window, so a message the hook lets through changes nothing.
    msg.hwnd = nullptr;
    return ui::Application::Instance().HandleMessage(msg);
  }

  const ui::PopupMenu* LastMenu() const {
    return services.menusOpened.empty() ? nullptr : services.menusOpened.back().menu;
  }
};

TEST_F(WindowModes, RightPressesOpenTheMenuOfTheRegionAtTheCursor) {
  struct Case {
    const char* what;
    int page;  // the side page shown
    int x, y;
    bool handled;
    const ui::PopupMenu* menu;
  };
  const Case cases[] = {
      {"on the movie", 1, 400, 200, true, &form->PopupMenu1},
      {"in the playlist column, list page", 0, 50, 200, true, &form->PopupMenu2},
      {"in the playlist column, search page: swallowed", 1, 50, 200, true, nullptr},
      {"below the column's region: the movie band", 0, 50, 420, true, &form->PopupMenu1},
      {"over the download pane", 0, 600, 40, false, nullptr},
      {"on the top bar", 0, 400, 20, false, nullptr},
      {"on the bottom bar", 0, 400, 490, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.page == 0 ? form->Label12Click() : form->Label13Click();
    services.menusOpened.clear();
    EXPECT_EQ(Feed(WM_RBUTTONDOWN, c.x, c.y), c.handled);
    EXPECT_EQ(LastMenu(), c.menu);
    if (c.menu) {
      // At the cursor's position when the hook ran.
      EXPECT_EQ(services.menusOpened.back().at.x, services.cursor.x);
      EXPECT_EQ(services.menusOpened.back().at.y, services.cursor.y);
    }
  }
  // Other mouse messages pass everywhere.
  services.menusOpened.clear();
  EXPECT_FALSE(Feed(WM_RBUTTONUP, 400, 200));
  EXPECT_FALSE(Feed(WM_LBUTTONDOWN, 400, 200));
  EXPECT_TRUE(services.menusOpened.empty());
}

TEST_F(WindowModes, MovieMenuShowsThePlayLoopAndPaneState) {
  Flash1().playing = false;
  Flash1().loop = true;
  form->N20Click();  // side pane hidden, the check mark left as the pane is
  form->N20->checked = true;
  Feed(WM_RBUTTONDOWN, 400, 200);
  ASSERT_EQ(LastMenu(), &form->PopupMenu1);
  EXPECT_FALSE(form->N1->checked);
  EXPECT_TRUE(form->N2->checked);
  EXPECT_FALSE(form->N20->checked);
}

TEST_F(WindowModes, DoubleClickTogglesFullScreenOnlyWhenUnlocked) {
  const RECT normal = WindowRect(form->Handle());
  // Locked (the default): the movie gets the double-click.
  ASSERT_TRUE(form->N11->checked);
  EXPECT_FALSE(Feed(WM_LBUTTONDBLCLK, 400, 200));
  EXPECT_FALSE(form->N19->checked);

  form->N11Click();
  form->N20Click();  // the side pane hidden before entering
  EXPECT_TRUE(Feed(WM_LBUTTONDBLCLK, 400, 200));
  EXPECT_TRUE(form->N19->checked);
  EXPECT_TRUE(IsZoomed(form->Handle()));
  ASSERT_FALSE(services.cursorMoves.empty());
  EXPECT_EQ(services.cursorMoves.back().x, GetSystemMetrics(SM_CXSCREEN) + 100);
  EXPECT_EQ(services.cursorMoves.back().y, GetSystemMetrics(SM_CYSCREEN) + 100);

  // A double-click in the playlist column is the list's own, even in full screen.
  EXPECT_FALSE(Feed(WM_LBUTTONDBLCLK, 50, 200));
  EXPECT_TRUE(form->N19->checked);

  EXPECT_TRUE(Feed(WM_LBUTTONDBLCLK, 400, 200));
  EXPECT_FALSE(form->N19->checked);
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_TRUE(SameRect(WindowRect(form->Handle()), normal));
  EXPECT_TRUE(form->PageControl1->Visible());
  EXPECT_TRUE(form->N20->checked);
}

TEST_F(WindowModes, FullScreenLeavesOnlyTheMovieAndRestoresTheSavedState) {
  const RECT normal = WindowRect(form->Handle());
  Flash1().calls.clear();
  form->SpeedButton6Click();
  PumpMessages();
  EXPECT_TRUE(form->N19->checked);
  EXPECT_FALSE(form->Panel1->Visible());
  EXPECT_FALSE(form->Panel3->Visible());
  EXPECT_FALSE(form->PageControl1->Visible());
  EXPECT_FALSE(form->N20->checked);
  EXPECT_FALSE(form->Panel2->SingleBorder());
  // The movie area fills the maximised window.
  const RECT full = WindowRect(form->Handle());
  EXPECT_EQ(form->Panel2->Width(), full.right - full.left);
  EXPECT_EQ(form->Panel2->Height(), full.bottom - full.top);
  EXPECT_EQ(Flash1().calls, std::vector<std::string>{"DoVerbShow"});

  // In full screen the right press on the movie opens the movie menu.
  Feed(WM_RBUTTONDOWN, 900, 600);
  EXPECT_EQ(LastMenu(), &form->PopupMenu1);

  form->N19Click();
  PumpMessages();
  EXPECT_TRUE(SameRect(WindowRect(form->Handle()), normal));
  EXPECT_TRUE(form->Panel1->Visible());
  EXPECT_TRUE(form->Panel3->Visible());
  EXPECT_TRUE(form->Panel2->SingleBorder());
  EXPECT_EQ(form->Panel2->Top(), 71);

  // Entered from a maximised window, leaving gives the maximised window back.
  form->SpeedButton8Click();
  ASSERT_TRUE(IsZoomed(form->Handle()));
  form->N19Click();
  form->N19Click();
  EXPECT_TRUE(IsZoomed(form->Handle()));
  form->SpeedButton8Click();
  EXPECT_FALSE(IsZoomed(form->Handle()));
  EXPECT_TRUE(SameRect(WindowRect(form->Handle()), normal));
}

TEST_F(WindowModes, FoldGivesTheSmallTopmostWindowAndUnfoldRestoresIt) {
  const RECT normal = WindowRect(form->Handle());
  const int buttonsLeft = form->Panel11->Left();
  form->N20Click();  // side pane hidden before folding
  Flash1().calls.clear();
  form->Image00Click();
  PumpMessages();
  const RECT folded = WindowRect(form->Handle());
  EXPECT_EQ(folded.right - folded.left, 158);
  EXPECT_EQ(form->ClientSize().cy, 169);
  EXPECT_EQ(folded.left, normal.left);
  EXPECT_EQ(folded.top, normal.top);
  EXPECT_TRUE(IsTopmost(form->Handle()));
  EXPECT_TRUE(form->N25->checked);
  EXPECT_FALSE(form->Image00->Visible());
  EXPECT_TRUE(form->Image11->Visible());
  EXPECT_FALSE(form->Label12->Enabled());
  EXPECT_FALSE(form->Label13->Enabled());
  EXPECT_FALSE(form->Label10->Visible());
  EXPECT_FALSE(form->Label1->Visible());
  EXPECT_FALSE(form->Panel3->Visible());
  EXPECT_EQ(Flash1().calls, std::vector<std::string>{"DoVerbShow"});
  // The window buttons keep their place, outside the narrowed window.
  EXPECT_EQ(form->Panel11->Left(), buttonsLeft);

  // Folded: a right press on the movie opens nothing; the playlist column's region is off.
  services.menusOpened.clear();
  EXPECT_TRUE(Feed(WM_RBUTTONDOWN, 80, 120));
  EXPECT_TRUE(Feed(WM_RBUTTONDOWN, 80, 100));
  EXPECT_TRUE(services.menusOpened.empty());

  form->Image11Click();
  PumpMessages();
  EXPECT_TRUE(SameRect(WindowRect(form->Handle()), normal));
  EXPECT_FALSE(IsTopmost(form->Handle()));
  EXPECT_FALSE(form->N25->checked);
  EXPECT_TRUE(form->Image00->Visible());
  EXPECT_FALSE(form->Image11->Visible());
  EXPECT_TRUE(form->Label12->Enabled());
  EXPECT_TRUE(form->PageControl1->Visible());
  EXPECT_TRUE(form->Panel3->Visible());
  EXPECT_TRUE(form->Label10->Visible());
  EXPECT_EQ(form->Panel11->Left(), buttonsLeft);
}

TEST_F(WindowModes, UnfoldLeavesTheTopmostBandEvenWhenOnTopBefore) {
  form->N25Click();
  ASSERT_TRUE(IsTopmost(form->Handle()));
  form->Image00Click();
  EXPECT_TRUE(IsTopmost(form->Handle()));
  form->Image11Click();
  EXPECT_FALSE(IsTopmost(form->Handle()));
  EXPECT_FALSE(form->N25->checked);
}

TEST_F(WindowModes, TogglesAndTabLabels) {
  const RECT before = WindowRect(form->Handle());
  form->N25Click();
  EXPECT_TRUE(form->N25->checked);
  EXPECT_TRUE(IsTopmost(form->Handle()));
  form->N25Click();
  EXPECT_FALSE(IsTopmost(form->Handle()));
  // Neither moved nor resized.
  EXPECT_TRUE(SameRect(WindowRect(form->Handle()), before));

  Flash1().calls.clear();
  form->N20Click();
  EXPECT_FALSE(form->PageControl1->Visible());
  EXPECT_FALSE(form->N20->checked);
  form->SpeedButton10Click();
  EXPECT_TRUE(form->PageControl1->Visible());
  EXPECT_TRUE(form->N20->checked);
  EXPECT_EQ(Flash1().calls, (std::vector<std::string>{"DoVerbShow", "DoVerbShow"}));

  form->N11Click();
  EXPECT_FALSE(form->N11->checked);
  form->N11Click();
  EXPECT_TRUE(form->N11->checked);

  form->Label12Click();
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(form->Label12->GetFont().color, RGB(0, 0, 0xFF));
  EXPECT_EQ(form->Label13->GetFont().color, RGB(0, 0x80, 0));
  form->Label13Click();
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
  EXPECT_EQ(form->Label13->GetFont().color, RGB(0, 0, 0xFF));
  EXPECT_EQ(form->Label12->GetFont().color, RGB(0, 0x80, 0));

  flash2().calls.clear();
  form->SpeedButton7Click();
  EXPECT_TRUE(IsIconic(form->Handle()));
  ShowWindow(form->Handle(), SW_RESTORE);
  PumpMessages();
  EXPECT_FALSE(flash2().calls.empty());  // every resize asks the preview to show itself
}

TEST_F(WindowModes, MenuItemsOfTheChromeAreWired) {
  // Chosen from the movie menu as the user would, through the hook.
  struct Case {
    const char* item;
    bool (*check)(TcflashForm&);
  };
  const Case cases[] = {
      {"N25", [](TcflashForm& f) { return IsTopmost(f.Handle()); }},
      {"N20", [](TcflashForm& f) { return !f.PageControl1->Visible(); }},
      {"N11", [](TcflashForm& f) { return !f.N11->checked; }},
      {"N19", [](TcflashForm& f) { return f.N19->checked && IsZoomed(f.Handle()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    services.menuChoice = c.item;
    Feed(WM_RBUTTONDOWN, 400, 200);
    EXPECT_TRUE(c.check(*form));
  }
}

TEST_F(WindowModes, HookIsInertWhileTheEditorIsOpen) {
  form->N11Click();
  form->editorOpen = true;
  EXPECT_FALSE(Feed(WM_RBUTTONDOWN, 400, 200));
  EXPECT_FALSE(Feed(WM_LBUTTONDBLCLK, 400, 200));
  EXPECT_FALSE(Feed(WM_RBUTTONDOWN, 50, 200));
  EXPECT_TRUE(services.menusOpened.empty());
  EXPECT_FALSE(form->N19->checked);
  form->editorOpen = false;
}

}  // namespace
