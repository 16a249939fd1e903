// The playlist as the user's data: entries whose bytes are no text in code page 936, case twins
// and exact twins are read, shown, selected, played and written back byte for byte, and the
// list box shows the playlist model without ever changing it.
#include <windows.h>

#include <algorithm>
#include <set>

#include "form_fixture.h"
#include "playlist/locale_comparison.h"
#include "ui/gdi.h"
#include "ui/wide_text.h"

using namespace testing_support;

namespace {

// Bytes with no character in code page 936: a lone lead byte at the end, a lead byte before a
// byte that cannot follow it, 0x80 and 0xFF.
const std::string kLoneLead = "http://w.com/m\x81";
const std::string kBrokenPair = "http://w.com/\x81.swf";
const std::string kByte80 = "http://w.com/\x80.swf";
const std::string kByteFF = "http://w.com/\xFF.swf";

// What the list box holds for a row: the text it shows.
std::wstring ShownText(HWND list, int row) {
  LRESULT n = SendMessageW(list, LB_GETTEXTLEN, row, 0);
  if (n == LB_ERR) return L"<no row>";
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace

class PlaylistBytes : public FormTest {};

TEST_F(PlaylistBytes, EveryEntrySurvivesReadShowSelectPlayAndSave) {
  const std::vector<std::string> entries = {kByteFF,  "http://w.com/alpha.swf", "http://w.com/Alpha.swf",
                                            kLoneLead, "http://w.com/alpha.swf", kByte80,
                                            kBrokenPair, kByteFF};
  std::string file;
  for (const std::string& e : entries) file += e + "\r\n";
  folder.Write("zarozoz2.ini", file);
  WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
  CreateForm();
  ShowForm();
  ASSERT_EQ(Playlist(), entries);

  // Shown: every row drawn, selected and not; the model keeps its bytes.
  {
    ui::MemoryDC dc(nullptr);
    ui::Bitmap bitmap(CreateCompatibleBitmap(GetDC(nullptr), 158, 12));
    ui::Selected select(dc.get(), bitmap.get());
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
      form->ListBox1DrawItem(dc.get(), i, RECT{0, 0, 158, 12}, ui::DrawItemState{i % 2 == 0, false});
    }
  }
  UpdateWindow(form->ListBox1->Handle());
  EXPECT_EQ(Playlist(), entries);

  // Selected, previewed and played, each of the entries with bytes outside the code page.
  for (const std::string& entry : {kLoneLead, kBrokenPair, kByte80, kByteFF}) {
    SCOPED_TRACE(::testing::PrintToString(entry));
    const int index = form->playlist.Find(entry);
    ASSERT_GE(index, 0);
    EXPECT_EQ(form->playlist.Entry(index), entry);
    form->playlist.Select(index);
    form->ListBox1Click();
    EXPECT_EQ(flash2().movie, entry);
    EXPECT_EQ(form->ListBox1->Hint(), entry);
    form->ListBox1DblClick();
    EXPECT_EQ(form->Edit1->Text(), entry);
    EXPECT_EQ(Flash1().movie, entry);
    EXPECT_TRUE(form->sp1->Down());
    // Enter on the address box finds the same entry: nothing new is listed.
    form->Edit1KeyDown(VK_RETURN, 0);
    EXPECT_EQ(Flash1().movie, entry);
    EXPECT_EQ(Playlist(), entries);
  }

  ASSERT_TRUE(form->FormClose());
  const std::string saved = folder.Read("zarozoz2.ini");
  std::vector<std::string> lines;
  for (size_t start = 0; start < saved.size();) {
    const size_t end = saved.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(saved.substr(start, end - start));
    start = end + 2;
  }
  // Every distinct entry once, byte for byte: the case twins both, the exact twins once.
  const std::set<std::string> distinct(entries.begin(), entries.end());
  EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()),
            std::multiset<std::string>(distinct.begin(), distinct.end()));
  // Sorted by the locale's order without regard to case, ties by bytes.
  for (size_t i = 1; i < lines.size(); ++i) {
    const int order = CompareUserLocaleNoCase(lines[i - 1], lines[i]);
    EXPECT_TRUE(order < 0 || (order == 0 && lines[i - 1] < lines[i]))
        << ::testing::PrintToString(lines[i - 1]) << " before " << ::testing::PrintToString(lines[i]);
  }
  // The address box's last text is written as the program put it there.
  char last[256] = {};
  GetPrivateProfileStringA("filename", "last", "", last, sizeof last, folder.File("tlflash.ini").c_str());
  EXPECT_EQ(std::string(last), kByteFF);
}

// The address box's text reaches the next start byte for byte, a lone lead byte at its very
// end included, and selects the entry it names.
TEST_F(PlaylistBytes, TheLastAddressKeepsALoneLeadByteAtItsEnd) {
  const std::string cut = kLoneLead.substr(0, kLoneLead.size() - 1);
  folder.Write("zarozoz2.ini", cut + "\r\n" + kLoneLead + "\r\n");
  WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
  CreateForm();
  form->Edit1->SetText(kLoneLead);
  ASSERT_TRUE(form->FormClose());
  EXPECT_NE(folder.Read("tlflash.ini").find("\r\nlast=" + kLoneLead + "\r\n"), std::string::npos);
  Recreate();
  EXPECT_EQ(form->lastFileName, kLoneLead);
  ASSERT_GE(form->playlist.Selected(), 0);
  EXPECT_EQ(form->playlist.Entry(form->playlist.Selected()), kLoneLead);
}

