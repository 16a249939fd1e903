// Movies added by the open dialog and by drops fed to the form's real drop target with data
// objects of the test's own.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "form_fixture.h"
#include "test_data_object.h"
#include "ui/wide_text.h"

using namespace testing_support;

namespace {

using Entries = std::vector<std::string>;

class AddingTest : public FormTest {
 protected:
  void SetUp() override {
    CreateForm();
    for (const char* name : {"a.swf", "b.swf", "c.swf", "old.swf"}) folder.Write(name, MakeMovieBytes(3));
  }
  std::string F(const std::string& name) const { return folder.File(name); }

  // A whole drag over Panel4: enter with the keys and offered effects, then drop.
  DWORD Drag(TestDataObject& data, DWORD keys = MK_LBUTTON, DWORD offered = DROPEFFECT_COPY | DROPEFFECT_LINK) {
    POINT p{10, 10};
    ClientToScreen(form->Panel4->Handle(), &p);
    POINTL at{p.x, p.y};
    DWORD effect = offered;
    EXPECT_EQ(form->DropAllTarget1->DragEnter(&data, keys, at, &effect), S_OK);
    enterEffect = effect;
    effect = offered;
    lastResult = form->DropAllTarget1->Drop(&data, keys, at, &effect);
    return effect;
  }
  DWORD enterEffect = 0;
  HRESULT lastResult = S_OK;
};

TEST_F(AddingTest, OpenDialogAsksWithItsSettingsAndThePresetFromTheAddressBox) {
  form->Edit1->SetText(F("a.swf"));
  form->sp5Click();
  form->Edit1->SetText("http://x.example/not-a-file.swf");
  form->N16Click();
  ASSERT_EQ(services.dialogs.size(), 2u);
  const app::FileDialogRequest& r = services.dialogs[0];
  EXPECT_EQ(r.title, "打开flash文件");
  EXPECT_EQ(r.filter, "flash文件|*.swf");
  EXPECT_EQ(r.defaultExt, "swf");
  EXPECT_EQ(r.initialDir, form->exeDir);
  EXPECT_EQ(r.options, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST |
                                          OFN_FILEMUSTEXIST | OFN_ENABLESIZING));
  EXPECT_EQ(r.fileName, F("a.swf"));
  // An address that names no file leaves the preset as it was.
  EXPECT_EQ(services.dialogs[1].fileName, F("a.swf"));
}

TEST_F(AddingTest, ChosenFilesMoveToTheEndInTheDialogsOrderAndTheFirstPlays) {
  SetPlaylist({"http://top/", F("b.swf"), F("OLD.SWF"), "http://bottom/"});
  services.openFilesAnswer = Entries{F("a.swf"), F("b.swf"), F("old.swf")};
  form->sp5Click();
  EXPECT_EQ(Playlist(), (Entries{"http://top/", "http://bottom/", F("a.swf"), F("b.swf"), F("old.swf")}));
  EXPECT_EQ(form->playlist.Selected(), 2);
  EXPECT_EQ(Flash1().movie, F("a.swf"));
  EXPECT_EQ(flash2().movie, F("a.swf"));
  EXPECT_TRUE(form->sp1->Down());
}

// More names than the first answer buffer holds: the dialog answers "too small" and is shown
// again with room enough, and every chosen file joins the list.
TEST_F(AddingTest, AnOverlongSelectionIsAskedForAgainWithRoomEnough) {
  Entries chosen;
  for (int i = 0; i < 3000; ++i) chosen.push_back(F("movie number " + std::to_string(10000 + i) + " of many.swf"));
  SetPlaylist({"http://x/", chosen[1]});
  services.openFilesAnswer = chosen;
  form->sp5Click();
  ASSERT_EQ(services.dialogs.size(), 2u);
  EXPECT_EQ(services.dialogs[1].title, services.dialogs[0].title);
  Entries expected{"http://x/"};
  expected.insert(expected.end(), chosen.begin(), chosen.end());
  EXPECT_EQ(Playlist(), expected);
  EXPECT_EQ(form->playlist.Selected(), 1);
}

