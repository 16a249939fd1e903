// Deleting and tidying entries, and the playlist editor: through the services seam, and with
// the editor's own modal loop fed by posted messages.
#include <windows.h>
#include <commctrl.h>

#include "form_fixture.h"
#include "playlist/editUnit.h"
#include "ui/tooltips.h"
#include "ui/wide_text.h"

namespace {

using testing_support::FormTest;
using testing_support::PumpMessages;
using Entries = std::vector<std::string>;

constexpr char kWeb[] = "http://example.com/a.swf";

class PlaylistEditing : public FormTest {
 protected:
  void SetUp() override {
    CreateForm();
    folder.Write("here.swf", testing_support::MakeMovieBytes(2));
    folder.Write("other.swf", testing_support::MakeMovieBytes(2));
    here = folder.File("here.swf");
    other = folder.File("other.swf");
    missing = folder.File("gone.swf");
  }

  bool PreviewLoaded(const std::string& entry) {
    for (const std::string& call : flash2().calls)
      if (call == "SetMovie " + entry) return true;
    return false;
  }

  std::string here, other, missing;
};

TEST_F(PlaylistEditing, DeletingAWebAddressOrMissingFileAsksNothing) {
  SetPlaylist({kWeb, missing, here});
  for (const std::string& entry : {std::string(kWeb), missing}) {
    SCOPED_TRACE(entry);
    form->playlist.Select(0);
    flash2().calls.clear();
    Flash1().calls.clear();
    form->N29Click();
    EXPECT_TRUE(services.messages.empty());
    // The entry now at the same index is selected and previewed; the main player is untouched.
    EXPECT_EQ(form->playlist.Selected(), 0);
    EXPECT_TRUE(PreviewLoaded(form->playlist.Entry(0)));
    EXPECT_TRUE(Flash1().calls.empty());
  }
  EXPECT_EQ(Playlist(), Entries{here});
  EXPECT_TRUE(folder.Exists("here.swf"));
}

TEST_F(PlaylistEditing, DeletingAFileAsksAndDeletesItOnlyOnOk) {
  SetPlaylist({here, kWeb});
  form->playlist.Select(0);
  services.messageAnswers = {IDCANCEL};
  form->N29Click();
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].text, "确认要删除吗？");
  EXPECT_EQ(services.messages[0].caption, "提示");
  EXPECT_EQ(services.messages[0].flags & MB_TYPEMASK, static_cast<unsigned>(MB_OKCANCEL));
  EXPECT_EQ(Playlist(), (Entries{here, kWeb}));
  EXPECT_TRUE(folder.Exists("here.swf"));

  services.messageAnswers = {IDOK};
  form->N29Click();
  EXPECT_EQ(Playlist(), Entries{kWeb});
  EXPECT_FALSE(folder.Exists("here.swf"));
}

