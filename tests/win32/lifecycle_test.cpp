// The main form's start, first show and close, with the settings and playlist files.
#include <windows.h>

#include "form_fixture.h"

using namespace testing_support;

namespace {

constexpr std::uint32_t kWindowGreenRgb = 0xC0DCC0;

std::string Ini(const TempFolder& folder, const char* section, const char* key) {
  char value[256] = "<missing>";
  GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, folder.File("tlflash.ini").c_str());
  return value;
}

void WriteIni(const TempFolder& folder, const char* section, const char* key, const char* value) {
  WritePrivateProfileStringA(section, key, value, folder.File("tlflash.ini").c_str());
}

}  // namespace

class Lifecycle : public FormTest {};

TEST_F(Lifecycle, FirstStartAsksAndCloseWritesDefaults) {
  services.messageAnswers = {IDCANCEL};
  CreateForm();
  ShowForm();
  ASSERT_EQ(services.messages.size(), 2u);
  EXPECT_EQ(services.messages[0].text, "这是你第一次运行本程序，是否设置双击flash文件时启动本播放器？");
  EXPECT_EQ(services.messages[0].caption, "提示");
  EXPECT_EQ(services.messages[0].flags & 0xF, static_cast<unsigned>(MB_OKCANCEL));
  EXPECT_EQ(services.messages[1].text, "稍后你仍然可以通过在播放主窗口中点击右键的菜单中高级选项来设置此项功能。");
  EXPECT_EQ(services.messages[1].flags & 0xF, static_cast<unsigned>(MB_OK));
  EXPECT_EQ(Flash1().backgroundColor, kWindowGreenRgb);
  EXPECT_EQ(flash2().backgroundColor, kWindowGreenRgb);
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
  EXPECT_EQ(form->Edit1->Text(), "");  // no demo.swf beside the program

  ASSERT_TRUE(form->FormClose());
  EXPECT_EQ(Ini(folder, "preview", "play"), "0");
  EXPECT_EQ(Ini(folder, "run", "first"), "0");
  EXPECT_EQ(Ini(folder, "filename", "last"), "");
  EXPECT_EQ(Ini(folder, "config", "disableclick"), "1");
  EXPECT_EQ(Ini(folder, "config", "xx"), "-999");
  EXPECT_EQ(Ini(folder, "config", "yy"), "-999");
  EXPECT_EQ(Ini(folder, "config", "cc"), "0");
  ASSERT_TRUE(folder.Exists("zarozoz2.ini"));
  EXPECT_EQ(folder.Read("zarozoz2.ini"), "");
  EXPECT_FALSE(folder.Exists("zarozoz2.ini.tmp"));
}

TEST_F(Lifecycle, FirstRunOfferAcceptedPutsDemoIntoAddressBox) {
  folder.Write("demo.swf", MakeMovieBytes(3));
  services.messageAnswers = {IDOK};
  CreateForm();
  ShowForm();
  ASSERT_EQ(services.messages.size(), 1u);  // accepted: no second box
  EXPECT_EQ(services.associationNotifications, 1);
  EXPECT_EQ(form->Edit1->Text(), folder.File("demo.swf"));
  EXPECT_TRUE(Flash1().movie.empty());  // offered, not played
  EXPECT_FALSE(form->sp1->Down());
}

TEST_F(Lifecycle, SettingsValuesAreReadAsTheFileSays) {
  WriteIni(folder, "run", "first", "2");        // not 1: not a first run
  WriteIni(folder, "preview", "play", "2");     // only 1 turns preview play on
  WriteIni(folder, "config", "disableclick", "0");
  WriteIni(folder, "config", "xx", "0x10");     // hexadecimal
  WriteIni(folder, "config", "yy", "junk");     // not a number: the default
  WriteIni(folder, "config", "cc", "7");
  CreateForm();
  ShowForm();
  EXPECT_TRUE(services.messages.empty());
  EXPECT_FALSE(form->N21->checked);
  EXPECT_FALSE(form->N11->checked);
  ASSERT_TRUE(form->FormClose());
  EXPECT_EQ(Ini(folder, "config", "xx"), "16");
  EXPECT_EQ(Ini(folder, "config", "yy"), "-999");
  EXPECT_EQ(Ini(folder, "config", "cc"), "7");
  EXPECT_EQ(Ini(folder, "config", "disableclick"), "0");
}