TEST_F(AddingTest, CancellingTheDialogChangesNothingAndKeepsTheMoviePlaying) {
  SetPlaylist({F("b.swf")});
  Flash1().playing = true;
  form->sp1->SetDown(true);
  services.openFilesAnswer.reset();
  form->sp5Click();
  EXPECT_EQ(Playlist(), Entries{F("b.swf")});
  EXPECT_TRUE(Flash1().playing);
  EXPECT_TRUE(form->sp1->Down());
  EXPECT_EQ(std::count(Flash1().calls.begin(), Flash1().calls.end(), "Stop"), 0);
}

TEST_F(AddingTest, DroppedFilesAreAppendedOrReusedFoldersSkippedAndTheLastPlays) {
  CreateDirectoryA(F("folder").c_str(), nullptr);
  struct Case {
    const char* what;
    Entries before, dropped, after;
    std::string played;  // empty: nothing played
  };
  const Case cases[] = {
      {"two new files", {"http://x/"}, {F("a.swf"), F("b.swf")}, {"http://x/", F("a.swf"), F("b.swf")}, F("b.swf")},
      {"both listed", {F("A.SWF"), F("b.swf"), "http://x/"}, {F("b.swf"), F("a.swf")},
       {F("A.SWF"), F("b.swf"), "http://x/"}, F("A.SWF")},
      {"folder then file", {}, {F("folder"), F("c.swf")}, {F("c.swf")}, F("c.swf")},
      {"file then folder", {}, {F("c.swf"), F("folder")}, {F("c.swf")}, F("c.swf")},
      {"folders only", {"http://x/"}, {F("folder")}, {"http://x/"}, ""},
  };
  for (const auto& c : cases) {
    SetPlaylist(c.before);
    Flash1().movie.clear();
    Flash1().playing = true;
    TestDataObject data;
    data.Add(CF_HDROP, FileDropBlock(c.dropped));
    EXPECT_EQ(Drag(data), static_cast<DWORD>(DROPEFFECT_COPY)) << c.what;
    EXPECT_EQ(Playlist(), c.after) << c.what;
    EXPECT_EQ(Flash1().movie, c.played) << c.what;
    if (c.played.empty()) {
      EXPECT_FALSE(Flash1().playing) << c.what;  // the main player is stopped all the same
      EXPECT_FALSE(form->sp1->Down()) << c.what;
    }
    // The results are gone once the drop handler has returned, and nothing is held.
    EXPECT_TRUE(form->DropAllTarget1->DroppedFiles.empty()) << c.what;
    EXPECT_EQ(data.refs, 1) << c.what;
  }
  RemoveDirectoryA(F("folder").c_str());
}

// Thousands of files dropped onto thousands of entries: each new one joins once, in the
// dropped order, listed ones stay where they stand, and the last plays. (That the work grows
// like n log n, not n times the list, is counted natively: AddingManyFiles.)
TEST_F(AddingTest, ThousandsOfDroppedFilesJoinInOneGo) {
  Entries listed, dropped;
  for (int i = 0; i < 2000; ++i) listed.push_back("C:\\list\\" + std::to_string(i) + ".swf");
  for (int i = 0; i < 3000; ++i) dropped.push_back("C:\\LIST\\" + std::to_string(1000 + i) + ".SWF");
  SetPlaylist(listed);
  TestDataObject data;
  data.Add(CF_HDROP, FileDropBlock(dropped));
  Drag(data);
  Entries expected = listed;
  expected.insert(expected.end(), dropped.begin() + 1000, dropped.end());
  EXPECT_EQ(Playlist(), expected);
  EXPECT_EQ(SendMessageW(form->ListBox1->Handle(), LB_GETCOUNT, 0, 0), 4000);
  EXPECT_EQ(form->playlist.Selected(), 3999);
}