TEST_F(PlaylistEditing, AReadOnlyFileStaysWhileItsEntryGoes) {
  SetPlaylist({here});
  ASSERT_TRUE(SetFileAttributesA(here.c_str(), FILE_ATTRIBUTE_READONLY));
  form->playlist.Select(0);
  form->N29Click();
  EXPECT_EQ(services.messages.size(), 1u);
  EXPECT_TRUE(Playlist().empty());
  EXPECT_TRUE(folder.Exists("here.swf"));
  SetFileAttributesA(here.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(PlaylistEditing, DeletingTheLastOrOnlyEntry) {
  SetPlaylist({kWeb, "http://b/", "http://c/"});
  form->playlist.Select(2);
  flash2().calls.clear();
  form->N29Click();
  EXPECT_EQ(form->playlist.Selected(), 1);
  EXPECT_TRUE(PreviewLoaded("http://b/"));

  SetPlaylist({kWeb});
  form->playlist.Select(0);
  flash2().calls.clear();
  form->N29Click();
  EXPECT_TRUE(Playlist().empty());
  EXPECT_EQ(form->playlist.Selected(), -1);
  EXPECT_TRUE(flash2().calls.empty());

  // Nothing selected, or nothing listed: nothing happens.
  SetPlaylist({kWeb});
  form->N29Click();
  EXPECT_EQ(Playlist(), Entries{kWeb});
  SetPlaylist({});
  form->N29Click();
  EXPECT_TRUE(services.messages.empty());
}

TEST_F(PlaylistEditing, RemovingAddressesAndTidyingLocalEntries) {
  const Entries mixed{kWeb, here, missing, "HTTPS://EXAMPLE.COM/B.SWF", "file://nowhere/c.swf", other};
  SetPlaylist(mixed);
  flash2().calls.clear();
  form->N10Click();
  EXPECT_EQ(Playlist(), (Entries{here, other}));

  SetPlaylist(mixed);
  form->N33Click();
  EXPECT_EQ(Playlist(), (Entries{kWeb, here, "HTTPS://EXAMPLE.COM/B.SWF", "file://nowhere/c.swf", other}));
  // No question, no preview, nothing played.
  EXPECT_TRUE(services.messages.empty());
  EXPECT_TRUE(flash2().calls.empty());
  EXPECT_TRUE(Flash1().calls.empty());
}

TEST_F(PlaylistEditing, EditorShowsTheListAndItsOkReplacesTheEntries) {
  SetPlaylist({kWeb, here});
  form->Edit1->SetText("HTTP://B/");
  bool openDuringEdit = false;
  services.onModal = [&](ui::Form& dialog) {
    auto& editor = static_cast<TForm1&>(dialog);
    openDuringEdit = form->editorOpen;
    EXPECT_EQ(editor.Caption(), "编辑播放列表");
    EXPECT_EQ(editor.ClientSize().cx, 555);
    EXPECT_EQ(editor.ClientSize().cy, 382);
    EXPECT_EQ(GetWindow(editor.Handle(), GW_OWNER), form->Handle());
    EXPECT_TRUE(GetWindowLongW(editor.Handle(), GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(editor.Memo1->WideText(), ui::ToWide(std::string(kWeb) + "\r\n" + here));
    EXPECT_EQ(editor.Button1->Caption(), "确定");
    EXPECT_EQ(editor.Button2->Caption(), "取消");
    // "全部清除" is bound to nothing: the text stays and the dialog stays open.
    SendMessageW(editor.Button3->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(editor.Memo1->WideText(), ui::ToWide(std::string(kWeb) + "\r\n" + here));
    EXPECT_EQ(editor.ModalResult(), 0);
    editor.Memo1->SetWideText(L"http://b/\r\nhttp://b/\r\n\r\n  c.swf\r\n");
    return ui::kModalOk;
  };
  flash2().calls.clear();
  form->N14Click();
  EXPECT_TRUE(openDuringEdit);
  EXPECT_FALSE(form->editorOpen);
  EXPECT_EQ(Playlist(), (Entries{"http://b/", "http://b/", "", "  c.swf"}));
  // The address box's entry is selected again, and nothing is previewed or played.
  EXPECT_EQ(form->playlist.Selected(), 0);
  EXPECT_TRUE(flash2().calls.empty());
}

TEST_F(PlaylistEditing, CancelKeepsTheListAndEveryRoadOpensTheSameEditor) {
  SetPlaylist({kWeb, here});
  std::vector<std::string> captions;
  services.onModal = [&](ui::Form& dialog) {
    captions.push_back(dialog.Caption());
    static_cast<TForm1&>(dialog).Memo1->SetWideText(L"changed");
    return ui::kModalCancel;
  };
  form->N14Click();
  form->flash7Click();
  form->SpeedButton3Click();
  services.menuChoice = "flash7";
  services.cursor = form->ScreenOrigin();
  form->Label12Click();
  services.cursor.x += 50;
  services.cursor.y += 200;
  MSG msg{};
  msg.message = WM_RBUTTONDOWN;
  ui::Application::Instance().HandleMessage(msg);  // the list menu's "定义有效flash..."
  EXPECT_EQ(captions, Entries(4, "编辑播放列表"));
  EXPECT_EQ(Playlist(), (Entries{kWeb, here}));
  EXPECT_FALSE(form->editorOpen);
}

TEST_F(PlaylistEditing, LinesTheCodePageCannotShowComeBackByteForByte) {
  const std::string odd = "C:\\\x81\x30.swf";  // a lead byte with a trail the code page has no pair for
  SetPlaylist({odd, kWeb});
  services.onModal = [](ui::Form&) { return ui::kModalOk; };
  form->N14Click();
  EXPECT_EQ(Playlist(), (Entries{odd, kWeb}));
}

// Entries whose invalid bytes show as the same text, and an entry that is that text: an
// untouched OK gives each its own bytes back.
TEST_F(PlaylistEditing, ByteTwinsKeepTheirOwnBytes) {
  const std::string twinA = "C:\\\x81\x30.swf", twinB = "C:\\\x82\x30.swf";
  const std::string plain = ui::FromWide(ui::ToWide(twinA));
  ASSERT_EQ(ui::ToWide(twinB), ui::ToWide(twinA));
  ASSERT_NE(plain, twinA);
  ASSERT_NE(plain, twinB);
  ASSERT_EQ(ui::ToWide(plain), ui::ToWide(twinA));
  const Entries twins{plain, twinA, kWeb, twinB, twinA};
  SetPlaylist(twins);
  services.onModal = [](ui::Form&) { return ui::kModalOk; };
  form->N14Click();
  EXPECT_EQ(Playlist(), twins);

  // A line added above them moves every line down; each still keeps its bytes.
  services.onModal = [](ui::Form& dialog) {
    auto& memo = *static_cast<TForm1&>(dialog).Memo1;
    memo.SetWideText(L"http://new/\r\n" + memo.WideText());
    return ui::kModalOk;
  };
  form->N14Click();
  Entries expected{"http://new/"};
  expected.insert(expected.end(), twins.begin(), twins.end());
  EXPECT_EQ(Playlist(), expected);
}

// The editor's own modal loop, fed by messages posted before it starts.
class EditorModalLoop : public PlaylistEditing {
 protected:
  // Opens the editor for real; `post` queues what the user does in it.
  void OpenEditor(const std::function<void(TForm1&)>& post) {
    services.onModal = [&](ui::Form& dialog) {
      post(static_cast<TForm1&>(dialog));
      return dialog.ShowModal();
    };
    form->N14Click();
  }

  void ExpectMainWindowStillRuns() {
    MSG quit;
    EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EXPECT_FALSE(form->editorOpen);
    // The main window's hints are still there for its buttons.
    ui::Tooltips* tips = form->FormTooltips();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(ui::Tooltips::Active());
    TTHITTESTINFOW hit{};
    hit.hwnd = form->SpeedButton3->HostWindow();
    hit.pt = POINT{form->SpeedButton3->Left() + 5, form->SpeedButton3->Top() + 5};
    hit.ti.cbSize = sizeof hit.ti;
    wchar_t text[128] = {};
    hit.ti.lpszText = text;
    ASSERT_TRUE(SendMessageW(tips->Window(), TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
    SendMessageW(tips->Window(), TTM_GETTEXTW, 0, reinterpret_cast<LPARAM>(&hit.ti));
    EXPECT_EQ(ui::FromWide(text), "编辑播放列表，定义有效flash");
  }
};

TEST_F(EditorModalLoop, TypedTextConfirmedWithOk) {
  SetPlaylist({kWeb});
  ShowForm();
  OpenEditor([](TForm1& editor) {
    HWND memo = editor.Memo1->Handle();
    PostMessageW(memo, EM_SETSEL, 1000, 1000);
    for (wchar_t c : std::wstring(L"\rnew.swf")) PostMessageW(memo, WM_CHAR, c, 0);
    PostMessageW(editor.Button1->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(Playlist(), (Entries{kWeb, "new.swf"}));
  ExpectMainWindowStillRuns();
}

// Thousands of entries: far more text than an edit box takes by default. Select all, cut and
// paste back, as the dialog's label suggests, then a typed line: every entry comes back, the
// byte twins among them with their own bytes.
TEST_F(EditorModalLoop, CuttingAndPastingBackThousandsOfEntriesKeepsEveryOne) {
  Entries many;
  for (int i = 0; i < 2000; ++i) many.push_back("C:\\movies\\collection\\movie number " + std::to_string(i) + ".swf");
  many[5] = "C:\\\x81\x30.swf";
  many[1000] = "C:\\\x82\x30.swf";
  many[1999] = ui::FromWide(ui::ToWide(many[5]));
  ASSERT_EQ(ui::ToWide(many[1999]), ui::ToWide(many[5]));
  SetPlaylist(many);
  ShowForm();
  services.messages.clear();  // the first start's question
  size_t limit = 0;
  OpenEditor([&](TForm1& editor) {
    limit = editor.Memo1->TextLimit();
    HWND memo = editor.Memo1->Handle();
    PostMessageW(memo, EM_SETSEL, 0, -1);
    PostMessageW(memo, WM_CUT, 0, 0);
    PostMessageW(memo, WM_PASTE, 0, 0);
    PostMessageW(memo, EM_SETSEL, 1 << 30, 1 << 30);  // the caret to the end
    for (wchar_t c : std::wstring(L"\rnew.swf")) PostMessageW(memo, WM_CHAR, c, 0);
    PostMessageW(editor.Button1->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_GE(limit, 100000u * 262u);  // 100,000 entries of 260 bytes, with their line breaks
  Entries expected = many;
  expected.push_back("new.swf");
  EXPECT_EQ(Playlist(), expected);
  EXPECT_TRUE(services.messages.empty());
  ExpectMainWindowStillRuns();
}

// A paste the box cannot take whole is refused with a message, not cut short.
TEST_F(EditorModalLoop, APasteThatDoesNotFitIsRefusedAloud) {
  SetPlaylist({kWeb});
  ShowForm();
  services.messages.clear();  // the first start's question
  const std::wstring pasted(200, L'x');
  OpenEditor([&](TForm1& editor) {
    ASSERT_TRUE(editor.Memo1->SetTextLimit(100));
    ASSERT_TRUE(OpenClipboard(editor.Handle()));
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (pasted.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(data), pasted.c_str(), (pasted.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
    HWND memo = editor.Memo1->Handle();
    PostMessageW(memo, EM_SETSEL, 1 << 30, 1 << 30);  // the caret to the end
    PostMessageW(memo, WM_PASTE, 0, 0);
    PostMessageW(memo, WM_CHAR, L'!', 0);
    PostMessageW(editor.Button1->Handle(), BM_CLICK, 0, 0);
  });
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].caption, "提示");
  EXPECT_EQ(Playlist(), Entries{std::string(kWeb) + "!"});
}

TEST_F(EditorModalLoop, CancelAndTheCloseBoxKeepTheList) {
  SetPlaylist({kWeb});
  ShowForm();
  OpenEditor([](TForm1& editor) {
    PostMessageW(editor.Memo1->Handle(), WM_CHAR, L'x', 0);
    PostMessageW(editor.Button2->Handle(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(Playlist(), Entries{kWeb});
  ExpectMainWindowStillRuns();
  OpenEditor([](TForm1& editor) {
    PostMessageW(editor.Memo1->Handle(), WM_CHAR, L'x', 0);
    PostMessageW(editor.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(Playlist(), Entries{kWeb});
  ExpectMainWindowStillRuns();
}

}  // namespace