// A local file whose name holds a byte outside the code page is found, shown green and played.
TEST_F(PlaylistBytes, ALocalFileNamedWithSuchBytesIsPlayed) {
  const std::string name = "m\xFF.swf";
  folder.Write(name, MakeMovieBytes(4));
  const std::string path = folder.File(name);
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no such file name here";
  WritePrivateProfileStringA("run", "first", "0", folder.File("tlflash.ini").c_str());
  CreateForm();
  SetPlaylist({path});
  form->playlist.Select(0);
  form->ListBox1Click();
  form->ListBox1DblClick();
  EXPECT_EQ(Flash1().movie, path);
  EXPECT_EQ(form->clabel->Caption(), "1/100");
  EXPECT_EQ(Playlist(), std::vector<std::string>{path});
}

TEST_F(PlaylistBytes, TheAddressBoxGivesBackWhatWasWrittenUntilTheUserTypes) {
  CreateForm();
  for (const std::string& text : {kLoneLead, kBrokenPair, kByte80, kByteFF, std::string("D:\\动画.swf")}) {
    form->Edit1->SetText(text);
    EXPECT_EQ(form->Edit1->Text(), text);
  }
  // The user's own typing is read from the box.
  form->Edit1->SetText(kByteFF);
  SendMessageW(form->Edit1->Handle(), EM_SETSEL, 0x7FFF, 0x7FFF);
  SendMessageW(form->Edit1->Handle(), WM_CHAR, L'x', 0);
  const std::string typed = form->Edit1->Text();
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(typed.back(), 'x');
  EXPECT_EQ(typed.substr(0, 13), kByteFF.substr(0, 13));
}

class PlaylistListView : public FormTest {
 protected:
  void SetUp() override { CreateForm(); }
  HWND List() const { return form->ListBox1->Handle(); }
  int ListSelection() const { return static_cast<int>(SendMessageW(List(), LB_GETCURSEL, 0, 0)); }
};

TEST_F(PlaylistListView, TheListBoxFollowsTheModel) {
  std::vector<std::string> entries;
  for (int i = 0; i < 80; ++i) entries.push_back("http://w.com/" + std::to_string(i) + ".swf");
  entries[3] = kByteFF;
  form->playlist.Assign(entries);
  EXPECT_EQ(form->ListBox1->Count(), 80);
  EXPECT_EQ(ShownText(List(), 3), ui::ToWide(kByteFF));
  EXPECT_EQ(ShownText(List(), 79), L"http://w.com/79.swf");
  EXPECT_EQ(ListSelection(), -1);

  form->playlist.Select(5);
  EXPECT_EQ(ListSelection(), 5);
  form->playlist.Insert(0, "top");
  EXPECT_EQ(ShownText(List(), 0), L"top");
  EXPECT_EQ(form->ListBox1->Count(), 81);
  EXPECT_EQ(ListSelection(), 6);  // the selection moved with its entry
  form->playlist.Remove(6);
  EXPECT_EQ(ListSelection(), -1);
  EXPECT_EQ(ShownText(List(), 6), L"http://w.com/6.swf");
  form->playlist.Append("end");
  EXPECT_EQ(ShownText(List(), 80), L"end");

  form->playlist.SetTopIndex(40);
  EXPECT_EQ(SendMessageW(List(), LB_GETTOPINDEX, 0, 0), 40);
  EXPECT_EQ(form->playlist.TopIndex(), 40);
  // Past the last screenful the box cannot scroll; the model learns the row it shows.
  form->playlist.SetTopIndex(80);
  const int shown = static_cast<int>(SendMessageW(List(), LB_GETTOPINDEX, 0, 0));
  EXPECT_LT(shown, 80);
  EXPECT_EQ(form->playlist.TopIndex(), shown);
}

TEST_F(PlaylistListView, TheUsersSelectionAndScrollingReachTheModel) {
  std::vector<std::string> entries;
  for (int i = 0; i < 80; ++i) entries.push_back("http://w.com/" + std::to_string(i) + ".swf");
  form->playlist.Assign(entries);
  form->playlist.Select(0);
  SendMessageW(List(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(form->playlist.Selected(), 1);
  EXPECT_EQ(flash2().movie, entries[1]);  // the click action ran on the model's new selection
  SendMessageW(List(), WM_VSCROLL, SB_PAGEDOWN, 0);
  const int shown = static_cast<int>(SendMessageW(List(), LB_GETTOPINDEX, 0, 0));
  EXPECT_GT(shown, 0);
  EXPECT_EQ(form->playlist.TopIndex(), shown);
  EXPECT_EQ(form->playlist.Entries(), entries);
}