TEST_F(AddingTest, WidePathsKeepTheirCharactersOrAreRefused) {
  folder.Write("\xd6\xd0.swf", MakeMovieBytes(2));  // 中.swf
  std::wstring dir = ui::ToWide(folder.Path());
  TestDataObject data;
  // U+4E2D is in code page 936; U+00C0 has only the look-alike "A" there; U+0E01 (Thai) has none.
  data.Add(CF_HDROP, WideFileDropBlock({dir + L"\u4e2d.swf", dir + L"\u00c0.swf", dir + L"\u0e01.swf"}));
  Drag(data);
  EXPECT_EQ(Playlist(), Entries{F("\xd6\xd0.swf")});
  EXPECT_EQ(Flash1().movie, F("\xd6\xd0.swf"));
}

TEST_F(AddingTest, LinkAndTextDropsAppendOrReuseAndPlay) {
  struct Case {
    const char* what;
    const char* format;  // nullptr: plain text
    std::string bytes;
    Entries before, after;
    std::string played;
  };
  const Case cases[] = {
      {"new link", "UniformResourceLocator", std::string("http://n.example/m.swf\0", 23), {F("a.swf")},
       {F("a.swf"), "http://n.example/m.swf"}, "http://n.example/m.swf"},
      {"listed link", "UniformResourceLocator", "HTTP://L.example/m.swf", {"http://l.example/m.swf", F("a.swf")},
       {"http://l.example/m.swf", F("a.swf")}, "http://l.example/m.swf"},
      {"text", nullptr, "http://t.example/x.swf", {}, {"http://t.example/x.swf"}, "http://t.example/x.swf"},
      {"shortcut contents", "FileContents", "[InternetShortcut]\r\nURL=http://s.example/y.swf\r\n", {},
       {"http://s.example/y.swf"}, "http://s.example/y.swf"},
      {"empty text", nullptr, std::string("\0", 1), {"http://k/"}, {"http://k/"}, ""},
  };
  for (const auto& c : cases) {
    SetPlaylist(c.before);
    Flash1().movie.clear();
    TestDataObject data;
    if (c.format) data.Add(c.format, c.bytes, std::string(c.format) == "FileContents" ? 0 : -1);
    else data.Add(CF_TEXT, c.bytes);
    DWORD effect = Drag(data);
    EXPECT_EQ(Playlist(), c.after) << c.what;
    EXPECT_EQ(Flash1().movie, c.played) << c.what;
    if (!c.played.empty()) {
      EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY)) << c.what;
    }
    EXPECT_TRUE(form->DropAllTarget1->DroppedAddress.empty()) << c.what;
  }
}

TEST_F(AddingTest, ShortcutFileGivesItsAddressAndTitleWhenOnlyTheFileDropCanBeRead) {
  folder.Write("My Page.url", "[Other]\r\nURL=http://wrong/\r\n[InternetShortcut]\r\nurl=http://u.example/z.swf\r\n");
  TestDataObject data;
  data.queryAnswersNo = true;  // the file list is listed but not offered as such
  data.Add(CF_HDROP, FileDropBlock({F("My Page.url")}));
  std::string title, address;
  form->DropAllTarget1->OnDrop = [&](TDropTarget&, TShiftState, POINT, DWORD&) {
    title = form->DropAllTarget1->DroppedTitle;
    address = form->DropAllTarget1->DroppedAddress;
  };
  Drag(data);
  EXPECT_EQ(address, "http://u.example/z.swf");
  EXPECT_EQ(title, "My Page");
}

TEST_F(AddingTest, GroupDescriptorNamesTheLinkAndFileNameMapsComeWithFiles) {
  TestDataObject link;
  link.Add("UniformResourceLocator", "http://g.example/");
  std::string descriptor(4 + 332, '\0');
  descriptor[0] = 1;
  std::string name = "Title Here.url";
  descriptor.replace(4 + 72, name.size(), name);
  link.Add("FileGroupDescriptor", descriptor);
  TestDataObject files;
  files.Add(CF_HDROP, FileDropBlock({F("a.swf")}));
  std::wstring map = L"mapped.swf";
  files.Add("FileNameMapW", std::string(reinterpret_cast<const char*>(map.c_str()), (map.size() + 2) * 2));
  std::vector<std::string> seen;
  form->DropAllTarget1->OnDrop = [&](TDropTarget&, TShiftState, POINT, DWORD&) {
    auto& t = *form->DropAllTarget1;
    seen.push_back(t.DroppedTitle + "|" + (t.FileMap.empty() ? "" : t.FileMap[0]) + "|" + (t.LinkDrop ? "link" : "files"));
  };
  Drag(link);
  Drag(files);
  EXPECT_EQ(seen, (Entries{"Title Here||link", "|mapped.swf|files"}));
}