// Preview play: only 1 in the file turns it on, and the close writes the menu item's state.
TEST_F(Lifecycle, PreviewPlayIsReadAsTheFileSaysAndWrittenAsTheMenuItemStands) {
  struct Case {
    const char* inFile;  // nullptr: no such key
    bool checkedAtStart;
    bool toggled;  // the user clicks the menu item once
    const char* written;
  };
  const Case cases[] = {
      {"1", true, false, "1"}, {"1", true, true, "0"}, {"2", false, false, "0"},
      {"2", false, true, "1"}, {nullptr, false, true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.inFile ? c.inFile : "missing") << (c.toggled ? ", toggled" : ""));
    DeleteFileA(folder.File("tlflash.ini").c_str());
    WriteIni(folder, "run", "first", "0");
    if (c.inFile) WriteIni(folder, "preview", "play", c.inFile);
    CreateForm();
    EXPECT_EQ(form->N21->checked, c.checkedAtStart);
    if (c.toggled) form->N21Click();
    ASSERT_TRUE(form->FormClose());
    EXPECT_EQ(Ini(folder, "preview", "play"), c.written);
    DestroyForm();
  }
}

// The program's folder is cut at its last whole backslash: a GBK character of the file name
// may end in the byte of a backslash.
TEST_F(Lifecycle, TheProgramFolderIsCutAtAWholeBackslash) {
  const std::string exe = folder.File("\xD5\x5Cplayer.exe");  // a character ending in 0x5C
  TcflashForm moved(services, exe, {});
  moved.FormCreate();
  EXPECT_EQ(moved.exeDir, folder.Path());
  moved.FormDestroy();
}

TEST_F(Lifecycle, LastAddressIsSelectedPreviewedAndPlayed) {
  folder.Write("a.swf", MakeMovieBytes(5));
  folder.Write("b.swf", MakeMovieBytes(5));
  folder.Write("zarozoz2.ini", folder.File("a.swf") + "\r\n" + folder.File("b.swf") + "\r\n");
  WriteIni(folder, "run", "first", "0");
  WriteIni(folder, "filename", "last", folder.File("B.SWF").c_str());  // found without regard to case
  CreateForm();
  EXPECT_EQ(form->playlist.Selected(), 1);
  EXPECT_TRUE(Flash1().movie.empty());  // selecting in creation plays nothing yet
  ShowForm();
  EXPECT_EQ(flash2().movie, folder.File("b.swf"));
  EXPECT_EQ(Flash1().movie, folder.File("b.swf"));
  EXPECT_TRUE(form->sp1->Down());
  EXPECT_EQ(form->Edit1->Text(), folder.File("b.swf"));
  EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
}

TEST_F(Lifecycle, CommandLineArgumentChoosesTheStartEntry) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> playlistAfter;
    int selected;
  };
  const std::string a = "C:\\movies\\a.swf", z = "C:\\movies\\z.swf";
  const Case cases[] = {
      {{"C:\\new.swf"}, {"C:\\new.swf", a, z}, 0},       // not listed: inserted first
      {{"c:\\MOVIES\\Z.swf"}, {a, z}, 1},                 // listed in another case: selected, not added
      {{"x", "y"}, {a, z}, 0},                            // two arguments: the last address is used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    folder.Write("zarozoz2.ini", a + "\r\n" + z + "\r\n");
    WriteIni(folder, "filename", "last", a.c_str());
    CreateForm(c.args);
    EXPECT_EQ(Playlist(), c.playlistAfter);
    EXPECT_EQ(form->playlist.Selected(), c.selected);
    DestroyForm();
  }
}

TEST_F(Lifecycle, StartVolumeComesFromTheLeftChannel) {
  struct Case {
    bool readSucceeds;
    std::uint32_t word;
    int percent;
  };
  const Case cases[] = {{true, 0x0000FFFF, 100}, {true, 0xFFFF8000, 50}, {true, 0x00007FFF, 49}, {false, 0xFFFF, 0}};
  for (const Case& c : cases) {
    services.volumeReadSucceeds = c.readSucceeds;
    services.systemVolume = c.word;
    CreateForm();
    EXPECT_EQ(form->gpaintbox1->percent(), c.percent) << std::hex << c.word;
    DestroyForm();
  }
}

TEST_F(Lifecycle, UnwritableSettingsKeepTheWindowOpenAndThePlaylistUnsaved) {
  WriteIni(folder, "run", "first", "0");
  folder.Write("zarozoz2.ini", "old\r\n");
  CreateForm();
  form->playlist.Append("new");
  // A folder in the settings file's place cannot be written, whoever runs the test.
  DeleteFileA(folder.File("tlflash.ini").c_str());
  ASSERT_TRUE(CreateDirectoryA(folder.File("tlflash.ini").c_str(), nullptr));
  EXPECT_FALSE(form->FormClose());
  RemoveDirectoryA(folder.File("tlflash.ini").c_str());
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].text, "Unable to write to " + folder.File("tlflash.ini"));
  EXPECT_EQ(folder.Read("zarozoz2.ini"), "old\r\n");
}

TEST_F(Lifecycle, PlaylistFileIsReadAsWrittenAndSavedSortedOnce) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> loaded;
    std::string saved;
  };
  const Case cases[] = {
      {"lf", "z.swf\na.swf\n", {"z.swf", "a.swf"}, "a.swf\r\nz.swf\r\n"},
      {"cr", "z.swf\ra.swf", {"z.swf", "a.swf"}, "a.swf\r\nz.swf\r\n"},
      {"empty line", "b\r\n\r\na\r\n\r\n", {"b", "", "a", ""}, "\r\na\r\nb\r\n"},
      // exact twins are written once; twins that differ only in case both stay
      {"duplicates", "C:\\A.swf\r\nC:\\A.swf\r\nc:\\a.swf\r\n", {"C:\\A.swf", "C:\\A.swf", "c:\\a.swf"},
       "C:\\A.swf\r\nc:\\a.swf\r\n"},
      {"nul ends", std::string("a\r\nb\0c\r\n", 8), {"a", "b"}, "a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("zarozoz2.ini", c.file);
    WriteIni(folder, "run", "first", "0");
    CreateForm();
    EXPECT_EQ(Playlist(), c.loaded);
    ASSERT_TRUE(form->FormClose());
    EXPECT_EQ(folder.Read("zarozoz2.ini"), c.saved);
    DestroyForm();
  }
}

namespace {

// A drop target of someone else's, which holds the panel before the form asks for it.
class ForeignDropTarget : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget) ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Refuse(effect); }

 private:
  static HRESULT Refuse(DWORD* effect) {
    if (effect) *effect = DROPEFFECT_NONE;
    return S_OK;
  }
};

}  // namespace

TEST_F(Lifecycle, APanelThatRefusesDropsIsReportedAndTheStartGoesOn) {
  WriteIni(folder, "run", "first", "0");
  folder.Write("zarozoz2.ini", "a.swf\r\nb.swf\r\n");
  form = std::make_unique<TcflashForm>(services, folder.File("tlflash.exe"), std::vector<std::string>{});
  ForeignDropTarget foreign;
  ASSERT_EQ(RegisterDragDrop(form->Panel4->Handle(), &foreign), S_OK);
  form->FormCreate();
  PumpMessages();
  RevokeDragDrop(form->Panel4->Handle());
  ASSERT_EQ(services.messages.size(), 1u);
  EXPECT_EQ(services.messages[0].text, "Failed to Register Panel4");
  // The rest of the start ran: the playlist is there, and closing saves it whole.
  EXPECT_EQ(Playlist(), (std::vector<std::string>{"a.swf", "b.swf"}));
  EXPECT_TRUE(form->FormClose());
  EXPECT_EQ(folder.Read("zarozoz2.ini"), "a.swf\r\nb.swf\r\n");
}