TEST_F(AddingTest, EffectFollowsKeysAndAllowedTypesAndAMoveOnlySourceIsRefused) {
  struct Case {
    DWORD keys, offered, effect;
  };
  const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  const Case cases[] = {
      {0, all, DROPEFFECT_COPY},
      {MK_SHIFT, all, DROPEFFECT_COPY},
      {MK_SHIFT | MK_CONTROL, all, DROPEFFECT_LINK},
      {MK_CONTROL, all, DROPEFFECT_COPY},
      {0, DROPEFFECT_MOVE, DROPEFFECT_NONE},
      {0, DROPEFFECT_LINK, DROPEFFECT_LINK},
  };
  for (const auto& c : cases) {
    SetPlaylist({});
    TestDataObject data;
    data.Add("UniformResourceLocator", "http://e.example/");
    DWORD effect = Drag(data, c.keys, c.offered);
    EXPECT_EQ(enterEffect, c.effect) << c.keys << " " << c.offered;
    EXPECT_EQ(effect, c.effect) << c.keys << " " << c.offered;
  }
}

TEST_F(AddingTest, DragsWithoutAcceptableFormatsOrReadableDataAreRefusedOrEmpty) {
  // Only a format the target does not take: refused on entry, the drop has nothing held.
  TestDataObject html;
  html.Add("Html Format", "<a href=x>");
  EXPECT_EQ(Drag(html), static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(enterEffect, static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(html.refs, 1);
  // A file list that reads as nothing: the data was read on entry, so the drop still reaches
  // the handler, with empty results; it stops the player and adds nothing.
  SetPlaylist({"http://k/"});
  Flash1().playing = true;
  TestDataObject broken;
  broken.Add(CF_HDROP, std::string("\x90\0\0\0", 4));
  int drops = 0;
  form->DropAllTarget1->OnDrop = [&](TDropTarget& s, TShiftState sh, POINT p, DWORD& e) {
    ++drops;
    EXPECT_TRUE(form->DropAllTarget1->DroppedFiles.empty());
    form->DropAllTarget1Drop(s, sh, p, e);
  };
  Drag(broken);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(Playlist(), Entries{"http://k/"});
  EXPECT_FALSE(Flash1().playing);
}

TEST_F(AddingTest, AFailingDropHandlerEndsOnlyThatDrop) {
  form->DropAllTarget1->OnDrop = [](TDropTarget&, TShiftState, POINT, DWORD&) { throw std::bad_alloc(); };
  TestDataObject data;
  data.Add(CF_HDROP, FileDropBlock({F("a.swf")}));
  EXPECT_EQ(Drag(data), static_cast<DWORD>(DROPEFFECT_NONE));
  EXPECT_EQ(lastResult, E_UNEXPECTED);
  EXPECT_TRUE(form->DropAllTarget1->DroppedFiles.empty());
  EXPECT_EQ(data.refs, 1);
}

TEST_F(AddingTest, RegistrationRefusedByTheSystemRaisesTheNamedError) {
  // Panel4 already has the form's drop target.
  TDropAllTarget second;
  try {
    second.Register(form->Panel4.get(), "Panel4");
    FAIL() << "registered twice";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to Register Panel4");
  }
  // Another control registers, moves and lets go without complaint.
  second.Register(form->Panel2.get(), "Panel2");
  EXPECT_TRUE(second.Registered());
  second.Register(form->Panel12.get(), "Panel12");
  EXPECT_EQ(second.Target(), form->Panel12.get());
  EXPECT_EQ(RegisterDragDrop(form->Panel2->Handle(), &second), S_OK);  // Panel2 was let go
  RevokeDragDrop(form->Panel2->Handle());
  second.Unregister();
  EXPECT_FALSE(second.Registered());
}

}  // namespace
